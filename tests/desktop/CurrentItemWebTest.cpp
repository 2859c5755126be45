// The main window's current item against sitesim: from every place that
// opens an item, it moves only with what the pane shows. A failed or refused
// open leaves the pane, the title, the summary fields and the item the bid
// button aims at on the previous item, together. A Sorel item opens as its
// own page and takes no bids.

#include "DesktopWorld.h"
#include "OpenMainFrame.h"

#include "app/CommandIds.h"
#include "app/KeloCommands.h"
#include "app/KeloMainFrame.h"
#include "base/DesktopText.h"
#include "base/NetworkOperation.h"
#include "collections/Favorites.h"
#include "collections/KeloCategoryView.h"
#include "controls/FlatButton.h"
#include "controls/KeloView.h"
#include "item/KeloHtmlView.h"
#include "listing/KeloDataView.h"
#include "listing/ResultListModel.h"
#include "net/JString.h"

#include <QComboBox>
#include <QMenu>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QWebEngineView>

#include <functional>
#include <memory>

using namespace kelo;
using namespace kelo::desktop;
using kelo::desktop::test::DesktopWorld;
using kelo::desktop::test::SaveScreenshot;

namespace {

// Upper bound for web pane loads; the QTRY macros poll until this many milliseconds have passed.
constexpr int LOAD_TIMEOUT_MS = 30000;
// Every auction of this lot runs for an hour at least.
const QString RUNNING_LOT = QStringLiteral("管理00番");

// The order matters: entries from DETAILS onwards are page buttons (entry >= DETAILS), and row = 1
// + entry gives each entry point its own list row.
enum EntryPoint { LIST, TREE_FAVORITE, TREE_HISTORY, FAVORITES_MENU, DETAILS, BID_RECORD, QANDA };
enum Outcome { SHOWN, FAILED, REFUSED };

// What the window shows as the current item, all of it.
struct Shown {
    // The defaulted == compares all six fields, so a failed or refused open must leave every one
    // of them unchanged.
    std::string itemUrl;
    std::string pageUrl;
    std::string title;
    std::string price;
    std::string end;
    QUrl pane;
    bool operator==(const Shown&) const = default;
};

} // namespace

class CurrentItemWebTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DesktopWorld> world_;
    std::unique_ptr<KeloMainFrame> frame_;
    // Records message boxes; tests clear shown before an open and count what the open produced.
    std::unique_ptr<kelo::test::RecordingMessageBox> messages_;

    // Gathers the button bar's current item and page URLs, title, price and end, plus the web
    // pane's URL, in one snapshot.
    Shown Now() const {
        KeloView* bar = frame_->ButtonBarView();
        return {bar->CurrentItemUrl(),          bar->CurrentPageUrl(),
                bar->Title(),                   bar->SummaryFields().price,
                bar->SummaryFields().end,       frame_->HtmlView()->View()->url()};
    }

    void Search(const QString& keyword) {
        frame_->KeywordBox()->setCurrentText(keyword);
        // Searches every target for the keyword; the results fill the data view's rows.
        frame_->OnCommand(SEARCH_TARGET_ALL);
    }

    // Selects the row, then clicks and double-clicks the centre of its title cell, the same
    // sequence a user's double click produces.
    void DoubleClickRow(int row) {
        QTableView* list = frame_->DataView()->ListControl();
        frame_->DataView()->SelectRow(row);
        const QPoint at = list->visualRect(list->model()->index(row, RESULT_COLUMN_TITLE)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    // The row's item made current the ordinary way, shown in the pane.
    void ShowRow(int row) {
        DoubleClickRow(row);
        const std::string url = frame_->DataView()->Row(row).url;
        // Waits until the pane has loaded the row's URL, not just until the command was sent.
        QTRY_COMPARE_WITH_TIMEOUT(frame_->HtmlView()->View()->url(), QUrl(QString::fromStdString(url)), LOAD_TIMEOUT_MS);
    }

    // Exact text match on stored tree text; the first match wins, and NO_TREE_NODE means there is
    // no such child.
    TreeNodeId ChildNamed(TreeNodeId parent, const std::string& text) const {
        const CategoryTree& tree = frame_->Commands().Tree();
        for (TreeNodeId child : tree.Node(parent)->children)
            if (tree.Node(child)->text == text)
                return child;
        return NO_TREE_NODE;
    }

    void ActivateNode(TreeNodeId node) {
        QVERIFY(node != NO_TREE_NODE);
        // Emits the pane's signal directly, so the frame handles it as it would a double click. A
        // failed QVERIFY here returns only from this helper.
        emit frame_->CategoryView()->nodeActivated(node);
    }

    // Opens the list's row (an item other than the current one), or the
    // current item's page, from the entry point.
    void Open(EntryPoint entry, int row) {
        const ListingRow item = frame_->DataView()->Row(row);
        // Favourite names are "fav" plus the item id, as initTestCase saved them; history nodes
        // carry the row's title instead.
        const std::string name = "fav" + ItemIdFromUrl(item.url);
        switch (entry) {
        case LIST: DoubleClickRow(row); break;
        case TREE_FAVORITE:
            ActivateNode(ChildNamed(frame_->Commands().Tree().FavoritesRoot(), name));
            break;
        case TREE_HISTORY:
            ActivateNode(ChildNamed(frame_->Commands().Tree().HistoryRoot(), item.title));
            break;
        case FAVORITES_MENU:
            // Refreshed first so the menu lists favourites saved since it was last built. Every
            // action with a matching text is triggered.
            frame_->RefreshFavoritesMenu();
            for (QAction* action : frame_->FavoritesMenu()->actions())
                if (action->text() == FromSjis(name))
                    action->trigger();
            break;
        // Page buttons ignore the row and open another page of the current item.
        case DETAILS: frame_->ButtonBarView()->Button(ID_BUTTON_DETAILS)->click(); break;
        case BID_RECORD: frame_->ButtonBarView()->Button(ID_BUTTON_BID_RECORD)->click(); break;
        case QANDA: frame_->ButtonBarView()->Button(ID_BUTTON_QANDA)->click(); break;
        }
    }

private slots:
    void initTestCase() {
        // Runs once, so every data row below shares this one window, its favourites and its
        // history.
        world_ = std::make_unique<DesktopWorld>();
        QVERIFY(world_->SiteIsUp());
        frame_ = OpenMainFrame(*world_, {1000, 760});
        QVERIFY(frame_);
        messages_ = std::make_unique<kelo::test::RecordingMessageBox>();
        Search(RUNNING_LOT);
        // Row 0 is shown first in each run; rows 1 to 7 belong to the seven entry points.
        QVERIFY(frame_->DataView()->RowCount() >= 8);
        // Every row of the test is a favourite and, once opened, in the history.
        for (int row = 0; row < 8; ++row) {
            const ListingRow item = frame_->DataView()->Row(row);
            frame_->Commands().GetFavorites().SaveFavorite(item.url, "fav" + ItemIdFromUrl(item.url));
            frame_->Commands().GetHistory().AddHistory(item.url, item.title);
        }
        // Without this refresh the new favourites and history entries have no nodes for
        // ActivateNode to find.
        frame_->CategoryView()->Refresh();
    }

    void cleanupTestCase() {
        // Torn down in reverse order of creation: message recorder, then window, then world.
        messages_.reset();
        frame_.reset();
        world_.reset();
    }

    void currentItemFollowsWhatIsShown_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("outcome");
        const std::pair<const char*, EntryPoint> entries[] = {
            {"list", LIST},           {"tree favourite", TREE_FAVORITE}, {"tree history", TREE_HISTORY},
            {"favourites menu", FAVORITES_MENU}, {"details", DETAILS},   {"bid record", BID_RECORD},
            {"Q&A", QANDA},
        };
        const std::pair<const char*, Outcome> outcomes[] = {{"shown", SHOWN}, {"failed", FAILED}, {"refused", REFUSED}};
        // 7 entry points times 3 outcomes gives 21 rows, named like "tree history refused".
        for (const auto& [entryName, entry] : entries)
            for (const auto& [outcomeName, outcome] : outcomes)
                QTest::addRow("%s %s", entryName, outcomeName) << int(entry) << int(outcome);
    }

    void currentItemFollowsWhatIsShown() {
        QFETCH(int, entry);
        QFETCH(int, outcome);
        const bool pageButton = entry >= DETAILS;
        // The item page first, so that "details" too opens another page.
        ShowRow(0);
        // Moves to the Q&A page first, so that the Details button opens a page different from the
        // one already shown.
        if (entry == DETAILS) {
            messages_->shown.clear();
            frame_->OnCommand(ID_BUTTON_QANDA);
            QVERIFY2(messages_->shown.empty(), messages_->shown.empty() ? "" : messages_->shown[0].text.c_str());
            QVERIFY2(Now().pageUrl.find("qanda") != std::string::npos, Now().pageUrl.c_str());
            QTRY_VERIFY_WITH_TIMEOUT(frame_->HtmlView()->View()->url().toString().contains(QStringLiteral("qanda")),
                                     LOAD_TIMEOUT_MS);
        }
        const Shown before = Now();
        QVERIFY(!before.price.empty());
        // Example: TREE_HISTORY is 2, so it opens row 3.
        const int row = 1 + entry; // an item of its own for each entry point
        // Page buttons fault the current item's own id; every other entry point faults the target
        // row's id.
        const std::string target = pageButton ? ItemIdFromUrl(before.itemUrl) : ItemIdFromUrl(frame_->DataView()->Row(row).url);
        messages_->shown.clear();

        {
            // The busy operation exists only while Open runs, and its presence is what makes the
            // open refused. Fault makes the site answer 404 for the target.
            std::unique_ptr<NetworkOperation> busy;
            if (outcome == FAILED)
                QVERIFY(world_->Site().Fault("404", target));
            else if (outcome == REFUSED)
                busy = std::make_unique<NetworkOperation>();
            Open(EntryPoint(entry), row);
        }

        if (outcome == SHOWN) {
            // The page URL changes as soon as Open returns; the pane's load is then awaited
            // separately.
            QVERIFY(Now().pageUrl != before.pageUrl);
            QTRY_COMPARE_WITH_TIMEOUT(Now().pane, QUrl(QString::fromStdString(Now().pageUrl)), LOAD_TIMEOUT_MS);
            const Shown after = Now();
            QVERIFY(messages_->shown.empty());
            // Page buttons change the page but keep the item and its title.
            if (pageButton) {
                QCOMPARE(after.itemUrl, before.itemUrl);
                QCOMPARE(after.title, before.title);
            } else {
                QCOMPARE(after.itemUrl, frame_->DataView()->Row(row).url);
                QCOMPARE(ItemIdFromUrl(after.itemUrl), target);
            }
            return;
        }
        // The failure was told, and nothing moved: not even a moment later.
        QCOMPARE(messages_->shown.size(), std::size_t(1));
        // Waits a second so that a late load or update would show up in the comparison.
        QTest::qWait(1000);
        QVERIFY(Now() == before);
        // The bid command aims at what is shown.
        std::string url;
        std::string title;
        // With the browser focused, the bid command's item must still be the previous one.
        QVERIFY(frame_->Commands().FindCurrentItem(FocusedPane::Browser, url, title));
        QCOMPARE(url, before.itemUrl);
    }

    void sorelItemOpensAsItsOwnPageWithoutBids() {
        // Depends on the list and window state the previous test left behind.
        ShowRow(0);
        // Tries non-folder secondary categories until one loads with result 1 and yields rows.
        for (const CategoryEntry& category : frame_->Commands().Tree().SecondaryCategories()) {
            if (!category.IsFolder && frame_->Commands().LoadSecondaryList(category.Url) == 1 &&
                frame_->DataView()->RowCount() > 0)
                break;
        }
        QVERIFY(frame_->DataView()->RowCount() > 0);
        const ListingRow sorel = frame_->DataView()->Row(0);
        QVERIFY2(sorel.url.find("www.sorel.test/item/") != std::string::npos, sorel.url.c_str());
        messages_->shown.clear();
        DoubleClickRow(0);

        QTRY_COMPARE_WITH_TIMEOUT(frame_->HtmlView()->View()->url(), QUrl(QString::fromStdString(sorel.url)),
                                  LOAD_TIMEOUT_MS);
        QVERIFY(messages_->shown.empty());
        // No error file may appear in the work folder.
        QVERIFY(!kelo::test::FileExists(world_->Work("ERR_070004.txt")));
        KeloView* bar = frame_->ButtonBarView();
        QCOMPARE(bar->CurrentItemUrl(), sorel.url);
        QCOMPARE(FromSjis(bar->Title()), FromSjis(sorel.title));
        QVERIFY(bar->SummaryFields().price.empty());
        QCOMPARE(frame_->Commands().GetHistory().Entries().back().url, sorel.url);
        // Every item button except Favourites is disabled for a secondary site item.
        for (int id : {ID_BUTTON_DETAILS, ID_BUTTON_BID_RECORD, ID_BUTTON_QANDA, ID_BUTTON_BID, ID_BUTTON_QUESTION,
                       ID_BUTTON_REFRESH})
            QVERIFY2(!bar->Button(id)->isEnabled(), qPrintable(QString::number(id)));
        QVERIFY(bar->Button(ID_BUTTON_FAVORITES)->isEnabled());
        QVERIFY2(frame_->statusBar()->currentMessage().contains(QStringLiteral("Sorel")),
                 qPrintable(frame_->statusBar()->currentMessage()));
        QTest::qWait(800);
        SaveScreenshot(frame_.get(), "main-window-sorel-item");

        // A Vanto item again: the buttons come back.
        Search(RUNNING_LOT);
        ShowRow(0);
        QVERIFY(bar->Button(ID_BUTTON_BID)->isEnabled());
        QVERIFY(!frame_->statusBar()->currentMessage().contains(QStringLiteral("Sorel")));
    }
};

QTEST_MAIN(CurrentItemWebTest)
#include "CurrentItemWebTest.moc"
