/*
 * Connects the saved searches of a SavedSearchWatcher to the window's result list, category tree,
 * status bar and notices. NoteKeywordSearch and NoteTreeListing record in current_ what the list
 * now shows, so that SaveCurrentSearch can store it and run it at once. Open fills the list with a
 * search's last results and records its id in shown_, which OnRowOpened, Delete and Notify read.
 * The watcher's signals rebuild the tree nodes, feed the status bar and call Notify, which
 * refreshes the shown search and pops a notice whose id OnNoticeClicked later opens. Any other
 * reset of the list model clears shown_.
 */
#include "app/SavedSearchCommands.h"

#include "app/CommandIds.h"
#include "app/KeloCommands.h"
#include "base/DesktopText.h"
#include "base/SettingsTable.h"
#include "collections/KeloCategoryView.h"
#include "listing/KeloDataView.h"
#include "listing/KeloSaveSearchDlg.h"
#include "listing/ResultListModel.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QStatusBar>

namespace kelo::desktop {
namespace {

// The titles a notice names before "...".
constexpr int NOTICE_TITLES = 3;

// Keyword breaks out of the switch, so it and any value outside the listed enumerators get the
// last label.
const char* KindText(SavedSearchKind kind) {
    switch (kind) {
    case SavedSearchKind::Category: return "ｶﾃｺﾞﾘ";
    case SavedSearchKind::Sorel: return "SOREL";
    case SavedSearchKind::Keyword: break;
    }
    return "ｷｰﾜｰﾄﾞ";
}

// The dialog's description of a search: the kind's label, a colon, then the target passed through
// FromSjis.
QString Searched(const SavedSearch& search) {
    return QStringLiteral("%1: %2").arg(QString::fromUtf8(KindText(search.kind)), FromSjis(search.target));
}

} // namespace

// The watcher is created with this object as its Qt parent, so it is deleted along with it; the
// store is moved into it.
SavedSearchCommands::SavedSearchCommands(QWidget& owner, KeloCommands& commands, KeloDataView& list,
                                         KeloCategoryView& tree, QStatusBar& statusBar,
                                         std::function<void(const QString&)> popNotice, SavedSearches store)
    : QObject(&owner), owner_(owner), commands_(commands), list_(list), tree_(tree), statusBar_(statusBar),
      popNotice_(std::move(popNotice)),
      watcher_(new SavedSearchWatcher(commands.GetBlacklist(), std::move(store), {}, this)) {
    // Each change to the stored searches rebuilds the tree's nodes with their current new counts.
    connect(watcher_, &SavedSearchWatcher::searchesChanged, this, &SavedSearchCommands::ShowInTree);
    connect(watcher_, &SavedSearchWatcher::status, &statusBar_, [this](const QString& text) {
        statusBar_.showMessage(text);
    });
    connect(watcher_, &SavedSearchWatcher::runFinished, this, &SavedSearchCommands::Notify);
    // Any other listing clears the list first: from then on it shows no saved search.
    connect(list_.Model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Open sets opening_ around its own ClearListing, so that reset is not taken for another
        // listing.
        if (!opening_)
            shown_ = 0;
    });
}

// The nodes are put in the tree before the watcher starts, so runs it begins have nodes to update.
void SavedSearchCommands::Start() {
    ShowInTree();
    watcher_->Start();
}

void SavedSearchCommands::ShowInTree() {
    std::vector<CategoryTree::SavedSearchEntry> entries;
    for (const SavedSearch& search : watcher_->Store().Searches())
        entries.push_back({search.id, search.name, watcher_->NewCount(search.id)});
    commands_.Tree().SetSavedSearches(entries);
    tree_.Refresh();
}

// A keyword search has no name, so SaveCurrentSearch proposes the keyword itself as the name.
void SavedSearchCommands::NoteKeywordSearch(const std::string& keyword) {
    SavedSearch search;
    search.kind = SavedSearchKind::Keyword;
    search.target = keyword;
    current_ = search;
    shown_ = 0;
}

void SavedSearchCommands::NoteTreeListing(TreeNodeId id) {
    const TreeNode* node = commands_.Tree().Node(id);
    if (!node)
        return;
    SavedSearch search;
    // The index is checked against the category table, so a stale node cannot read past its end.
    if (node->kind == TreeNodeKind::PrimaryCategory && node->index < commands_.Categories().size()) {
        search.kind = SavedSearchKind::Category;
        search.target = commands_.Categories()[node->index].Url;
    } else if (node->kind == TreeNodeKind::SecondaryCategory && !node->isFolder &&
               node->index < commands_.Tree().SecondaryCategories().size()) {
        search.kind = SavedSearchKind::Sorel;
        search.target = commands_.Tree().SecondaryCategories()[node->index].Url;
    } else if (node->kind == TreeNodeKind::MyAuctionList) {
        // The member's own lists are no search to save.
        current_.reset();
        shown_ = 0;
        return;
    } else {
        return; // an item or a folder: the list still shows what it showed
    }
    search.name = node->text;
    current_ = search;
    shown_ = 0;
}

// Does nothing unless a listing was noted. The dialog is shown again after each refusal until the
// store accepts or the user cancels. The interval starts at 60 and the name at the search's name,
// or its target when it has none.
void SavedSearchCommands::SaveCurrentSearch() {
    if (!current_)
        return;
    SavedSearch search = *current_;
    QString name = FromSjis(search.name.empty() ? search.target : search.name);
    int interval = 60;
    KeloSaveSearchDlg dialog(&owner_);
    for (;;) {
        if (!dialog.ShowSaveSearch(Searched(search), name, interval))
            return;
        search.name = ToSjis(name);
        search.intervalMinutes = interval;
        std::string refusal;
        if (watcher_->Store().Add(search, refusal))
            break;
        QMessageBox::warning(&owner_, QStringLiteral("Kelo"), FromSjis(refusal));
    }
    // Reload comes first so the watcher knows the new search. Its id is then looked up by the name
    // just stored, because Add does not return one.
    watcher_->Reload();
    // Its first run finds what the list shows, all of it new; the next ones tell what came since.
    if (const SavedSearch* saved = watcher_->Store().FindByName(search.name))
        watcher_->RunNow(saved->id);
}

// For a saved-search node, the node's index is the search's id.
bool SavedSearchCommands::OpenNode(TreeNodeId id) {
    const TreeNode* node = commands_.Tree().Node(id);
    if (!node || node->kind != TreeNodeKind::SavedSearch)
        return false;
    Open(static_cast<int>(node->index));
    return true;
}

// The list is rebuilt from the watcher's last results. Rows with the primary icon and a
// blacklisted title are dropped, and each row's new flag is set from the watcher's seen state. For
// example, 5 results with 2 new and 1 old blacklisted row give 4 rows, 2 of them emphasised, and
// the status bar shows 4 and 2.
void SavedSearchCommands::Open(int id) {
    const SavedSearch* search = watcher_->Store().Find(id);
    if (!search)
        return;
    const Blacklist& blacklist = commands_.GetBlacklist();
    list_.ReplaceColumn3(BidCountHeading());
    opening_ = true;
    list_.ClearListing();
    opening_ = false;
    std::vector<std::string> fresh;
    // The 新 column tells what this search had not seen before, not the site's own mark.
    for (const SeenListing& seen : watcher_->LastResults(id)) {
        ListingRow row = seen.row;
        // Only rows whose icon bits equal ROW_ICON_PRIMARY are checked against the title
        // blacklist.
        if ((row.flags & ROW_ICON_MASK) == ROW_ICON_PRIMARY && blacklist.IsBlackTitle(row.title))
            continue;
        if (seen.state == SeenState::New) {
            row.flags |= ROW_FLAG_NEW;
            fresh.push_back(row.url);
        } else {
            row.flags &= ~ROW_FLAG_NEW;
        }
        list_.AppendRow(row);
    }
    list_.Model()->Emphasise(fresh);
    // A saved search on show is not offered to be saved again, and its node becomes the tree's
    // selection.
    current_.reset();
    shown_ = id;
    commands_.Tree().Select(commands_.Tree().SavedSearchNode(id));
    tree_.Refresh();
    statusBar_.showMessage(QStringLiteral("保存した検索「%1」: %2件 (新着%3件)")
                               .arg(FromSjis(search->name))
                               .arg(list_.RowCount())
                               .arg(fresh.size()));
}

// Acts only while a saved search is shown and the selected row is still emphasised. Each URL is
// therefore unemphasised and reported to the watcher once.
void SavedSearchCommands::OnRowOpened() {
    if (shown_ == 0)
        return;
    std::string url;
    std::string title;
    if (!list_.GetSelectedItem(url, title) || !list_.Model()->Emphasised(url))
        return;
    list_.Model()->Unemphasise(url);
    watcher_->MarkOpened(shown_, url);
}

// Returns 0 (none, as in shown_) when the selected node is not a saved search.
int SavedSearchCommands::SelectedSearch() const {
    const TreeNode* node = commands_.Tree().Node(commands_.Tree().Selected());
    return node && node->kind == TreeNodeKind::SavedSearch ? static_cast<int>(node->index) : 0;
}

// Run and stop are offered exclusively, depending on whether the watcher has the search queued.
void SavedSearchCommands::UpdateNodeMenu(TreeNodeId id) {
    const TreeNode* node = commands_.Tree().Node(id);
    if (!node || node->kind != TreeNodeKind::SavedSearch)
        return;
    const int search = static_cast<int>(node->index);
    const bool busy = watcher_->Queued(search);
    tree_.SetMenuCommandAvailable(ID_SAVED_SEARCH_RUN, !busy);
    tree_.SetMenuCommandAvailable(ID_SAVED_SEARCH_STOP, busy);
    tree_.SetMenuCommandAvailable(ID_SAVED_SEARCH_RENAME, true);
    tree_.SetMenuCommandAvailable(ID_SAVED_SEARCH_CHANGE, true);
    tree_.SetMenuCommandAvailable(ID_SAVED_SEARCH_DELETE, true);
}

// Acts on the tree's selected node, not on the node passed to UpdateNodeMenu.
void SavedSearchCommands::OnNodeMenu(int command) {
    const int id = SelectedSearch();
    if (id == 0)
        return;
    switch (command) {
    case ID_SAVED_SEARCH_RUN: watcher_->RunNow(id); break;
    case ID_SAVED_SEARCH_STOP: watcher_->Stop(id); break;
    case ID_SAVED_SEARCH_RENAME: Rename(id); break;
    case ID_SAVED_SEARCH_CHANGE: Change(id); break;
    case ID_SAVED_SEARCH_DELETE: Delete(id); break;
    default: break;
    }
}

// The interval is kept unchanged. The lambda writes the trimmed answer into name, which
// ChangeUntilTaken reads by reference on every pass.
void SavedSearchCommands::Rename(int id) {
    const SavedSearch* search = watcher_->Store().Find(id);
    if (!search)
        return;
    QString name = FromSjis(search->name);
    int interval = search->intervalMinutes;
    ChangeUntilTaken(id, name, interval, [this, &name] {
        bool ok = false;
        name = QInputDialog::getText(&owner_, QStringLiteral("名前の変更"), QStringLiteral("名前:"), QLineEdit::Normal,
                                     name, &ok)
                   .trimmed();
        return ok;
    });
}

// A copy of the search is taken, so the dialog's description does not depend on the store's
// pointer while the loop changes the store.
void SavedSearchCommands::Change(int id) {
    const SavedSearch* found = watcher_->Store().Find(id);
    if (!found)
        return;
    const SavedSearch search = *found;
    QString name = FromSjis(search.name);
    int interval = search.intervalMinutes;
    KeloSaveSearchDlg dialog(&owner_);
    dialog.setWindowTitle(QStringLiteral("保存した検索の変更"));
    ChangeUntilTaken(id, name, interval,
                     [&] { return dialog.ShowSaveSearch(Searched(search), name, interval); });
}

// name and interval alias the caller's variables, which ask fills, so each pass stores the latest
// answers.
void SavedSearchCommands::ChangeUntilTaken(int id, const QString& name, const int& interval,
                                           const std::function<bool()>& ask) {
    // A refused name or interval is told and asked for again, until the store
    // takes it or the user gives up.
    for (;;) {
        if (!ask())
            return;
        std::string refusal;
        if (watcher_->Store().Change(id, ToSjis(name), interval, refusal))
            break;
        QMessageBox::warning(&owner_, QStringLiteral("Kelo"), FromSjis(refusal));
    }
    watcher_->Reload();
}

// Any run is stopped before removal. A failed Remove is warned of but still reloaded, and the list
// stops counting as this search's.
void SavedSearchCommands::Delete(int id) {
    const SavedSearch* search = watcher_->Store().Find(id);
    if (!search)
        return;
    const QString question = QStringLiteral("保存した検索「%1」を削除しますか？").arg(FromSjis(search->name));
    if (QMessageBox::question(&owner_, QStringLiteral("Kelo"), question) != QMessageBox::Yes)
        return;
    watcher_->Stop(id);
    if (!watcher_->Store().Remove(id))
        QMessageBox::warning(&owner_, QStringLiteral("Kelo"), QStringLiteral("保存した検索のﾌｧｲﾙに書き込めません。"));
    if (shown_ == id)
        shown_ = 0;
    watcher_->Reload();
}

// Reopening the shown search replaces the previous run's marks with this run's. Example: 5 fresh
// titles give the first 3 plus "...", with a count of 5. noticeFor_ records the id for a later
// click.
void SavedSearchCommands::Notify(int id, const QString& name, const QStringList& fresh, bool first) {
    // The marks the list shows were the previous run's.
    if (shown_ == id)
        Open(id);
    // The first run finds what the user saw when saving: nothing to tell.
    if (fresh.isEmpty() || first)
        return;
    if (ReadIntSetting(Profile(), Setting::SavedSearchNotice) == 0)
        return;
    QStringList titles = fresh.mid(0, NOTICE_TITLES);
    if (fresh.size() > NOTICE_TITLES)
        titles.append(QStringLiteral("..."));
    noticeFor_ = id;
    const QString text =
        QStringLiteral("保存した検索「%1」に新着%2件\n%3").arg(name).arg(fresh.size()).arg(titles.join(QLatin1Char('\n')));
    popNotice_(text);
    emit noticeShown(id, text);
}

// noticeFor_ is cleared before opening, so a second click on the same notice returns false.
bool SavedSearchCommands::OnNoticeClicked() {
    if (noticeFor_ == 0)
        return false;
    const int id = noticeFor_;
    noticeFor_ = 0;
    Open(id);
    return true;
}

} // namespace kelo::desktop
