#pragma once
// The saved searches in the window: "この検索を保存..." for what the result
// list shows, their nodes under "保存した検索" with the count of new
// listings, the node menu (run, stop, rename, change, delete), their last
// results in the result list with the new ones first, bold and marked 新,
// and the notices of new listings. The runs themselves are the watcher's.

#include "collections/CategoryTree.h"
#include "listing/SavedSearchWatcher.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QStatusBar;
class QWidget;

namespace kelo {
class KeloCommands;
}

namespace kelo::desktop {

class KeloCategoryView;
class KeloDataView;

class SavedSearchCommands : public QObject {
    Q_OBJECT
public:
    // popNotice shows a text in the notification area.
    SavedSearchCommands(QWidget& owner, KeloCommands& commands, KeloDataView& list, KeloCategoryView& tree,
                        QStatusBar& statusBar, std::function<void(const QString&)> popNotice,
                        SavedSearches store = SavedSearches());

    SavedSearchWatcher& Watcher() { return *watcher_; }
    // The tree shows the searches, and due ones start running.
    void Start();

    // What the result list shows from now on, for "この検索を保存...".
    void NoteKeywordSearch(const std::string& keyword);
    // A double click on a node: a category or Sorel page listing, or
    // anything else the list then shows.
    void NoteTreeListing(TreeNodeId node);
    bool CanSaveCurrent() const { return current_.has_value(); }
    // "この検索を保存...": asks for the name and interval, saves, and runs it.
    void SaveCurrentSearch();

    // Shows the search's last results in the result list. False for a node
    // that is no saved search.
    bool OpenNode(TreeNodeId node);
    void Open(int id);
    // The node menu's commands, about the selected node.
    void OnNodeMenu(int command);
    // Makes the node menu's commands available as they apply to the node.
    void UpdateNodeMenu(TreeNodeId node);
    // The selected row of the result list was opened.
    void OnRowOpened();
    // The notification area's notice was clicked; false when it was not ours.
    bool OnNoticeClicked();
    // Another notice took the notification area's place.
    void ForgetNotice() { noticeFor_ = 0; }

signals:
    // New listings were told in the notification area.
    void noticeShown(int id, const QString& text);

private:
    void ShowInTree();
    void Notify(int id, const QString& name, const QStringList& fresh, bool first);
    int SelectedSearch() const;
    void Rename(int id);
    void Change(int id);
    // Asks with ask (which fills name and interval) until the store takes them.
    void ChangeUntilTaken(int id, const QString& name, const int& interval, const std::function<bool()>& ask);
    void Delete(int id);

    QWidget& owner_;
    KeloCommands& commands_;
    KeloDataView& list_;
    KeloCategoryView& tree_;
    QStatusBar& statusBar_;
    std::function<void(const QString&)> popNotice_;
    SavedSearchWatcher* watcher_;
    std::optional<SavedSearch> current_; // kind and target of what the list shows
    int shown_ = 0;                      // the saved search the list shows, 0 for none
    int noticeFor_ = 0;                  // the search the latest notice told of
    bool opening_ = false;
};

} // namespace kelo::desktop
