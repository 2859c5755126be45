/*
 * Holds the navigation tree as nodes in a table keyed by ids from a counter that only grows. Each
 * node keeps its parent id and an ordered list of child ids, and top-level ids sit in roots_. The
 * constructor makes the favorites, history and saved-search roots; BuildCategoryTree replaces the
 * two site roots, which then come after those three. Removing nodes clears the selection when it
 * lies in the removed part, and Walk reads everything in display order.
 */
#include "collections/CategoryTree.h"

#include <algorithm>

namespace kelo {
namespace {

constexpr const char* FAVORITES_TEXT = "お気に入り";
constexpr const char* HISTORY_TEXT = "履歴";
constexpr const char* SAVED_SEARCHES_TEXT = "保存した検索";
constexpr const char* PRIMARY_SITE_TEXT = "Vanto!ｵｰｸｼｮﾝ";
constexpr const char* MY_AUCTION_TEXT = "ﾏｲｵｰｸｼｮﾝ";
constexpr const char* MY_AUCTION_LIST_TEXTS[4] = {"ｳｫｯﾁ(開催中)", "ｳｫｯﾁ(終了分)", "入札中", "落札分"};
constexpr const char* SECONDARY_SITE_TEXT = "SOREL";

} // namespace

CategoryTree::CategoryTree() {
    favoritesRoot_ = Insert(NO_TREE_NODE, TreeNodeKind::FavoritesRoot, FAVORITES_TEXT, TREE_IMAGE_FAVORITES,
                            TREE_IMAGE_FAVORITES);
    historyRoot_ =
        Insert(NO_TREE_NODE, TreeNodeKind::HistoryRoot, HISTORY_TEXT, TREE_IMAGE_HISTORY, TREE_IMAGE_HISTORY);
    savedSearchRoot_ = Insert(NO_TREE_NODE, TreeNodeKind::SavedSearchRoot, SAVED_SEARCHES_TEXT, TREE_IMAGE_FOLDER,
                              TREE_IMAGE_FOLDER_OPEN);
}

TreeNodeId CategoryTree::Insert(TreeNodeId parent, TreeNodeKind kind, std::string_view text, int image,
                                int selectedImage, std::size_t index, bool isFolder) {
    // Ids are never reused, so an id a pane still holds names either its own node or none.
    const TreeNodeId id = nextId_++;
    TreeNode& node = nodes_[id];
    node.kind = kind;
    node.text.assign(text);
    node.parent = parent;
    node.image = image;
    node.selectedImage = selectedImage;
    node.index = index;
    node.isFolder = isFolder;
    if (parent == NO_TREE_NODE)
        roots_.push_back(id);
    else
        nodes_[parent].children.push_back(id);
    return id;
}

// Without recursion: a file decides how deep the tree goes.
void CategoryTree::RemoveChildren(TreeNodeId id) {
    auto found = nodes_.find(id);
    if (found == nodes_.end())
        return;
    // The children list is taken first, so the node itself stays in the table with no children;
    // only its descendants are erased.
    std::vector<TreeNodeId> pending = std::move(found->second.children);
    found->second.children.clear();
    while (!pending.empty()) {
        const TreeNodeId child = pending.back();
        pending.pop_back();
        auto node = nodes_.find(child);
        if (node == nodes_.end())
            continue;
        pending.insert(pending.end(), node->second.children.begin(), node->second.children.end());
        if (selected_ == child)
            selected_ = NO_TREE_NODE;
        nodes_.erase(node);
    }
}

void CategoryTree::Remove(TreeNodeId id) {
    auto found = nodes_.find(id);
    if (found == nodes_.end())
        return;
    RemoveChildren(id);
    // A node without a parent sits in roots_, so both cases are handled the same way.
    std::vector<TreeNodeId>& siblings =
        found->second.parent == NO_TREE_NODE ? roots_ : nodes_[found->second.parent].children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
    if (selected_ == id)
        selected_ = NO_TREE_NODE;
    nodes_.erase(id);
}

// A row goes under the nearest row above it that is one level shallower.
// Where no such row exists (a gap in the depths, or a first row deeper than
// 0) it goes under the nearest shallower one there is, so that no row is lost.
// The table keeps parents for depths 0 to MAX_CATEGORY_DEPTH only: a row at
// that depth or deeper goes under the deepest parent there is, by the same
// rule, and is no parent itself, so no file makes the tree deeper than that.
void CategoryTree::InsertCategoryRows(TreeNodeId root, TreeNodeKind kind, CategoryList& rows) {
    // Slot d holds the node that rows of level d go under; slot 0 is the root.
    std::vector<TreeNodeId> parentAtDepth{root};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        CategoryEntry& row = rows[i];
        row.IsFolder = i + 1 < rows.size() && rows[i + 1].Level > row.Level;
        // Example: a level 0 row goes under the root and fills slot 1, and a level 1 row then goes
        // under it and fills slot 2. A following level 3 row finds no slot 3, so depth drops to 2
        // and it goes under the level 1 row.
        std::size_t depth = std::min<std::size_t>(row.Level, parentAtDepth.size() - 1);
        // Slots grown by resize but not yet filled hold NO_TREE_NODE and are stepped over; slot 0
        // holds the root.
        while (parentAtDepth[depth] == NO_TREE_NODE)
            --depth;
        const TreeNodeId node =
            Insert(parentAtDepth[depth], kind, row.Name, row.IsFolder ? TREE_IMAGE_FOLDER : TREE_IMAGE_LIST,
                   row.IsFolder ? TREE_IMAGE_FOLDER_OPEN : TREE_IMAGE_LIST, i, row.IsFolder);
        const std::size_t slot = std::size_t{row.Level} + 1;
        // A row at level MAX_CATEGORY_DEPTH or deeper fills no slot, so nothing is ever placed
        // under it.
        if (slot > MAX_CATEGORY_DEPTH)
            continue;
        if (parentAtDepth.size() < slot + 1)
            parentAtDepth.resize(slot + 1, NO_TREE_NODE);
        parentAtDepth[slot] = node;
    }
}

void CategoryTree::BuildCategoryTree(CategoryList& primary, const std::string& sorelPath) {
    // Remove ignores ids not in the table, which covers a site root not yet built.
    Remove(primaryRoot_);
    Remove(secondaryRoot_);
    secondary_.clear();

    primaryRoot_ =
        Insert(NO_TREE_NODE, TreeNodeKind::PrimaryRoot, PRIMARY_SITE_TEXT, TREE_IMAGE_FOLDER, TREE_IMAGE_FOLDER_OPEN);
    const TreeNodeId myAuction = Insert(primaryRoot_, TreeNodeKind::MyAuctionRoot, MY_AUCTION_TEXT,
                                        TREE_IMAGE_MY_AUCTION, TREE_IMAGE_MY_AUCTION);
    // The four My Auction lists get indexes 0 to 3, in the order of the text table.
    for (int list = 0; list < 4; ++list)
        Insert(myAuction, TreeNodeKind::MyAuctionList, MY_AUCTION_LIST_TEXTS[list], TREE_IMAGE_MY_AUCTION,
               TREE_IMAGE_MY_AUCTION, static_cast<std::size_t>(list));
    // primary is written to: each row's IsFolder is set while it is inserted.
    InsertCategoryRows(primaryRoot_, TreeNodeKind::PrimaryCategory, primary);

    // The SOREL rows are kept in secondary_, and the secondary nodes' indexes are positions in it.
    secondary_ = LoadSorelCategories(sorelPath);
    secondaryRoot_ = Insert(NO_TREE_NODE, TreeNodeKind::SecondaryRoot, SECONDARY_SITE_TEXT, TREE_IMAGE_FOLDER,
                            TREE_IMAGE_FOLDER_OPEN);
    InsertCategoryRows(secondaryRoot_, TreeNodeKind::SecondaryCategory, secondary_);
}

void CategoryTree::SetFavorites(const std::vector<std::string>& names) {
    RemoveChildren(favoritesRoot_);
    for (const std::string& name : names)
        Insert(favoritesRoot_, TreeNodeKind::Favorite, name, TREE_IMAGE_PAGE, TREE_IMAGE_PAGE);
}

void CategoryTree::SetSavedSearches(const std::vector<SavedSearchEntry>& entries) {
    std::vector<TreeNodeId> order;
    for (const SavedSearchEntry& entry : entries) {
        std::string text = entry.name;
        // A saved search named "cams" with 3 new listings shows as "cams (3)"; with no new
        // listings, only the name shows.
        if (entry.newCount > 0)
            text += " (" + std::to_string(entry.newCount) + ")";
        const TreeNodeId held = SavedSearchNode(entry.id);
        const TreeNode* node = Node(held);
        if (node && node->text == text) {
            order.push_back(held);
            continue;
        }
        // A changed text is a new node, so that a pane redraws it.
        const TreeNodeId fresh = Insert(savedSearchRoot_, TreeNodeKind::SavedSearch, text, TREE_IMAGE_LIST,
                                        TREE_IMAGE_LIST, static_cast<std::size_t>(entry.id));
        // The selection follows the entry to its new node.
        if (held != NO_TREE_NODE && selected_ == held)
            selected_ = fresh;
        order.push_back(fresh);
    }
    const std::vector<TreeNodeId> before = nodes_[savedSearchRoot_].children;
    for (TreeNodeId id : before)
        if (std::find(order.begin(), order.end(), id) == order.end())
            Remove(id);
    // Setting the list last puts the children in the order of entries.
    nodes_[savedSearchRoot_].children = order;
}

TreeNodeId CategoryTree::SavedSearchNode(int id) const {
    const TreeNode* root = Node(savedSearchRoot_);
    if (!root)
        return NO_TREE_NODE;
    for (TreeNodeId child : root->children) {
        const TreeNode* node = Node(child);
        // The node's index holds the saved search's id; the first child with that id is returned.
        if (node && node->index == static_cast<std::size_t>(id))
            return child;
    }
    return NO_TREE_NODE;
}

void CategoryTree::AppendHistoryNode(std::string_view title) {
    // Each title is appended last, so RemoveHistoryNode's index counts in insertion order.
    Insert(historyRoot_, TreeNodeKind::HistoryEntry, title, TREE_IMAGE_PAGE, TREE_IMAGE_PAGE);
}

void CategoryTree::RemoveHistoryNode(std::size_t index) {
    const std::vector<TreeNodeId>& entries = nodes_[historyRoot_].children;
    // An index past the end does nothing.
    if (index < entries.size())
        Remove(entries[index]);
}

const TreeNode* CategoryTree::Node(TreeNodeId id) const {
    const auto found = nodes_.find(id);
    return found == nodes_.end() ? nullptr : &found->second;
}

std::size_t CategoryTree::SiblingIndex(TreeNodeId id) const {
    const TreeNode* node = Node(id);
    if (!node)
        return 0;
    const std::vector<TreeNodeId>& siblings = node->parent == NO_TREE_NODE ? roots_ : Node(node->parent)->children;
    return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), id) - siblings.begin());
}

// An id not in the table clears the selection.
void CategoryTree::Select(TreeNodeId id) { selected_ = Node(id) ? id : NO_TREE_NODE; }

// Depth first with a stack of its own rather than the call stack.
void CategoryTree::Walk(const std::function<void(const TreeNode& node, int depth)>& visit) const {
    std::vector<std::pair<TreeNodeId, int>> pending;
    // Roots and children are pushed in reverse so the stack pops them in list order. This gives a
    // pre-order walk with roots at depth 0.
    for (auto root = roots_.rbegin(); root != roots_.rend(); ++root)
        pending.emplace_back(*root, 0);
    while (!pending.empty()) {
        const auto [id, depth] = pending.back();
        pending.pop_back();
        const TreeNode* node = Node(id);
        if (!node)
            continue;
        visit(*node, depth);
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            pending.emplace_back(*child, depth + 1);
    }
}

} // namespace kelo
