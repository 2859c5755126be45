// The category tree pane over the core's tree: its shape and pictures, what
// a double click tells, a refresh after the tree changed, and the node menu.

#include "DesktopWorld.h"
#include "PointerGestures.h"
#include "PopupMenuProbe.h"
#include "TestSupport.h"

#include "base/Artwork.h"
#include "collections/CategoryLists.h"
#include "collections/CategoryTree.h"
#include "collections/KeloCategoryView.h"
#include "net/Unicode.h"

#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace kelo;
using namespace kelo::desktop;
namespace dt = kelo::desktop::test;
namespace kt = kelo::test;

namespace {

// Turns this file's UTF-8 literals into Shift-JIS. Node texts and list files hold that encoding,
// so every text compared with TreeNode::text must go through this first.
std::string Sjis(const char* utf8) { return Utf8ToSjis(utf8); }

// Artwork names indexed by a node's image and selectedImage numbers, so their order must match the
// core's numbering. Artwork() indexes this array directly, so valid numbers run from 0 to 7.
const char* const IMAGE_NAMES[] = {"tree-folder",    "tree-folder-open", "tree-page",    "tree-list",
                                   "tree-favorites", "tree-my-auction",  "tree-history", "tree-network"};

// A tree as the pane starts with it: two favourites, one history entry, two
// primary categories (the first holding two) and a secondary folder with one.
struct Fixture {
    // Builds the tree the way the pane first receives it: list files on disk, favourites, history,
    // then the build, and only then the pane.
    Fixture() {
        // Each line holds a path, a tab, a name, a tab and a 0 or 1, and ends with CRLF. A 0 puts
        // the entry at the top level of the primary site; a 1 puts it under the nearest 0 above
        // it, so ノートパソコン and デスクトップ end up under コンピュータ.
        kt::WriteFileBytes(folder / "category.lst",
                             Sjis("/jp/list/1-category.html\tコンピュータ\t0\r\n"
                                  "/jp/list/2-category.html\tノートパソコン\t1\r\n"
                                  "/jp/list/3-category.html\tデスクトップ\t1\r\n"
                                  "/jp/list/4-category.html\t本、雑誌\t0\r\n"));
        // Same layout for the secondary site: 家電 at 0 and カメラ at 1 give SOREL one child that has
        // one child of its own.
        kt::WriteFileBytes(folder / "sorel.lst", Sjis("/cat/3100/\t家電\t0\r\n/cat/3101/\tカメラ\t1\r\n"));
        // The primary list is kept in the fixture so Rebuild can build the site sub-trees again
        // from the same data.
        primary = LoadCategoryList(folder / "category.lst");
        tree.SetFavorites({Sjis("お気に入りの時計"), Sjis("古いカメラ")});
        tree.AppendHistoryNode(Sjis("見た商品"));
        // The pane is attached only after this build, so its first fill already sees the whole
        // tree.
        Rebuild();
        // A fixed size keeps row positions, the click points and the screenshots the same from run
        // to run.
        pane = std::make_unique<KeloCategoryView>();
        pane->resize(280, 460);
        pane->Attach(tree);
        pane->show();
    }
    // Reads sorel.lst from disk again on each call. The refresh test uses this to replace the site
    // sub-trees with fresh nodes.
    void Rebuild() { tree.BuildCategoryTree(primary, folder / "sorel.lst"); }
    // The static cast requires the pane's tree control to really be a QTreeWidget.
    QTreeWidget* View() const { return static_cast<QTreeWidget*>(pane->TreeControl()); }
    // Returns null when the node has no row; the tests rely on that after a node has been removed
    // or replaced.
    QTreeWidgetItem* Item(TreeNodeId id) const { return pane->ItemOf(id); }
    // The first node with this text, looked up in the core's tree.
    TreeNodeId Find(const char* utf8) const {
        // Walk hands over the node but not its id. So the first node whose text matches exactly is
        // looked up again, either among the roots or among its parent's children. Example: "カメラ"
        // does not match the favourite "古いカメラ", so it finds the secondary leaf.
        TreeNodeId found = NO_TREE_NODE;
        const std::string text = Sjis(utf8);
        tree.Walk([&](const TreeNode& node, int) {
            if (found == NO_TREE_NODE && node.text == text)
                found = node.parent == NO_TREE_NODE ? RootNamed(text) : ChildNamed(node.parent, text);
        });
        return found;
    }
    // Linear search of the roots. The first root with this text wins; NO_TREE_NODE if there is
    // none.
    TreeNodeId RootNamed(const std::string& text) const {
        for (TreeNodeId id : tree.Roots())
            if (tree.Node(id)->text == text)
                return id;
        return NO_TREE_NODE;
    }
    // Same search within one parent's children; when siblings share a text, the first one wins.
    TreeNodeId ChildNamed(TreeNodeId parent, const std::string& text) const {
        for (TreeNodeId id : tree.Node(parent)->children)
            if (tree.Node(id)->text == text)
                return id;
        return NO_TREE_NODE;
    }
    // Counts every node in the core's tree, to compare with the number of rows the view holds.
    int NodeCount() const {
        int count = 0;
        tree.Walk([&](const TreeNode&, int) { ++count; });
        return count;
    }
    // Scrolls first so the row lies inside the viewport, where a synthetic mouse event at its
    // centre can hit it.
    QPoint PointOf(TreeNodeId id) const {
        View()->scrollToItem(Item(id));
        return View()->visualItemRect(Item(id)).center();
    }

    kt::TempDir folder;
    CategoryList primary;
    CategoryTree tree;
    std::unique_ptr<KeloCategoryView> pane;
};

// Depth-first, pre-order walk over items rather than visible rows, so collapsed branches are
// listed too. Children are pushed in reverse so the stack pops them in display order, and each
// level indents by two spaces. Example: お気に入り gives depth 0, and its child gives "  お気に入りの時計".
QStringList Shape(const QTreeWidget* view) {
    QStringList lines;
    std::vector<std::pair<const QTreeWidgetItem*, int>> pending;
    for (int i = view->topLevelItemCount() - 1; i >= 0; --i)
        pending.emplace_back(view->topLevelItem(i), 0);
    while (!pending.empty()) {
        const auto [item, depth] = pending.back();
        pending.pop_back();
        lines << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
        for (int i = item->childCount() - 1; i >= 0; --i)
            pending.emplace_back(item->child(i), depth + 1);
    }
    return lines;
}

// Renders one mode/state of the icon at 16x16, so it can be compared pixel for pixel with the
// artwork.
QImage Picture(const QIcon& icon, QIcon::Mode mode, QIcon::State state) {
    return icon.pixmap(QSize(16, 16), mode, state).toImage();
}

// Uses the same 16x16 size as Picture, so QImage equality compares images of equal size.
QImage Artwork(int image) { return ArtworkPixmap(QString::fromLatin1(IMAGE_NAMES[image]), QSize(16, 16)).toImage(); }

} // namespace

class CategoryPaneTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheTreeInOrderWithEachNodesPictures();
    void doubleClickTellsTheNodeAndStillOpensFolders();
    void refreshKeepsOpenBranchesAndTheSelectionAndAddsNoCopies();
    void rightClickSelectsTheNodeAndOffersItsMenu();
};

void CategoryPaneTest::showsTheTreeInOrderWithEachNodesPictures() {
    Fixture f;
    // Roots in order: favourites, history, saved searches, the primary site, the secondary site.
    // The four entries under ﾏｲｵｰｸｼｮﾝ come from the core, not from the list files, and they
    // precede the loaded categories.
    QCOMPARE(Shape(f.View()), (QStringList{
                                  "お気に入り",
                                  "  お気に入りの時計",
                                  "  古いカメラ",
                                  "履歴",
                                  "  見た商品",
                                  "保存した検索",
                                  "Vanto!ｵｰｸｼｮﾝ",
                                  "  ﾏｲｵｰｸｼｮﾝ",
                                  "    ｳｫｯﾁ(開催中)",
                                  "    ｳｫｯﾁ(終了分)",
                                  "    入札中",
                                  "    落札分",
                                  "  コンピュータ",
                                  "    ノートパソコン",
                                  "    デスクトップ",
                                  "  本、雑誌",
                                  "SOREL",
                                  "  家電",
                                  "    カメラ",
                              }));

    // Each node's normal and selected pictures; a folder also opens with its branch.
    f.tree.Walk([&](const TreeNode& node, int) {
        // The node id is recovered the same way Find does it. Siblings sharing a text would make
        // two nodes check the same row.
        const TreeNodeId id = node.parent == NO_TREE_NODE ? f.RootNamed(node.text) : f.ChildNamed(node.parent, node.text);
        const QIcon icon = f.Item(id)->icon(0);
        const QString what = QString::fromStdString(SjisToUtf8(node.text));
        // Normal/Off must be the node's image. Selected/Off and Normal/On (the state of an open
        // branch) must both be its selected image.
        QVERIFY2(Picture(icon, QIcon::Normal, QIcon::Off) == Artwork(node.image), qPrintable(what));
        QVERIFY2(Picture(icon, QIcon::Selected, QIcon::Off) == Artwork(node.selectedImage), qPrintable(what));
        QVERIFY2(Picture(icon, QIcon::Normal, QIcon::On) == Artwork(node.selectedImage), qPrintable(what));
    });

    // Open branches and one selected row give the screenshot something to show.
    f.View()->expandAll();
    f.View()->setCurrentItem(f.Item(f.Find("コンピュータ")));
    QVERIFY(QTest::qWaitForWindowExposed(f.pane.get()));
    dt::SaveScreenshot(f.pane.get(), "category-tree");
}

void CategoryPaneTest::doubleClickTellsTheNodeAndStillOpensFolders() {
    Fixture f;
    // Mouse events need an exposed window, and expandAll makes every listed node reachable by the
    // pointer.
    QVERIFY(QTest::qWaitForWindowExposed(f.pane.get()));
    f.View()->expandAll();
    QSignalSpy activated(f.pane.get(), &KeloCategoryView::nodeActivated);
    QWidget* viewport = f.View()->viewport();

    // Covers a root, a favourite, a history entry, a fixed my-auction entry, a primary child, a
    // primary top category, the secondary root and the deepest secondary leaf.
    for (const char* text : {"お気に入り", "お気に入りの時計", "見た商品", "ｳｫｯﾁ(終了分)", "ノートパソコン",
                             "本、雑誌", "SOREL", "カメラ"}) {
        const TreeNodeId id = f.Find(text);
        QVERIFY2(id != NO_TREE_NODE, text);
        dt::DoubleClick(viewport, f.PointOf(id));
        // Exactly one signal per double click. takeFirst empties the spy, so each pass of the loop
        // starts again from zero.
        QVERIFY2(activated.count() == 1, text);
        QCOMPARE(activated.takeFirst().at(0).value<TreeNodeId>(), id);
        // The core is told of the selection too: its commands act on it.
        QCOMPARE(f.tree.Selected(), id);
    }

    // A folder with a listing of its own still opens and closes.
    const TreeNodeId folder = f.Find("コンピュータ");
    // Collapsed first, so the first double click must open the branch while still reporting the
    // node once.
    f.View()->collapseItem(f.Item(folder));
    dt::DoubleClick(viewport, f.PointOf(folder));
    QCOMPARE(activated.count(), 1);
    QVERIFY(f.Item(folder)->isExpanded());
    // The second double click closes it again; this emits a second signal, which the clear below
    // discards.
    dt::DoubleClick(viewport, f.PointOf(folder));
    QVERIFY(!f.Item(folder)->isExpanded());

    // Below the last node: nothing.
    activated.clear();
    // Three pixels above the viewport's bottom edge lies below the last row even with everything
    // expanded.
    dt::DoubleClick(viewport, {40, viewport->height() - 3});
    QCOMPARE(activated.count(), 0);
}

void CategoryPaneTest::refreshKeepsOpenBranchesAndTheSelectionAndAddsNoCopies() {
    Fixture f;
    QTreeWidget* view = f.View();
    const TreeNodeId primaryRoot = f.tree.PrimaryRoot();
    const TreeNodeId computers = f.Find("コンピュータ");
    const TreeNodeId notebooks = f.Find("ノートパソコン");
    // Kept as a raw pointer so that later checks can prove Refresh reused this row instead of
    // recreating it.
    QTreeWidgetItem* const rootItem = f.Item(primaryRoot);
    view->expandItem(rootItem);
    view->expandItem(f.Item(computers));
    view->expandItem(f.Item(f.tree.FavoritesRoot()));
    view->setCurrentItem(f.Item(notebooks));
    // Selecting in the view updates the core's selection at once, not only on a refresh.
    QCOMPARE(f.tree.Selected(), notebooks);

    // Inserts 新しい時計 between two favourites that already exist, so the refresh has to insert a row
    // in the middle.
    f.tree.SetFavorites({Sjis("お気に入りの時計"), Sjis("新しい時計"), Sjis("古いカメラ")});
    f.tree.AppendHistoryNode(Sjis("二つ目"));
    f.pane->Refresh();
    // A second Refresh with nothing changed must add no rows; the count check below would catch
    // any duplicates.
    f.pane->Refresh();
    QCOMPARE(view->topLevelItemCount(), 5);
    // A recursive "*" wildcard matches every row. Equal counts mean no copied rows and no stale
    // rows left over.
    QCOMPARE(static_cast<int>(view->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive).size()),
             f.NodeCount());
    // The new favourite sits at index 1, its place in the SetFavorites list.
    QCOMPARE(f.Item(f.tree.FavoritesRoot())->child(1)->text(0), QStringLiteral("新しい時計"));
    QCOMPARE(f.Item(f.tree.HistoryRoot())->childCount(), 2);
    // What did not change is the same row as before, still open and selected.
    QCOMPARE(f.Item(primaryRoot), rootItem);
    QVERIFY(rootItem->isExpanded());
    QVERIFY(f.Item(computers)->isExpanded());
    QVERIFY(f.Item(f.tree.FavoritesRoot())->isExpanded());
    QCOMPARE(view->currentItem(), f.Item(notebooks));
    QVERIFY(f.Item(notebooks)->isSelected());
    QCOMPARE(f.tree.Selected(), notebooks);

    // The category update: new site sub-trees, one copy of each.
    f.Rebuild();
    f.pane->Refresh();
    QCOMPARE(view->topLevelItemCount(), 5);
    QCOMPARE(static_cast<int>(view->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive).size()),
             f.NodeCount());
    QVERIFY(!f.Item(notebooks));
    QVERIFY(f.Item(f.tree.PrimaryRoot()));
    QVERIFY(view->selectedItems().isEmpty());
    QCOMPARE(f.tree.Selected(), NO_TREE_NODE);

    // A deleted favourite that was selected leaves nothing selected, in the
    // view and in the core: no neighbour takes its place unasked.
    const TreeNodeId watch = f.Find("新しい時計");
    view->setCurrentItem(f.Item(watch));
    QCOMPARE(f.tree.Selected(), watch);
    f.tree.SetFavorites({Sjis("お気に入りの時計"), Sjis("古いカメラ")});
    f.pane->Refresh();
    QVERIFY(!f.Item(watch));
    QVERIFY(view->selectedItems().isEmpty());
    QCOMPARE(f.tree.Selected(), NO_TREE_NODE);

    // Every favourite new: the old rows all go, the open root stays open.
    f.tree.SetFavorites({Sjis("一"), Sjis("二"), Sjis("三")});
    f.pane->Refresh();
    QTreeWidgetItem* favourites = f.Item(f.tree.FavoritesRoot());
    QCOMPARE(favourites->childCount(), 3);
    QCOMPARE(favourites->child(2)->text(0), QStringLiteral("三"));
    QVERIFY(favourites->isExpanded());
    QCOMPARE(static_cast<int>(view->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive).size()),
             f.NodeCount());
}

void CategoryPaneTest::rightClickSelectsTheNodeAndOffersItsMenu() {
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.pane.get()));
    f.View()->expandAll();
    QSignalSpy commands(f.pane.get(), &KeloCategoryView::menuCommand);
    QWidget* viewport = f.View()->viewport();

    // One row per node: the node's text, the menu's expected first entry, that entry's command and
    // enabled state, and whether the node is a single item.
    const struct {
        const char* node;
        const char* first;
        int command;
        bool enabled;
        bool oneItem; // a favourite or a history entry: a bid can be scheduled on it
    } cases[] = {
        {"古いカメラ", "削除", KeloCategoryView::ID_DELETE_FAVORITE, true, true},
        {"見た商品", "お気に入りに追加", KeloCategoryView::ID_ADD_FAVORITE, false, true},
        {"家電", "お気に入りに追加", KeloCategoryView::ID_ADD_FAVORITE, false, false},
    };
    for (const auto& c : cases) {
        const TreeNodeId id = f.Find(c.node);
        // The right click runs inside RunPopupMenu, which is given the first entry's text. The
        // count check further down expects menuCommand only when that entry is enabled.
        const dt::MenuRun run =
            dt::RunPopupMenu([&] { dt::RightClick(viewport, f.PointOf(id)); }, QString::fromUtf8(c.first));
        QVERIFY2(run.shown, c.node);
        QCOMPARE(f.tree.Selected(), id);
        // Single items carry two extra entries, so the menu has six entries instead of four and
        // later indices shift. For 古いカメラ the separator is at 4 and ｱｲﾃﾑ以降を更新 at 5; for 家電 they are
        // at 2 and 3.
        const std::size_t extra = c.oneItem ? 2 : 0;
        QCOMPARE(run.entries.size(), 4 + extra);
        QCOMPARE(run.entries[0].text, QString::fromUtf8(c.first));
        QCOMPARE(run.entries[0].command, c.command);
        QCOMPARE(run.entries[0].enabled, c.enabled);
        QCOMPARE(run.entries[1].text, QStringLiteral("表示"));
        QVERIFY(!run.entries[1].enabled);
        if (c.oneItem) {
            QCOMPARE(run.entries[2].text, QStringLiteral("予約入札..."));
            QCOMPARE(run.entries[2].command, KeloCategoryView::ID_SCHEDULE_BID);
            // No operation given to the pane here.
            QVERIFY(!run.entries[2].enabled);
            QCOMPARE(run.entries[3].text, QStringLiteral("ﾊﾞﾄﾙﾓｰﾄﾞに追加"));
            QCOMPARE(run.entries[3].command, KeloCategoryView::ID_ADD_TO_BATTLE);
            QVERIFY(!run.entries[3].enabled);
        }
        QVERIFY(run.entries[2 + extra].separator);
        QCOMPARE(run.entries[3 + extra].text, QStringLiteral("ｱｲﾃﾑ以降を更新"));
        QVERIFY(!run.entries[3 + extra].enabled);
        // takeFirst leaves the spy empty for the next case.
        QCOMPARE(commands.count(), c.enabled ? 1 : 0);
        if (c.enabled)
            QCOMPARE(commands.takeFirst().at(0).toInt(), c.command);
    }

    // Given an operation, "表示" is passed on.
    f.pane->SetMenuCommandAvailable(KeloCategoryView::ID_SHOW, true);
    // With ID_SHOW made available, choosing 表示 on a category now emits its command.
    QVERIFY(dt::RunPopupMenu([&] { dt::RightClick(viewport, f.PointOf(f.Find("家電"))); }, QStringLiteral("表示"))
                .shown);
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.takeFirst().at(0).toInt(), KeloCategoryView::ID_SHOW);

    // Empty space: no menu.
    QVERIFY(!dt::RunPopupMenu([&] { dt::RightClick(viewport, {40, viewport->height() - 3}); }).shown);
}

// Generates main() for this test class; the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(CategoryPaneTest)
#include "CategoryPaneTest.moc"
