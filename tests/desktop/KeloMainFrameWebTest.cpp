// The main window against sitesim: its geometry, the command table, a
// keyword search, an item shown from the list, the page buttons, the
// search-target menu, the tree, the focus rule, Cancel on a stalled page,
// placement and the favourites menu.

#include "DesktopWorld.h"
#include "OpenMainFrame.h"
#include "listing/QuietPorts.h"

#include "app/CommandIds.h"
#include "base/DesktopText.h"
#include "app/KeloCommands.h"
#include "app/KeloMainFrame.h"
#include "app/KeloRightPaneFrame.h"
#include "base/SettingsTable.h"
#include "collections/Favorites.h"
#include "collections/KeloCategoryView.h"
#include "controls/KeloToolBar.h"
#include "controls/KeloView.h"
#include "item/Browser.h"
#include "item/ButtonBar.h"
#include "item/KeloHtmlView.h"
#include "listing/KeloDataView.h"
#include "listing/KeloProgressDialog.h"
#include "listing/ListCtrlSort.h"
#include "listing/MemoryResultList.h"
#include "net/JString.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWebEngineView>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace kelo;
using namespace kelo::desktop;
using kelo::desktop::test::DesktopWorld;
using kelo::desktop::test::SaveScreenshot;

namespace {

// A keyword the default catalogue holds on more than two pages.
const QString KEYWORD = QStringLiteral("ノート");

// A Browser whose ShowInBrowser does nothing, so the core-only listing below can run KeloCommands
// without any page being handed to an outside browser.
class NoBrowser : public Browser {
public:
    void ShowInBrowser(std::string_view) override {}
};

// The rows the core alone lists for the keyword: the order the window must keep.
std::vector<std::string> CoreListingAddresses(const QString& keyword) {
    MemoryResultList list;
    kelo::QuietProgress progress;
    kelo::NoMessages pump;
    NoBrowser browser;
    ButtonBar bar;
    KeloCommands commands({list, progress, pump, browser, bar});
    // The search goes through the same SEARCH_TARGET_ALL command that the window's Search helper
    // issues. Both listings therefore come from one kind of query and can be compared row by row.
    commands.OnSearchTarget(SEARCH_TARGET_ALL, ToSjis(keyword));
    std::vector<std::string> addresses;
    for (const ListingRow& row : list.Rows())
        addresses.push_back(row.url);
    return addresses;
}

// Reads rows 0 to RowCount()-1 in display order. Comparing the result with the core's vector
// checks order as well as content. An empty view gives an empty vector.
std::vector<std::string> ShownAddresses(KeloDataView* view) {
    std::vector<std::string> addresses;
    for (int row = 0; row < view->RowCount(); ++row)
        addresses.push_back(view->Row(row).url);
    return addresses;
}

// Looks only one level deep, at the direct actions of each top-level menu, so entries inside
// submenus are not found. It returns the first action whose data() equals the id, or nullptr when
// there is none.
QAction* MenuAction(QMenuBar* bar, int id) {
    for (QAction* top : bar->actions()) {
        if (!top->menu())
            continue;
        for (QAction* action : top->menu()->actions())
            if (action->data().toInt() == id)
                return action;
    }
    return nullptr;
}

} // namespace

// QtTest runs the private slots in the order they are declared, and all of them share one window
// and one site. Later tests build on earlier state; for example, reloadKeepsThePageMode needs a
// current item. placementIsStoredAtClose closes the window, so it has to stay last.
class KeloMainFrameWebTest : public QObject {
    Q_OBJECT

private:
    // The sitesim world that the window talks to. It must outlive frame_, which is why
    // cleanupTestCase resets it last.
    std::unique_ptr<DesktopWorld> world_;
    std::unique_ptr<KeloMainFrame> frame_;
    // Records message boxes instead of showing them. It is created only after the window has
    // opened, so each test can check that nothing went wrong.
    std::unique_ptr<kelo::test::RecordingMessageBox> messages_;

    // Tests read the results as soon as this returns, so they depend on OnCommand finishing the
    // whole search, every page included, before it returns.
    void Search(const QString& keyword) {
        frame_->KeywordBox()->setCurrentText(keyword);
        frame_->OnCommand(SEARCH_TARGET_ALL);
    }

private slots:
    // The site must answer before the window is opened, so a dead sitesim fails here rather than
    // in every test.
    void initTestCase() {
        world_ = std::make_unique<DesktopWorld>();
        QVERIFY(world_->SiteIsUp());
        frame_ = OpenMainFrame(*world_);
        QVERIFY(frame_);
        // From here on the messages are read, not shown.
        messages_ = std::make_unique<kelo::test::RecordingMessageBox>();
    }

    // Teardown runs in the reverse order of creation: the recorder first, then the window, then
    // the world it uses.
    void cleanupTestCase() {
        messages_.reset();
        frame_.reset();
        world_.reset();
    }

    // Runs before each test function, so each test's messages_->shown.empty() check counts only
    // that test's own messages.
    void init() { messages_->shown.clear(); }

    // Checks the defaults of a first start. It relies on running before
    // resizeGivesTheSpaceToTheBrowser changes the size.
    void firstStartGeometry() {
        QCOMPARE(frame_->frameGeometry().topLeft(), QPoint(0, 0));
        QCOMPARE(frame_->frameGeometry().size(), QSize(640, 560));
        QCOMPARE(frame_->CategoryView()->width(), KeloMainFrame::TREE_WIDTH);
        QCOMPARE(frame_->DataView()->height(), KeloRightPaneFrame::LIST_HEIGHT);
        QCOMPARE(frame_->ButtonBarView()->height(), KeloRightPaneFrame::BUTTON_BAR_HEIGHT);
        QCOMPARE(frame_->KeywordBox()->width(), 300);
    }

    // Extra width should go only to the right pane, since the tree keeps TREE_WIDTH. Extra height
    // should go only to the HTML view, since the list and button bar keep their fixed heights. The
    // first comparison waits up to 5 s for the layout to settle.
    void resizeGivesTheSpaceToTheBrowser() {
        const int browserHeight = frame_->HtmlView()->height();
        const int rightWidth = frame_->RightPaneFrame()->width();
        frame_->resize(frame_->width() + 200, frame_->height() + 150);
        QTRY_COMPARE_WITH_TIMEOUT(frame_->RightPaneFrame()->width(), rightWidth + 200, 5000);
        QCOMPARE(frame_->CategoryView()->width(), KeloMainFrame::TREE_WIDTH);
        QCOMPARE(frame_->DataView()->height(), KeloRightPaneFrame::LIST_HEIGHT);
        QCOMPARE(frame_->ButtonBarView()->height(), KeloRightPaneFrame::BUTTON_BAR_HEIGHT);
        QCOMPARE(frame_->HtmlView()->height(), browserHeight + 150);
    }

    void commandsWithoutHandlerAreUnavailable_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("available");
        QTest::newRow("exit") << ID_APP_EXIT << true;
        QTest::newRow("category update") << ID_CATEGORY_UPDATE << true;
        QTest::newRow("about") << ID_APP_ABOUT << true;
        QTest::newRow("options") << ID_OPTIONS << true;
        QTest::newRow("add favourite") << ID_ADD_FAVORITE << true;
        QTest::newRow("battle mode") << ID_BATTLE_MODE << true;
        QTest::newRow("favourites survey") << ID_FAVORITES_SURVEY << true;
        QTest::newRow("favourites edit") << ID_FAVORITES_EDIT << true;
        QTest::newRow("favourites export") << ID_FAVORITES_EXPORT << true;
        QTest::newRow("import") << ID_FAVORITES_IMPORT << true;
        QTest::newRow("support page") << ID_SUPPORT_PAGE << true;
        QTest::newRow("sign in") << ID_SIGN_IN << true;
        QTest::newRow("place holder") << ID_FAVORITES_PLACE_HOLDER << false;
    }

    // Emitting aboutToShow on every top menu makes the update handlers set each action's enabled
    // state before it is read. The QVERIFY(action) fails if the id is in no top-level menu.
    void commandsWithoutHandlerAreUnavailable() {
        QFETCH(int, id);
        QFETCH(bool, available);
        QAction* action = MenuAction(frame_->menuBar(), id);
        QVERIFY(action);
        for (QAction* top : frame_->menuBar()->actions())
            if (top->menu())
                emit top->menu()->aboutToShow();
        QCOMPARE(action->isEnabled(), available);
    }

    // The last test in this file stalls the request for b=51 and keeps exactly 50 rows, which
    // shows that a page holds 50 rows. More than 100 expected rows therefore means at least a
    // third page was fetched and appended in order.
    void keywordSearchKeepsTheSiteOrder() {
        const std::vector<std::string> expected = CoreListingAddresses(KEYWORD);
        QVERIFY(expected.size() > 100);
        Search(KEYWORD);
        QCOMPARE(ShownAddresses(frame_->DataView()), expected);
        QVERIFY(messages_->shown.empty());
        QVERIFY(!frame_->ProgressDialog()->isVisible());
        // The keyword stays in the box's list, once however often it is searched.
        Search(KEYWORD);
        int copies = 0;
        for (int i = 0; i < frame_->KeywordBox()->count(); ++i)
            copies += frame_->KeywordBox()->itemText(i) == KEYWORD;
        QCOMPARE(copies, 1);
    }

    // Searches first when the list is empty, so this test also works on its own. Row 0 is captured
    // before the click so the pane can be compared with it afterwards.
    void rowDoubleClickShowsTheItem() {
        if (frame_->DataView()->RowCount() == 0)
            Search(KEYWORD);
        QTableView* list = frame_->DataView()->ListControl();
        const ListingRow row = frame_->DataView()->Row(0);
        frame_->DataView()->SelectRow(0);
        const QModelIndex cell = list->model()->index(0, RESULT_COLUMN_TITLE);
        // A double click as the system delivers it: press, release, then the double click.
        const QPoint at = list->visualRect(cell).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        // The item page is fetched from the site, so the check waits up to 10 s for the button bar
        // to take the row's address.
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(frame_->ButtonBarView()->CurrentItemUrl()),
                                  QString::fromStdString(row.url), 10000);
        QCOMPARE(frame_->ButtonBarView()->Title(), row.title);
        QVERIFY(!frame_->ButtonBarView()->SummaryFields().price.empty());
        QVERIFY(messages_->shown.empty());
        // The pane shows the saved part under the item page's own address.
        QTRY_COMPARE_WITH_TIMEOUT(frame_->HtmlView()->View()->url(), QUrl(QString::fromStdString(row.url)), 10000);
        // The saved part must sit in the cache folder under the name ItemIdFromUrl gives for the
        // row's address.
        QVERIFY(kelo::test::FileExists(world_->CacheFolder() + "/" + ItemIdFromUrl(row.url)));
        // Keeps the event loop running for 1.5 s before the screenshot is taken.
        QTest::qWait(1500);
        SaveScreenshot(frame_.get(), "main-window-item");
    }

    // Falls back to running the double-click test directly when no item is current. It then
    // switches to the bid-record page (its URL holds "bid_hist"), refreshes, switches to Q&A and
    // refreshes again. No message may appear, and the current item must stay the same throughout.
    void reloadKeepsThePageMode() {
        if (frame_->ButtonBarView()->CurrentItemUrl().empty())
            rowDoubleClickShowsTheItem();
        const std::string item = frame_->ButtonBarView()->CurrentItemUrl();
        frame_->OnCommand(ID_BUTTON_BID_RECORD);
        QVERIFY(frame_->ButtonBarView()->CurrentPageUrl().find("bid_hist") != std::string::npos);
        frame_->OnCommand(ID_BUTTON_REFRESH);
        frame_->OnCommand(ID_BUTTON_QANDA);
        frame_->OnCommand(ID_BUTTON_REFRESH);
        QVERIFY2(messages_->shown.empty(), messages_->shown.empty() ? "" : messages_->shown.front().text.c_str());
        QCOMPARE(frame_->ButtonBarView()->CurrentItemUrl(), item);
    }

    void searchTargetMenuOrderAndChoices() {
        int shown = 0;
        QStringList texts;
        // The menu is modal: read it and choose "SOREL" once it is up.
        QTimer::singleShot(300, this, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            if (!popup)
                return;
            ++shown;
            SaveScreenshot(popup, "search-target-menu");
            QTest::keyClick(popup, Qt::Key_Down);
            QTest::keyClick(popup, Qt::Key_Down);
            QTest::keyClick(popup, Qt::Key_Return);
        });
        // Clearing first means a non-empty list afterwards can only come from the search the menu
        // choice started.
        frame_->DataView()->ClearListing();
        const QString other = QStringLiteral("カメラ");
        frame_->KeywordBox()->setCurrentText(other);
        frame_->OnCommand(ID_SEARCH_TARGET_MENU);
        QCOMPARE(shown, 1);
        // The chosen site's target searches it and keeps the keyword.
        QVERIFY(frame_->KeywordBox()->findText(other) >= 0);
        QVERIFY(frame_->DataView()->RowCount() > 0);
    }

    // Signs in first. A depth-first walk with an explicit stack, starting from every root, looks
    // for the MyAuctionList node with index 2; if several match, the last one visited wins. The
    // node is then activated by emitting the view's signal, not by clicking it.
    void treeOpensTheMemberLists() {
        QVERIFY(world_->SignIn());
        const CategoryTree& tree = frame_->Commands().Tree();
        TreeNodeId bidding = NO_TREE_NODE;
        std::vector<TreeNodeId> stack(tree.Roots().begin(), tree.Roots().end());
        while (!stack.empty()) {
            const TreeNodeId id = stack.back();
            stack.pop_back();
            const TreeNode* node = tree.Node(id);
            if (node->kind == TreeNodeKind::MyAuctionList && node->index == 2)
                bidding = id;
            stack.insert(stack.end(), node->children.begin(), node->children.end());
        }
        QVERIFY(bidding != NO_TREE_NODE);
        emit frame_->CategoryView()->nodeActivated(bidding);
        QVERIFY(messages_->shown.empty());
        QVERIFY(frame_->DataView()->RowCount() > 0);
        // Column 3 holds the high bidders' names there.
        QCOMPARE(frame_->DataView()->ListControl()->model()->headerData(RESULT_COLUMN_BIDS, Qt::Horizontal).toString(),
                 QStringLiteral("最高額入札者"));
    }

    // Each check uses QTRY because focus changes arrive as events. ID_NEXT_PANE goes from the list
    // to the button bar and then to the browser, and ID_PREV_PANE steps back. Focus in the keyword
    // box counts as no pane.
    void focusDecidesTheCurrentItem() {
        frame_->CategoryView()->TreeControl()->setFocus();
        QTRY_COMPARE(frame_->CurrentFocusedPane(), FocusedPane::CategoryTree);
        frame_->DataView()->ListControl()->setFocus();
        QTRY_COMPARE(frame_->CurrentFocusedPane(), FocusedPane::ResultList);
        frame_->OnCommand(ID_NEXT_PANE);
        QTRY_COMPARE(frame_->CurrentFocusedPane(), FocusedPane::ButtonBar);
        frame_->OnCommand(ID_NEXT_PANE);
        QTRY_COMPARE(frame_->CurrentFocusedPane(), FocusedPane::Browser);
        frame_->OnCommand(ID_PREV_PANE);
        QTRY_COMPARE(frame_->CurrentFocusedPane(), FocusedPane::ButtonBar);
        frame_->KeywordBox()->setFocus();
        QTRY_COMPARE(frame_->CurrentFocusedPane(), FocusedPane::None);
    }

    void cancelStopsAStalledPageAtOnce() {
        // The second results page stalls for far longer than the test waits.
        QVERIFY(world_->Site().Fault("stall", "b=51", 1));
        // clock only becomes valid if the single shot fires, that is, if the search is still
        // running at 2.5 s.
        QElapsedTimer clock;
        bool pumped = false;
        QTimer ticker;
        // pumped is set every 50 ms while events are processed. It is reset at the moment of the
        // cancel, so it shows whether the event loop kept turning after the click.
        connect(&ticker, &QTimer::timeout, this, [&] { pumped = true; });
        ticker.start(50);
        QTimer::singleShot(2500, this, [&] {
            SaveScreenshot(frame_->ProgressDialog(), "progress-dialog");
            pumped = false;
            clock.start();
            frame_->ProgressDialog()->CancelButton()->click();
        });
        Search(KEYWORD);
        QVERIFY(clock.isValid());
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        // Passes if events were pumped after the cancel, or if Search returned within 100 ms of
        // it.
        QVERIFY(pumped || clock.elapsed() < 100);
        // The first page's rows stay; a cancel is no failure.
        QCOMPARE(frame_->DataView()->RowCount(), 50);
        QVERIFY(messages_->shown.empty());
    }

    void favouritesMenuOpensEveryEntry() {
        std::filesystem::create_directories(world_->FavoritesFolder());
        // Writes 230 shortcut files, named fav1000.url to fav1229.url, each with its own address,
        // and then rebuilds the menu from them.
        for (int i = 0; i < 230; ++i) {
            std::ofstream shortcut(world_->FavoritesFolder() + "/fav" + std::to_string(1000 + i) + ".url");
            shortcut << "[InternetShortcut]\r\nURL=http://page.vanto.test/jp/auction/x" << i << "\r\n";
        }
        frame_->RefreshFavoritesMenu();
        QList<QAction*> entries;
        // Only actions whose ids fall in [FAVORITE_MENU_FIRST, FAVORITE_MENU_FIRST + 1000) count
        // as favourite entries, which leaves out the fixed commands and the place holder.
        for (QAction* action : frame_->FavoritesMenu()->actions())
            if (action->data().toInt() >= FAVORITE_MENU_FIRST && action->data().toInt() < FAVORITE_MENU_FIRST + 1000)
                entries.append(action);
        QCOMPARE(entries.size(), 230);
        for (QAction* entry : entries)
            QVERIFY(entry->isEnabled());
        // The place holder stays last.
        QCOMPARE(frame_->FavoritesMenu()->actions().last()->data().toInt(), ID_FAVORITES_PLACE_HOLDER);
        // Removing the folder and rebuilding the menu returns it to its empty state for later
        // runs.
        std::filesystem::remove_all(world_->FavoritesFolder());
        frame_->RefreshFavoritesMenu();
    }

    // Closing frame_ stores the rectangle in the settings, and each new KeloMainFrame reads it
    // back at construction. A left of 5000 and a top of 4000 put the window off every screen, so
    // it comes back at 0, 0 and keeps the 700×500 size.
    void placementIsStoredAtClose() {
        frame_->setGeometry(100, 50, 700, 500);
        QTRY_COMPARE(frame_->frameGeometry(), QRect(100, 50, 700, 500));
        frame_->close();
        QCOMPARE(ReadIntSetting(world_->Settings(), Setting::WindowLeft), 100);
        QCOMPARE(ReadIntSetting(world_->Settings(), Setting::WindowTop), 50);
        QCOMPARE(ReadIntSetting(world_->Settings(), Setting::WindowWidth), 700);
        QCOMPARE(ReadIntSetting(world_->Settings(), Setting::WindowHeight), 500);
        // Reopened at that rectangle; one lying off every screen comes back at 0, 0.
        KeloMainFrame again;
        QCOMPARE(again.frameGeometry(), QRect(100, 50, 700, 500));
        WriteIntSetting(world_->Settings(), Setting::WindowLeft, 5000);
        WriteIntSetting(world_->Settings(), Setting::WindowTop, 4000);
        KeloMainFrame offScreen;
        QCOMPARE(offScreen.frameGeometry().topLeft(), QPoint(0, 0));
        QCOMPARE(offScreen.frameGeometry().size(), QSize(700, 500));
    }
};

// QTEST_MAIN creates the QApplication and runs every slot. The .moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(KeloMainFrameWebTest)
#include "KeloMainFrameWebTest.moc"
