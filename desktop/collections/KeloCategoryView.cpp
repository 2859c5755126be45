/*
 * Shows a CategoryTree in a QTreeWidget and keeps the widget in step with it. items_ indexes the
 * widget's items by node id. Refresh walks the tree level by level, and SyncChildren reconciles
 * each parent's rows with the node's children, reusing the items it already has. syncing_ keeps
 * selection changes made during a refresh from going back to the tree, while the user's selections
 * go to tree_->Select. The context menu offers commands by node kind, and only those marked by
 * SetMenuCommandAvailable are enabled; a chosen one goes out through menuCommand.
 */
#include "collections/KeloCategoryView.h"

#include "base/Artwork.h"
#include "base/DesktopText.h"

#include <QHeaderView>
#include <QMenu>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace kelo::desktop {
namespace {

// The node id is stored in the first column under this role.
constexpr int NODE_ROLE = Qt::UserRole;
// Command 0 is never enabled, so an entry that carries it always shows greyed.
constexpr int UNHANDLED_COMMAND = 0;

// Indexed by a node's image number; MEANINGS follows the same order.
const char* const IMAGE_NAMES[] = {
    "tree-folder", "tree-folder-open", "tree-page",    "tree-list",
    "tree-favorites", "tree-my-auction", "tree-history", "tree-network",
};

QString ImageName(int image) {
    // An out-of-range image gives an empty name, which ArtworkExists rejects.
    if (image < 0 || image >= static_cast<int>(std::size(IMAGE_NAMES)))
        return {};
    return QString::fromLatin1(IMAGE_NAMES[image]);
}

// What a node's picture says, for those who cannot see it.
QString ImageMeaning(int image) {
    static const char* const MEANINGS[] = {
        "フォルダ", "フォルダ", "ページ", "一覧", "お気に入り", "マイオークション", "履歴", "サイト",
    };
    static_assert(std::size(MEANINGS) == std::size(IMAGE_NAMES));
    if (image < 0 || image >= static_cast<int>(std::size(MEANINGS)))
        return {};
    return QString::fromUtf8(MEANINGS[image]);
}

} // namespace

KeloCategoryView::KeloCategoryView(QWidget* parent) : QWidget(parent), view_(new QTreeWidget(this)) {
    setObjectName(QStringLiteral("categoryPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // Focus given to the pane passes to the tree.
    setFocusProxy(view_);

    view_->setObjectName(QStringLiteral("categoryTree"));
    view_->setFrameShape(QFrame::NoFrame);
    view_->setColumnCount(1);
    view_->header()->hide();
    view_->setRootIsDecorated(true);
    view_->setUniformRowHeights(true);
    view_->setExpandsOnDoubleClick(true);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Node texts belong to the tree and are not edited here.
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setIconSize(QSize(16, 16));
    // Right clicks reach OnTreeRClick with a position in viewport coordinates.
    view_->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(view_, &QTreeWidget::itemSelectionChanged, this, &KeloCategoryView::OnSelectionChanged);
    connect(view_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const TreeNodeId node = NodeOf(item);
        // A double click on a row without a node emits nothing.
        if (node != NO_TREE_NODE)
            emit nodeActivated(node);
    });
    connect(view_, &QWidget::customContextMenuRequested, this, &KeloCategoryView::OnTreeRClick);
}

QTreeView* KeloCategoryView::TreeControl() const { return view_; }

TreeNodeId KeloCategoryView::NodeOf(const QTreeWidgetItem* item) {
    // A null item gives NO_TREE_NODE.
    return item ? item->data(0, NODE_ROLE).value<TreeNodeId>() : NO_TREE_NODE;
}

void KeloCategoryView::Attach(CategoryTree& tree) {
    // A different tree drops every row and index entry, with the view's signals blocked so the
    // clear sends no selection change; the same tree only refreshes.
    if (tree_ != &tree) {
        const QSignalBlocker quiet(view_);
        view_->clear();
        items_.clear();
        tree_ = &tree;
    }
    Refresh();
}

void KeloCategoryView::SetMenuCommandAvailable(int command, bool available) {
    // Removing first keeps each command in the list at most once.
    available_.removeAll(command);
    if (available)
        available_.append(command);
}

// Two pictures per node, as the tree gives them: the normal one and the one
// for a selected node. A folder also opens when its branch is opened. Both
// are drawn from the artwork at whatever size and pixel ratio the tree asks.
const QIcon& KeloCategoryView::NodeIcon(int image, int selectedImage) {
    // Both image numbers are packed into one key: image 0 with selected 1 gives 1, and image 2
    // with selected 2 gives 34.
    const int key = image * 16 + selectedImage;
    auto found = icons_.find(key);
    if (found != icons_.end())
        return *found;
    // Each distinct pair is built once for this view and then shared by its rows.
    return *icons_.insert(key, ArtworkStateIcon(ImageName(image), ImageName(selectedImage)));
}

QTreeWidgetItem* KeloCategoryView::MakeItem(const TreeNode& node, TreeNodeId id) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, FromSjis(node.text));
    item->setIcon(0, NodeIcon(node.image, node.selectedImage));
    item->setData(0, Qt::AccessibleDescriptionRole, ImageMeaning(node.image));
    item->setData(0, NODE_ROLE, QVariant::fromValue<TreeNodeId>(id));
    // The item is indexed when it is created, before it is put into the widget.
    items_.insert(id, item);
    return item;
}

// Drops an item's nodes, its own and those under it, from the index.
void KeloCategoryView::Forget(QTreeWidgetItem* item) {
    // An explicit stack, so a deep subtree needs no recursion.
    std::vector<QTreeWidgetItem*> pending{item};
    while (!pending.empty()) {
        QTreeWidgetItem* next = pending.back();
        pending.pop_back();
        items_.remove(NodeOf(next));
        for (int child = 0; child < next->childCount(); ++child)
            pending.push_back(next->child(child));
    }
}

// Makes parent's rows show children in order: gone nodes leave, new ones come
// in, the rest stay as they are (open or closed, selected or not). New rows
// standing together go in at once, and a parent whose rows are all gone
// loses them at once: the tree view lays out its rows again after each
// change, which for a long open tree costs more than the rows themselves.
void KeloCategoryView::SyncChildren(QTreeWidgetItem* parent, const std::vector<TreeNodeId>& children) {
    const auto count = [&] { return parent ? parent->childCount() : view_->topLevelItemCount(); };
    const auto childAt = [&](int at) { return parent ? parent->child(at) : view_->topLevelItem(at); };

    const int shown = count();
    // Same count and same ids in the same order: nothing changes, and the set is never built.
    if (shown == static_cast<int>(children.size())) {
        int same = 0;
        while (same < shown && NodeOf(childAt(same)) == children[static_cast<std::size_t>(same)])
            ++same;
        if (same == shown)
            return;
    }

    QSet<TreeNodeId> wanted;
    wanted.reserve(static_cast<qsizetype>(children.size()));
    for (TreeNodeId child : children)
        wanted.insert(child);
    std::vector<int> gone;
    for (int at = 0; at < shown; ++at)
        if (!wanted.contains(NodeOf(childAt(at))))
            gone.push_back(at);
    // A child level whose rows all go loses them in one takeChildren; the top level always goes
    // row by row.
    if (parent && static_cast<int>(gone.size()) == shown) {
        for (QTreeWidgetItem* item : parent->takeChildren()) {
            Forget(item);
            delete item;
        }
    } else {
        // Taken from the back, so the indices still waiting do not shift.
        for (auto at = gone.rbegin(); at != gone.rend(); ++at) {
            QTreeWidgetItem* item = parent ? parent->takeChild(*at) : view_->takeTopLevelItem(*at);
            Forget(item);
            delete item;
        }
    }

    // run gathers consecutive new items and runAt is where the first of them goes; flush inserts
    // them in one call.
    QList<QTreeWidgetItem*> run;
    int runAt = 0;
    const auto flush = [&] {
        if (run.isEmpty())
            return;
        if (parent)
            parent->insertChildren(runAt, run);
        else
            view_->insertTopLevelItems(runAt, run);
        run.clear();
    };
    int at = 0;
    for (TreeNodeId id : children) {
        // An item already indexed is kept, wherever it currently stands in the widget.
        QTreeWidgetItem* item = items_.value(id, nullptr);
        if (!item) {
            const TreeNode* node = tree_->Node(id);
            // A child id with no node in the tree is skipped and takes no row.
            if (!node)
                continue;
            if (run.isEmpty())
                runAt = at;
            run.append(MakeItem(*node, id));
            // at counts the rows placed so far, new ones included, so it is the row that the next
            // child should take.
            ++at;
            continue;
        }
        // Pending new rows go in first, so that at matches the widget before the existing item is
        // checked.
        flush();
        if (childAt(at) != item) {
            // A node the tree has moved: take it out wherever it stands.
            if (QTreeWidgetItem* holder = item->parent())
                holder->takeChild(holder->indexOfChild(item));
            else
                view_->takeTopLevelItem(view_->indexOfTopLevelItem(item));
            if (parent)
                parent->insertChild(std::min(at, count()), item);
            else
                view_->insertTopLevelItem(std::min(at, count()), item);
        }
        ++at;
    }
    flush();
}

void KeloCategoryView::Refresh() {
    // Set for the whole refresh, since row removals and setCurrentItem change the widget's
    // selection and OnSelectionChanged must not pass that back to the tree.
    syncing_ = true;
    if (!tree_) {
        view_->clear();
        items_.clear();
        syncing_ = false;
        return;
    }
    // Level by level rather than by recursion: a deep category file costs no stack.
    std::vector<std::pair<QTreeWidgetItem*, const std::vector<TreeNodeId>*>> pending{{nullptr, &tree_->Roots()}};
    while (!pending.empty()) {
        // Each entry pairs a parent item, null for the top level, with the node's children in the
        // tree.
        const auto [parent, children] = pending.back();
        pending.pop_back();
        SyncChildren(parent, *children);
        for (TreeNodeId child : *children) {
            const TreeNode* node = tree_->Node(child);
            QTreeWidgetItem* item = items_.value(child, nullptr);
            // Only children that got a row are descended into.
            if (node && item)
                pending.emplace_back(item, &node->children);
        }
    }
    ShowSelection();
    syncing_ = false;
}

void KeloCategoryView::ShowSelection() {
    // The tree's selection is shown; a selected node without a row clears the widget's selection.
    QTreeWidgetItem* selected = items_.value(tree_->Selected(), nullptr);
    if (selected) {
        // The current item is set only when it differs, so an unchanged selection changes nothing
        // in the widget.
        if (view_->currentItem() != selected || !selected->isSelected())
            view_->setCurrentItem(selected);
        return;
    }
    view_->clearSelection();
    view_->setCurrentItem(nullptr);
}

void KeloCategoryView::OnSelectionChanged() {
    // Ignored during Refresh and while no tree is attached.
    if (syncing_ || !tree_)
        return;
    const QList<QTreeWidgetItem*> selected = view_->selectedItems();
    // With single selection, the first selected item is the only one.
    tree_->Select(selected.isEmpty() ? NO_TREE_NODE : NodeOf(selected.front()));
}

void KeloCategoryView::OnTreeRClick(const QPoint& position) {
    QTreeWidgetItem* item = view_->itemAt(position);
    if (!item || !tree_)
        return;
    // The menu is about the node under the pointer, whatever was selected before.
    view_->setCurrentItem(item);
    // A row whose node is gone gets no menu.
    const TreeNode* node = tree_->Node(NodeOf(item));
    if (!node)
        return;
    // Availability is read only after this signal, while the menu is built, so a
    // SetMenuCommandAvailable call made in response can still count.
    emit nodeMenuAboutToShow(NodeOf(item));

    QMenu menu(this);
    menu.setObjectName(QStringLiteral("categoryTreeMenu"));
    const auto add = [&](int id, const QString& text) {
        QAction* action = menu.addAction(text);
        action->setData(id);
        action->setEnabled(id != UNHANDLED_COMMAND && available_.contains(id));
    };
    // Saved searches get a menu of their own, without the item commands.
    if (node->kind == TreeNodeKind::SavedSearch) {
        add(ID_SAVED_SEARCH_RUN, QStringLiteral("今すぐ実行"));
        add(ID_SAVED_SEARCH_STOP, QStringLiteral("実行を中止"));
        menu.addSeparator();
        add(ID_SAVED_SEARCH_RENAME, QStringLiteral("名前の変更..."));
        add(ID_SAVED_SEARCH_CHANGE, QStringLiteral("実行間隔の変更..."));
        add(ID_SAVED_SEARCH_DELETE, QStringLiteral("削除"));
        // exec blocks until the menu closes and gives null when it is dismissed.
        QAction* chosen = menu.exec(view_->viewport()->mapToGlobal(position));
        if (chosen && chosen->isEnabled())
            emit menuCommand(chosen->data().toInt());
        return;
    }
    if (node->kind == TreeNodeKind::Favorite)
        add(ID_DELETE_FAVORITE, QStringLiteral("削除"));
    else
        add(ID_ADD_FAVORITE, QStringLiteral("お気に入りに追加"));
    add(ID_SHOW, QStringLiteral("表示"));
    // Only these nodes stand for one item.
    if (node->kind == TreeNodeKind::Favorite || node->kind == TreeNodeKind::HistoryEntry) {
        add(ID_SCHEDULE_BID, QStringLiteral("予約入札..."));
        add(ID_ADD_TO_BATTLE, QStringLiteral("ﾊﾞﾄﾙﾓｰﾄﾞに追加"));
    }
    menu.addSeparator();
    // Always shown greyed, because UNHANDLED_COMMAND is never enabled.
    add(UNHANDLED_COMMAND, QStringLiteral("ｱｲﾃﾑ以降を更新"));

    QAction* chosen = menu.exec(view_->viewport()->mapToGlobal(position));
    // Only an enabled choice emits menuCommand, with the action's command id.
    if (chosen && chosen->isEnabled())
        emit menuCommand(chosen->data().toInt());
}

} // namespace kelo::desktop
