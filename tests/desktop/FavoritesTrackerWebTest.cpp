// The favourites as a watch list in the main window against sitesim: the tool
// bar's favourites button, the check from the menu with its notes on the
// tree, the favourites root's listing, the import, the export's file dialog,
// the edit dialog, and the screenshot of the favourites with their values.

#include "DesktopWorld.h"
#include "NextModal.h"

#include "app/CommandIds.h"
#include "app/KeloCommands.h"
#include "app/KeloMainFrame.h"
#include "base/DesktopText.h"
#include "collections/Favorites.h"
#include "collections/FavoritesWatcher.h"
#include "collections/KeloCategoryView.h"
#include "collections/KeloFavoritesEditDlg.h"
#include "collections/NodeNoteDelegate.h"
#include "controls/FlatButton.h"
#include "controls/KeloToolBar.h"
#include "item/KeloHtmlView.h"
#include "listing/KeloDataView.h"
#include "listing/ListingLoader.h"
#include "listing/MemoryResultList.h"
#include "listing/QuietPorts.h"
#include "net/JString.h"
#include "net/SiteRequests.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <set>

using namespace kelo;
using namespace kelo::desktop;
using kelo::desktop::test::DesktopWorld;
using kelo::desktop::test::OnNextModal;
using kelo::desktop::test::SaveScreenshot;

namespace {

// Runs one keyword search through LoadListingPages with silent progress, no message pump and an
// empty blacklist, and returns every row the loader put into the memory list; the keyword goes
// through ToSjis and EncodeKeyword before it becomes the search URL.
std::vector<ListingRow> OpenAuctions() {
    MemoryResultList rows;
    QuietProgress progress;
    NoMessages pump;
    Blacklist none;
    LoadListingPages(ListingPorts{rows, progress, pump}, none,
                     KeywordSearchUrl(EncodeKeyword(ToSjis(QStringLiteral("管理00番")))), LISTING_SEARCH);
    return rows.Rows();
}

} // namespace

// All slots share one signed-in world and one main frame built in initTestCase, and QtTest runs
// them in declaration order, so later slots depend on earlier ones: the listing reads values the
// check stored, and the edit dialog counts favourites after the import added some.
class FavoritesTrackerWebTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DesktopWorld> world_;
    std::unique_ptr<KeloMainFrame> frame_;
    // Rows picked in initTestCase; the first four get the names below, and index 2 is ended on the
    // site.
    std::vector<ListingRow> auctions_;

    // Maps a category-tree node id to the widget item the category view shows for it.
    QTreeWidgetItem* TreeItem(TreeNodeId node) const { return frame_->CategoryView()->ItemOf(node); }

private slots:
    void initTestCase() {
        world_ = std::make_unique<DesktopWorld>();
        QVERIFY(world_->SiteIsUp());
        QVERIFY(world_->SignIn());
        // Favourites of different times left, as a user's list would hold.
        std::vector<ListingRow> open = OpenAuctions();
        QVERIFY(open.size() >= 6);
        // The first pass keeps one row per distinct timeLeft value, so the favourites differ in
        // time left.
        std::set<std::string> timesLeft;
        for (const ListingRow& row : open)
            if (timesLeft.insert(row.timeLeft).second)
                auctions_.push_back(row);
        // The second pass tops up to four with rows not yet taken. For example, if all rows share
        // one time left, the first pass keeps one and this pass adds the next three.
        for (const ListingRow& row : open)
            if (auctions_.size() < 4 && std::find(auctions_.begin(), auctions_.end(), row) == auctions_.end())
                auctions_.push_back(row);
        // Four are needed because names[] has four entries and each is indexed into auctions_.
        QVERIFY(auctions_.size() >= 4);
        Favorites favorites;
        const QString names[] = {QStringLiteral("懐中時計"), QStringLiteral("ソファ表"), QStringLiteral("古い壺"),
                                 QStringLiteral("ノートパソコン")};
        for (std::size_t i = 0; i < std::size(names); ++i)
            favorites.SaveFavorite(auctions_[i].url, ToSjis(names[i]));
        // A fifth favourite whose URL was not taken from the search; the later tests expect it
        // greyed and without a price.
        favorites.SaveFavorite("http://page.vanto.test/jp/auction/b999999999", ToSjis(QStringLiteral("消えた商品")));
        // One of them has just ended.
        world_->Site().Get("control.sitesim.test", "/end?aID=" + ItemIdFromUrl(auctions_[2].url) + "&seconds=0");

        // Called before any KeloMainFrame exists.
        KeloHtmlView::ApplyProxySettingsBeforeStart(world_->Settings());
        frame_ = std::make_unique<KeloMainFrame>();
        frame_->resize(1000, 640);
        frame_->OnInitialUpdate();
        frame_->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
        // Makes the frame the active window so the menu opened from it and key events reach it.
        QApplication::setActiveWindow(frame_.get());
    }

    void cleanupTestCase() {
        frame_.reset();
        world_.reset();
    }

    void toolBarButtonOpensTheFavoritesMenuUnderIt() {
        FlatButton* button = frame_->ToolBar()->Button(ID_TOOL_FAVORITES);
        QVERIFY(button && button->isEnabled());
        QMenu* menu = frame_->FavoritesMenu();
        frame_->OnCommand(ID_TOOL_FAVORITES);
        QTRY_VERIFY(menu->isVisible());
        const QPoint under = button->mapToGlobal(button->rect().bottomLeft());
        // The menu's top must lie within 2 pixels of the button's bottom-left corner in global
        // coordinates; both values are printed on failure.
        QVERIFY2(qAbs(menu->geometry().top() - under.y()) <= 2, qPrintable(QStringLiteral("%1 %2").arg(menu->geometry().top()).arg(under.y())));
        // Only the check and import actions are required to be enabled; other menu entries are not
        // checked.
        for (QAction* action : menu->actions())
            if (action->data().toInt() == ID_FAVORITES_SURVEY || action->data().toInt() == ID_FAVORITES_IMPORT)
                QVERIFY(action->isEnabled());
        menu->close();
    }

    void checkFromTheMenuNotesTheTree() {
        // The spy exists before the command, so a checkFinished emitted while the check runs is
        // not missed.
        QSignalSpy finished(frame_->FavoritesTracker(), &FavoritesWatcher::checkFinished);
        frame_->OnCommand(ID_FAVORITES_SURVEY);
        QVERIFY(finished.wait(30000));
        const CategoryTree& tree = frame_->Commands().Tree();
        const TreeNode* root = tree.Node(tree.FavoritesRoot());
        // Five children: the four named favourites plus the one whose page is gone.
        QCOMPARE(root->children.size(), std::size_t(5));
        frame_->CategoryView()->TreeControl()->expandAll();
        // The greyed colour is the tree palette's disabled text colour. Only the ended and the
        // vanished favourite must be drawn in it, and every child must carry a note.
        const QColor grey = frame_->CategoryView()->TreeControl()->palette().color(QPalette::Disabled, QPalette::Text);
        for (TreeNodeId child : root->children) {
            QTreeWidgetItem* item = TreeItem(child);
            QVERIFY(item);
            const QString name = item->text(0);
            const QString note = item->data(0, NodeNoteDelegate::NOTE_ROLE).toString();
            QVERIFY2(!note.isEmpty(), qPrintable(name));
            const bool over = name == QStringLiteral("古い壺") || name == QStringLiteral("消えた商品");
            QCOMPARE(item->foreground(0).color() == grey, over);
        }
        SaveScreenshot(frame_.get(), "favorites-tree");
    }

    void rootDoubleClickListsTheFavouritesWithTheirValues() {
        const CategoryTree& tree = frame_->Commands().Tree();
        frame_->CategoryView()->TreeControl()->setFocus();
        QTreeWidgetItem* root = TreeItem(tree.FavoritesRoot());
        // Emits the tree's itemDoubleClicked signal directly instead of simulating a mouse double
        // click on the root item.
        emit frame_->CategoryView()->findChild<QTreeWidget*>()->itemDoubleClicked(root, 0);
        QTRY_COMPARE(frame_->DataView()->RowCount(), 5);
        int priced = 0;
        for (int row = 0; row < 5; ++row) {
            const ListingRow shown = frame_->DataView()->Row(row);
            priced += !shown.price.empty();
            if (shown.url == auctions_[0].url)
                QCOMPARE(shown.price, auctions_[0].price);
            if (shown.url == auctions_[2].url)
                QCOMPARE(FromSjis(shown.timeLeft), QStringLiteral("終了"));
        }
        // Five rows but four prices: the vanished favourite has none, while the ended one still
        // shows a value.
        QCOMPARE(priced, 4);
        SaveScreenshot(frame_.get(), "favorites-list");
    }

    // The first import must add favourites and report it in the status bar; the second must leave
    // the count unchanged, so an item already held is not added twice.
    void importTakesTheWatchList() {
        const std::size_t before = frame_->Commands().GetFavorites().ListFavorites().size();
        frame_->OnCommand(ID_FAVORITES_IMPORT);
        QVERIFY(frame_->Commands().GetFavorites().ListFavorites().size() > before);
        QVERIFY2(frame_->statusBar()->currentMessage().contains(QStringLiteral("取り込みました")),
                 qPrintable(frame_->statusBar()->currentMessage()));
        const std::size_t after = frame_->Commands().GetFavorites().ListFavorites().size();
        frame_->OnCommand(ID_FAVORITES_IMPORT);
        QCOMPARE(frame_->Commands().GetFavorites().ListFavorites().size(), after);
    }

    void exportWritesTheChosenFile() {
        const QString path = QString::fromStdString(world_->Work("exported"));
        // The handler is registered before the command because the file dialog is modal and
        // OnCommand returns only after the dialog is accepted.
        OnNextModal([path](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        frame_->OnCommand(ID_FAVORITES_EXPORT);
        // Without an extension the CSV filter's is added.
        QVERIFY(QFile::exists(path + QStringLiteral(".csv")));
        // rfind with position 0 tests whether the file starts with the UTF-8 byte order mark.
        QVERIFY(kelo::test::ReadFileBytes((path + QStringLiteral(".csv")).toStdString()).rfind("\xEF\xBB\xBF", 0) == 0);
    }

    void editDialogListsEveryFavourite() {
        const int count = static_cast<int>(frame_->Commands().GetFavorites().ListFavorites().size());
        // Starts at -1 so the compare fails if the handler never ran.
        int listed = -1;
        OnNextModal([&listed](QWidget* modal) {
            auto* dialog = qobject_cast<KeloFavoritesEditDlg*>(modal);
            QVERIFY(dialog);
            listed = dialog->List()->topLevelItemCount();
            SaveScreenshot(dialog, "favorites-edit");
            dialog->accept();
        });
        frame_->OnCommand(ID_FAVORITES_EDIT);
        QCOMPARE(listed, count);
    }
};

QTEST_MAIN(FavoritesTrackerWebTest)
#include "FavoritesTrackerWebTest.moc"
