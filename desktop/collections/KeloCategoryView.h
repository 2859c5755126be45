#pragma once
// The category tree pane: the core's tree of favourites, history, the
// primary site with its my-auction lists and categories, and the secondary
// site's categories. The pane draws the nodes, keeps the core told of its
// selection, and tells the main window of double clicks and menu commands.

#include "collections/CategoryTree.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QWidget>

class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelo::desktop {

class KeloCategoryView : public QWidget {
    Q_OBJECT
public:
    // The commands of the node menu.
    static constexpr int ID_ADD_FAVORITE = 103;
    static constexpr int ID_SHOW = 104;
    static constexpr int ID_DELETE_FAVORITE = 121;
    static constexpr int ID_SCHEDULE_BID = 131;
    static constexpr int ID_ADD_TO_BATTLE = 132;
    static constexpr int ID_SAVED_SEARCH_RUN = 32862;
    static constexpr int ID_SAVED_SEARCH_STOP = 32863;
    static constexpr int ID_SAVED_SEARCH_RENAME = 32864;
    static constexpr int ID_SAVED_SEARCH_CHANGE = 32865;
    static constexpr int ID_SAVED_SEARCH_DELETE = 32866;

    explicit KeloCategoryView(QWidget* parent = nullptr);

    // Shows this tree from now on (it must outlive the pane or be detached by
    // attaching another) and draws it at once.
    void Attach(CategoryTree& tree);
    // Brings the view in line with the tree after a command that may have
    // changed it. Nodes that are still there keep their place, their open or
    // closed state and their selection; only what changed is redrawn.
    void Refresh();
    // The widget that takes the keyboard focus for the pane.
    QTreeView* TreeControl() const;
    // Whether a command of the node menu has an operation; those without one
    // show unavailable. Deleting a favourite has one from the start.
    void SetMenuCommandAvailable(int command, bool available);
    // The row showing a node, or nullptr.
    QTreeWidgetItem* ItemOf(TreeNodeId node) const { return items_.value(node, nullptr); }
    static TreeNodeId NodeOf(const QTreeWidgetItem* item);

signals:
    // A double click on a node; the node is selected by then.
    void nodeActivated(kelo::TreeNodeId node);
    // A command chosen from the node menu.
    void menuCommand(int command);
    // The node menu is about to be built for this (selected) node: the time
    // to make its commands available or not.
    void nodeMenuAboutToShow(kelo::TreeNodeId node);

private:
    void SyncChildren(QTreeWidgetItem* parent, const std::vector<TreeNodeId>& children);
    QTreeWidgetItem* MakeItem(const TreeNode& node, TreeNodeId id);
    void Forget(QTreeWidgetItem* item);
    void ShowSelection();
    void OnSelectionChanged();
    void OnTreeRClick(const QPoint& position);
    const QIcon& NodeIcon(int image, int selectedImage);

    QTreeWidget* view_;
    CategoryTree* tree_ = nullptr;
    QHash<TreeNodeId, QTreeWidgetItem*> items_;
    QHash<int, QIcon> icons_;
    QList<int> available_{ID_DELETE_FAVORITE};
    bool syncing_ = false;
};

} // namespace kelo::desktop
