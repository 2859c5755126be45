#include "collections/CategoryTree.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace kelo {
namespace {

using test::TempDir;

CategoryList Rows(const std::vector<std::pair<std::string, int>>& rows) {
    CategoryList list;
    for (const auto& [name, level] : rows)
        list.push_back({"/" + name, name, static_cast<std::uint16_t>(level), false});
    return list;
}

// The tree as the pane shows it: one line per node, two spaces per level,
// a folder marked with "+".
std::string Shape(const CategoryTree& tree) {
    std::string shape;
    tree.Walk([&](const TreeNode& node, int depth) {
        shape += std::string(static_cast<std::size_t>(depth) * 2, ' ') + node.text + (node.isFolder ? "+" : "") + "\n";
    });
    return shape;
}

const std::string FIXED_PRIMARY = "Vanto!ｵｰｸｼｮﾝ\n"
                                  "  ﾏｲｵｰｸｼｮﾝ\n"
                                  "    ｳｫｯﾁ(開催中)\n"
                                  "    ｳｫｯﾁ(終了分)\n"
                                  "    入札中\n"
                                  "    落札分\n";

TEST(CategoryTree, EmptyListsGiveTheFixedNodesOnly) {
    TempDir dir;
    CategoryTree tree;
    CategoryList none;
    tree.BuildCategoryTree(none, dir / "sorel.lst");
    EXPECT_EQ(Shape(tree), "お気に入り\n履歴\n保存した検索\n" + FIXED_PRIMARY + "SOREL\n");
}

TEST(CategoryTree, DepthsMakeFoldersAndPlaceRows) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> rows;
        std::string expected; // below the primary root's fixed nodes
    };
    const Case cases[] = {
        {"sub-categories under their folder", {{"A", 0}, {"B", 1}, {"C", 1}, {"D", 0}}, "  A+\n    B\n    C\n  D\n"},
        {"a deeper last row makes a folder", {{"A", 0}, {"B", 1}}, "  A+\n    B\n"},
        {"a gap in the depths goes under the deepest row", {{"A", 0}, {"B", 3}, {"C", 1}}, "  A+\n    B\n    C\n"},
        {"a first row deeper than 0 stays in the tree", {{"A", 2}, {"B", 2}}, "  A\n  B\n"},
        {"depths beyond nine", {{"A", 9}, {"B", 10}, {"C", 11}}, "  A+\n    B+\n      C\n"},
        {"a row goes under the nearest shallower row above",
         {{"A", 0}, {"B", 1}, {"X", 2}, {"C", 0}, {"Y", 2}},
         "  A+\n    B+\n      X\n      Y\n  C+\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        CategoryTree tree;
        CategoryList primary = Rows(c.rows);
        tree.BuildCategoryTree(primary, dir / "sorel.lst");
        EXPECT_EQ(Shape(tree), "お気に入り\n履歴\n保存した検索\n" + FIXED_PRIMARY + c.expected + "SOREL\n") << c.name;
        for (std::size_t i = 0; i < primary.size(); ++i)
            EXPECT_EQ(primary[i].IsFolder, i + 1 < primary.size() && primary[i + 1].Level > primary[i].Level)
                << c.name << " row " << i;
    }
}

// Runs work on a thread with a stack of the given size and waits for it: a
// recursion bounded by the input overflows it long before the 8 MB a Linux
// main thread has (the product's Windows threads have 1 MB).
void RunOnSmallStack(std::size_t stackBytes, const std::function<void()>& work) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
    pthread_t thread;
    auto call = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, call, const_cast<std::function<void()>*>(&work)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// Issue 7, fault 4: a "category.lst" whose rows each go one level deeper
// nested every row under the previous one, and the walk and the removal
// recursed once per level (a 1 MB stack overflowed from about 13,000 rows).
TEST(CategoryTree, AFileOfEverDeeperRowsBuildsWalksAndRebuildsOnASmallStack) {
    TempDir dir;
    constexpr int ROWS = 30000;
    std::string file;
    for (int row = 0; row < ROWS; ++row)
        file += "/c" + std::to_string(row) + "\tc" + std::to_string(row) + "\t" + std::to_string(row) + "\n";
    test::WriteFileBytes(dir / "category.lst", file);

    std::size_t nodes = 0;
    int deepest = 0;
    std::vector<int> depthOfRow(ROWS, -1);
    RunOnSmallStack(256 * 1024, [&] {
        CategoryList primary = LoadCategoryList(dir / "category.lst");
        CategoryTree tree;
        tree.BuildCategoryTree(primary, dir / "none.lst");
        tree.Walk([&](const TreeNode& node, int depth) {
            ++nodes;
            deepest = std::max(deepest, depth);
            if (node.kind == TreeNodeKind::PrimaryCategory)
                depthOfRow[node.index] = depth;
        });
        tree.BuildCategoryTree(primary, dir / "none.lst"); // removes the deep sub-tree
        CategoryList none;
        tree.BuildCategoryTree(none, dir / "none.lst");
    });

    // Three fixed roots, the site root with its five my-auction nodes, every
    // row, the secondary root.
    EXPECT_EQ(nodes, 3u + 6u + ROWS + 1u);
    // Rows nest down to the parent table's size; deeper rows go under the
    // deepest parent there is, as a gap in the depths does.
    for (int row = 0; row < ROWS; ++row)
        ASSERT_EQ(depthOfRow[row], 1 + std::min<int>(row, MAX_CATEGORY_DEPTH)) << row;
    EXPECT_EQ(deepest, 1 + static_cast<int>(MAX_CATEGORY_DEPTH));
}

TEST(CategoryTree, RowsAtAndBeyondTheTablesDepthAreSiblings) {
    const int cap = static_cast<int>(MAX_CATEGORY_DEPTH);
    CategoryList rows = Rows({{"A", cap - 1}, {"B", cap}, {"C", cap + 1}, {"D", cap + 900}, {"E", cap}});
    TempDir dir;
    CategoryTree tree;
    tree.BuildCategoryTree(rows, dir / "none.lst");
    std::vector<std::pair<std::string, int>> seen;
    tree.Walk([&](const TreeNode& node, int depth) {
        if (node.kind == TreeNodeKind::PrimaryCategory)
            seen.emplace_back(node.text, depth);
    });
    // A is under the root (the gap rule); B to E all go under A.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"A", 1}, {"B", 2}, {"C", 2}, {"D", 2}, {"E", 2}}));
}

TEST(CategoryTree, SecondaryRowsAreReadAgainOnEveryBuild) {
    TempDir dir;
    test::WriteFileBytes(dir / "sorel.lst", "/f\tFurniture\t0\r\n/c\tChairs\t1\r\n");
    CategoryTree tree;
    CategoryList primary = Rows({{"A", 0}});
    tree.BuildCategoryTree(primary, dir / "sorel.lst");
    test::WriteFileBytes(dir / "sorel.lst", "/f\tFurniture\t0\r\n/c\tChairs\t1\r\n/t\tTables\t1\r\n");
    tree.BuildCategoryTree(primary, dir / "sorel.lst");

    EXPECT_EQ(Shape(tree), "お気に入り\n履歴\n保存した検索\n" + FIXED_PRIMARY + "  A\nSOREL\n  Furniture+\n    Chairs\n    Tables\n");
    ASSERT_EQ(tree.SecondaryCategories().size(), 3u);
    // Every secondary node still names its own row.
    const TreeNode* sorel = tree.Node(tree.SecondaryRoot());
    const TreeNode* tables = tree.Node(tree.Node(sorel->children[0])->children[1]);
    EXPECT_EQ(tree.SecondaryCategories()[tables->index].Url, "/t");
}

TEST(CategoryTree, RebuildKeepsFavouritesHistoryAndSelectionOfThem) {
    TempDir dir;
    CategoryTree tree;
    CategoryList primary = Rows({{"A", 0}});
    tree.BuildCategoryTree(primary, dir / "sorel.lst");
    tree.SetFavorites({"fav"});
    tree.AppendHistoryNode("seen");
    const TreeNodeId category = tree.Node(tree.PrimaryRoot())->children[1];
    tree.Select(category);
    tree.BuildCategoryTree(primary, dir / "sorel.lst");

    EXPECT_EQ(Shape(tree), "お気に入り\n  fav\n履歴\n  seen\n保存した検索\n" + FIXED_PRIMARY + "  A\nSOREL\n");
    EXPECT_EQ(tree.Node(category), nullptr);
    EXPECT_EQ(tree.Selected(), NO_TREE_NODE); // a removed node is no selection
}

TEST(CategoryTree, HistoryNodesFollowTheHistory) {
    CategoryTree tree;
    for (const char* title : {"A", "B", "C"})
        tree.AppendHistoryNode(title);
    tree.RemoveHistoryNode(0);
    tree.RemoveHistoryNode(7); // no such entry: nothing
    tree.SetFavorites({"x", "y"});
    tree.SetFavorites({"y"});
    EXPECT_EQ(Shape(tree), "お気に入り\n  y\n履歴\n  B\n  C\n保存した検索\n");
    const TreeNodeId c = tree.Node(tree.HistoryRoot())->children[1];
    EXPECT_EQ(tree.SiblingIndex(c), 1u);
}

TEST(CategoryTree, SavedSearchNodesShowTheirNewCountsAndKeepTheSelection) {
    CategoryTree tree;
    tree.SetSavedSearches({{3, "camera", 0}, {5, "pc", 2}});
    EXPECT_EQ(Shape(tree), "お気に入り\n履歴\n保存した検索\n  camera\n  pc (2)\n");
    const TreeNodeId camera = tree.SavedSearchNode(3);
    const TreeNodeId pc = tree.SavedSearchNode(5);
    tree.Select(pc);

    // A count that changed is a new node, so a pane redraws it; the selection follows.
    tree.SetSavedSearches({{3, "camera", 0}, {5, "pc", 0}});
    EXPECT_EQ(tree.SavedSearchNode(3), camera);
    EXPECT_NE(tree.SavedSearchNode(5), pc);
    EXPECT_EQ(tree.Selected(), tree.SavedSearchNode(5));
    EXPECT_EQ(tree.Node(tree.SavedSearchNode(5))->index, 5u);

    tree.SetSavedSearches({{5, "pc", 0}});
    EXPECT_EQ(Shape(tree), "お気に入り\n履歴\n保存した検索\n  pc\n");
    EXPECT_EQ(tree.Node(camera), nullptr);
    EXPECT_EQ(tree.SavedSearchNode(3), NO_TREE_NODE);
}

} // namespace
} // namespace kelo
