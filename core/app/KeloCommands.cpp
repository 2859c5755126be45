/*
 * Joins the front end's ports to the listing loaders, the item commands and the collections this
 * class owns. Every listing goes through RunListing, which keeps the last one that loaded so that
 * a refresh can run it again. Primary listings may pause in portions, tracked in portion_.
 * Commands that may need a member call TakeSignInRequired before the reader, ignoring its result,
 * and then SignInWhenAsked, which offers sign-in and allows one more try. Category updates run
 * through CategoryListUpdate, after which "category.lst" is read again into categories_ and the
 * tree.
 */
#include "app/KeloCommands.h"

#include "app/CategoryListUpdate.h"
#include "app/CategoryUpdateSchedule.h"
#include "base/MessageBox.h"
#include "base/NetworkOperation.h"
#include "base/SettingsTable.h"
#include "item/BidDialog.h"
#include "item/Browser.h"
#include "item/ButtonBar.h"
#include "item/ItemCommands.h"
#include "item/ItemOpening.h"
#include "item/ItemSummary.h"
#include "listing/FavoritesListing.h"
#include "item/SellerPage.h"
#include "listing/ListingLoader.h"
#include "listing/MyAuctionLoader.h"
#include "listing/ResultList.h"
#include "listing/SecondaryListLoader.h"
#include "net/JString.h"
#include "net/SiteClock.h"
#include "net/SignInPage.h"
#include "net/SiteRequests.h"

#include <algorithm>
#include <vector>

namespace kelo {
namespace {

// Shown by SignInWhenAsked when no front end has set a sign-in offer.
constexpr const char* MESSAGE_SIGN_IN_FIRST =
    "このﾍﾟｰｼﾞを見るにはVanto!へのｻｲﾝｲﾝが必要です。ｻｲﾝｲﾝしてから、もう一度やり直して下さい。";
// A scheduled update that failed is not tried again sooner than this, so
// that a site out of reach does not bring its message back every check.
constexpr std::time_t SCHEDULED_RETRY_SECONDS = 60 * 60;

} // namespace

// favorites_ reports back through ShowFavorites, which this class overrides; history_ keeps its
// entries in the tree's nodes.
KeloCommands::KeloCommands(const KeloPorts& ports)
    : ports_(ports), categories_(LoadCategoryList("category.lst")), favorites_(this) {
    blacklist_.Load("black.lst");
    blacklist_.SetEnabled(ReadIntSetting(Profile(), Setting::BlackTitleSwitch) != 0);
    history_.SetNodes(&tree_);
}

void KeloCommands::OnInitialUpdate() {
    favorites_.RefreshFavorites();
    tree_.BuildCategoryTree(categories_);
    history_.LoadHistory();
}

void KeloCommands::ShowFavorites(const std::vector<std::string>& names) { tree_.SetFavorites(names); }

// "全て" and the primary target both run the primary keyword search. The secondary target returns 1
// as soon as any category matched, whether or not its listing loaded.
int KeloCommands::OnSearchTarget(int commandId, std::string_view keyword) {
    switch (commandId) {
    case SEARCH_TARGET_ALL:
    case SEARCH_TARGET_PRIMARY:
        return LoadPrimaryListing(KeywordSearchUrl(EncodeKeyword(keyword)), LISTING_SEARCH);
    case SEARCH_TARGET_SECONDARY:
        return SearchSecondaryCategories(keyword) > 0 ? 1 : 0;
    default:
        return 0;
    }
}

// Rows are scanned in tree order. matchingFolderLevel holds the level of a matching folder and is
// reset at the first row at that level or above, where the folder's subtree ends. Example: folder
// "Cars" at level 0 matches "Car", so its leaf "Parts" at level 1 is taken, and "Boats" at level 0
// resets the level. A matching folder inside one already matching leaves the outer level in force.
int KeloCommands::SearchSecondaryCategories(std::string_view keyword) {
    if (keyword.empty())
        return 0;
    // A category matches by its own name or by a folder above it that matches.
    std::vector<std::string> paths;
    int matchingFolderLevel = -1;
    for (const CategoryEntry& row : tree_.SecondaryCategories()) {
        if (matchingFolderLevel >= 0 && row.Level <= matchingFolderLevel)
            matchingFolderLevel = -1;
        const bool named = FindMarker(row.Name, keyword, 0) >= 0;
        if (named && row.IsFolder && matchingFolderLevel < 0)
            matchingFolderLevel = row.Level;
        if (!row.IsFolder && (named || matchingFolderLevel >= 0))
            paths.push_back(row.Url);
    }
    if (paths.empty())
        return 0;
    // The paths are copied into the listing, so a refresh runs the same set. Each later path is
    // appended at the list's current row count. The first load that does not return 1 stops the
    // run; if an earlier path loaded, the result is still 1 and the partial list becomes the shown
    // listing.
    RunListing([this, paths] {
        int loaded = 0;
        for (const std::string& path : paths) {
            // The first category replaces the list, the others join it.
            if (kelo::LoadSecondaryList(Listing(), path, loaded == 0 ? 0 : ports_.list.RowCount()) != 1)
                break;
            loaded = 1;
        }
        return loaded;
    });
    // The count of matched categories, not the loader's result.
    return static_cast<int>(paths.size());
}

// Only a listing that loaded replaces shownListing_, so a failed or cancelled one keeps the
// refresh target as it was.
int KeloCommands::RunListing(std::function<int()> listing) {
    const int loaded = listing();
    if (loaded == 1)
        shownListing_ = std::move(listing);
    return loaded;
}

// 0 means no portions, either because the front end did not allow them or because SplitLoading is
// off. Otherwise SplitPages is used, raised to at least 1.
int KeloCommands::PagesPerPortion() const {
    if (!portionsAllowed_ || ReadIntSetting(Profile(), Setting::SplitLoading) == 0)
        return 0;
    return std::max(1, ReadIntSetting(Profile(), Setting::SplitPages));
}

int KeloCommands::LoadPrimaryListing(std::string url, ListingMode mode) {
    return RunListing([this, url, mode] {
        return LoadListingPages(Listing(), blacklist_, url, mode, PagesPerPortion(), portion_);
    });
}

// The list is cleared before the rerun, so the listing starts from row 0 as it did the first time.
int KeloCommands::OnRefreshListing() {
    if (!shownListing_ || RefusedWhileBusy())
        return 0;
    ports_.list.ClearListing();
    return RunListing(shownListing_);
}

int KeloCommands::PendingPortionPages() const {
    return portion_.pending ? std::max(1, ReadIntSetting(Profile(), Setting::SplitPages)) : 0;
}

int KeloCommands::OnNextPortion() {
    return ContinueListingPages(Listing(), blacklist_, PagesPerPortion(), portion_);
}

int KeloCommands::LoadCategoryListing(std::string_view url) {
    return LoadPrimaryListing(std::string(url), LISTING_CATEGORY);
}

// The sign-in retry happens once. A loaded list clears portion_.pending, so no next portion is
// offered for a listing that does not come in portions.
int KeloCommands::LoadMyAuctionList(int list) {
    const auto load = [this, list] { return kelo::LoadMyAuctionList(Listing(), list); };
    TakeSignInRequired();
    int loaded = RunListing(load);
    // Nobody signed in: the list again once the member is.
    if (loaded != 1 && SignInWhenAsked())
        loaded = RunListing(load);
    if (loaded == 1)
        portion_.pending = false;
    return loaded;
}

int KeloCommands::LoadSecondaryList(std::string_view path) {
    const int loaded = RunListing([this, path = std::string(path)] { return kelo::LoadSecondaryList(Listing(), path, 0); });
    if (loaded == 1)
        portion_.pending = false;
    return loaded;
}

// Acts only when the reader asked for sign-in. Without an offer the user gets the message, and the
// result is false.
bool KeloCommands::SignInWhenAsked() {
    if (!TakeSignInRequired())
        return false;
    if (!signInOffer_) {
        ShowMessageBox(MESSAGE_SIGN_IN_FIRST, MessageIcon::Exclamation, MessageButtons::Ok);
        return false;
    }
    return signInOffer_();
}

bool KeloCommands::RefusedWhileBusy() {
    if (!NetworkOperation::UserBusy())
        return false;
    const NetworkOperation refused; // tells the user why nothing opens
    return true;
}

bool KeloCommands::ShowAsCurrentItem(std::string_view url, std::string_view title) {
    return OpenItemPage(url, title, ports_.buttonBar, ports_.browser);
}

bool KeloCommands::OpenItem(std::string_view url, std::string_view title) {
    // In the middle of a listing or a bid the item is not opened at all,
    // rather than recorded without its page.
    if (RefusedWhileBusy())
        return false;
    const bool shown = ShowAsCurrentItem(url, title);
    // An item whose page could not be read stays in the history, from where
    // it can be tried again.
    history_.AddHistory(url, title);
    history_.SaveHistory();
    return shown;
}

void KeloCommands::OnListDblClick() {
    std::string url;
    std::string title;
    if (ports_.list.GetSelectedItem(url, title))
        OpenItem(url, title);
}

void KeloCommands::OnListAddFavorite(AddFavoriteDialog& dialog) {
    std::string url;
    std::string title;
    if (ports_.list.GetSelectedItem(url, title))
        favorites_.AddToFavorites(url, title, dialog);
}

void KeloCommands::OnListBid(BidDialog& bidDialog, BidPlaceDialog& placeDialog) {
    OnBid(FocusedPane::ResultList, bidDialog, placeDialog);
}

// Browser and ButtonBar both give the button bar's current item and return true even when it is
// empty; the callers test url.empty().
bool KeloCommands::FindCurrentItem(FocusedPane focus, std::string& url, std::string& title) {
    switch (focus) {
    case FocusedPane::CategoryTree:
        return GetSelectedItemUrl(url, title);
    case FocusedPane::ResultList:
        return ports_.list.GetSelectedItem(url, title);
    case FocusedPane::Browser:
    case FocusedPane::ButtonBar:
        url = ports_.buttonBar.CurrentItemUrl();
        title = ports_.buttonBar.Title();
        return true;
    case FocusedPane::None:
        break;
    }
    return false;
}

// If the reader asked for a member and sign-in succeeds, the bid dialog is shown once more.
void KeloCommands::OnBid(FocusedPane focus, BidDialog& bidDialog, BidPlaceDialog& placeDialog) {
    std::string url;
    std::string title;
    if (!FindCurrentItem(focus, url, title) || url.empty())
        return;
    TakeSignInRequired();
    kelo::OnBid(url, title, bidDialog, placeDialog);
    // The site wanted a member: signed in, the bid dialog comes again.
    if (SignInWhenAsked())
        kelo::OnBid(url, title, bidDialog, placeDialog);
}

// When kelo::OnQuestion fails but leaves the question text filled, the text is sent with
// AskQuestion after sign-in, without showing the dialog again.
void KeloCommands::OnQuestion(FocusedPane focus, QuestionDialog& dialog) {
    std::string url;
    std::string title;
    if (!FindCurrentItem(focus, url, title) || url.empty())
        return;
    TakeSignInRequired();
    std::string question;
    if (!kelo::OnQuestion(url, title, dialog, ports_.buttonBar, ports_.browser, question) && !question.empty() &&
        SignInWhenAsked())
        AskQuestion(url, question, ports_.buttonBar, ports_.browser);
}

// The tree and list panes act exactly as a double click does, so category and folder nodes also
// load their listings.
void KeloCommands::OnShowItem(FocusedPane focus) {
    switch (focus) {
    case FocusedPane::CategoryTree:
        OnTreeDblClk(tree_.Selected());
        return;
    case FocusedPane::ResultList:
        OnListDblClick();
        return;
    default:
        break;
    }
    std::string url;
    std::string title;
    if (FindCurrentItem(focus, url, title) && !url.empty())
        OpenItem(url, title);
}

void KeloCommands::OnSellerDetails(FocusedPane focus) {
    std::string url;
    std::string title;
    if (!FindCurrentItem(focus, url, title) || url.empty())
        return;
    // An empty seller address shows nothing.
    const std::string seller = SellerPageUrl(url);
    if (!seller.empty())
        ports_.browser.ShowInBrowser(seller);
}

void KeloCommands::OnAddFavorite(FocusedPane focus, AddFavoriteDialog& dialog) {
    std::string url;
    std::string title;
    if (FindCurrentItem(focus, url, title) && !url.empty())
        favorites_.AddToFavorites(url, title, dialog);
}

// A favourite's URL is cut to 199 bytes. A history URL is found by the node's position among its
// siblings. Any other kind of node gives false.
bool KeloCommands::GetSelectedItemUrl(std::string& url, std::string& name) {
    const TreeNode* node = tree_.Node(tree_.Selected());
    if (!node)
        return false;
    if (node->kind == TreeNodeKind::Favorite) {
        name = node->text;
        url = favorites_.ReadFavoriteUrl(node->text).substr(0, 199);
        return true;
    }
    if (node->kind == TreeNodeKind::HistoryEntry) {
        name = node->text;
        url = history_.FindHistoryUrl(tree_.SiblingIndex(tree_.Selected()));
        return true;
    }
    return false;
}

void KeloCommands::OnTreeDblClk(TreeNodeId id) {
    const TreeNode* found = tree_.Node(id);
    if (!found)
        return;
    // A copy: a listing pumps messages, and a nested command may rebuild the tree.
    const TreeNode node = *found;
    tree_.Select(id);
    switch (node.kind) {
    case TreeNodeKind::FavoritesRoot:
        // The pane still opens or closes the node.
        ShowFavoritesListing();
        break;
    case TreeNodeKind::MyAuctionList:
        LoadMyAuctionList(static_cast<int>(node.index));
        break;
    case TreeNodeKind::Favorite:
        favorites_.OpenFavoriteFromTree(node.text, ports_.buttonBar, ports_.browser);
        break;
    case TreeNodeKind::HistoryEntry: {
        const std::string url = history_.FindHistoryUrl(tree_.SiblingIndex(id));
        if (!url.empty())
            ShowAsCurrentItem(url, node.text);
        break;
    }
    case TreeNodeKind::PrimaryCategory:
        // Folders load their own listing too; the pane still expands them.
        if (node.index < categories_.size())
            LoadCategoryListing(std::string(categories_[node.index].Url));
        break;
    case TreeNodeKind::SecondaryCategory:
        // Secondary folders load nothing; only list nodes have a listing.
        if (!node.isFolder && node.index < tree_.SecondaryCategories().size())
            LoadSecondaryList(std::string(tree_.SecondaryCategories()[node.index].Url));
        break;
    default:
        break;
    }
}

void KeloCommands::ShowFavoritesListing() {
    FavoriteValuesStore store;
    store.Load();
    kelo::ShowFavoritesListing(ports_.list, CollectFavoriteRecords(favorites_, store), SiteNowMs());
}

void KeloCommands::OnDeleteFavorite() {
    // Only a favourite node offers the command; any other selection must not
    // delete a favourite that happens to share its text.
    const TreeNode* node = tree_.Node(tree_.Selected());
    if (node && node->kind == TreeNodeKind::Favorite)
        favorites_.DeleteFavorite(std::string(node->text));
}

// A title joins the blacklist only for an item with a URL.
bool KeloCommands::OnIgnoreTitle(FocusedPane focus) {
    std::string url;
    std::string title;
    if (!FindCurrentItem(focus, url, title) || url.empty())
        return false;
    return blacklist_.AddTitle(title);
}

// The list is read back from the file, so the tree shows what the file holds after ListText
// dropped any rows.
void KeloCommands::RebuildCategoryTree() {
    categories_ = LoadCategoryList("category.lst");
    tree_.BuildCategoryTree(categories_);
}

// The update time is recorded only when both files were written.
bool KeloCommands::UpdateCategoryLists() {
    CategoryListUpdate update(ports_.progress, ports_.pump);
    if (!update.UpdateAll())
        return false;
    RecordCategoryUpdate(Profile(), std::time(nullptr));
    RebuildCategoryTree();
    return true;
}

// The tree is rebuilt even after a failure, because the primary file may already have been
// replaced before the secondary site failed. The watch list loads either way.
void KeloCommands::OnCategoryUpdate() {
    if (!UpdateCategoryLists())
        RebuildCategoryTree();
    LoadMyAuctionList(MY_AUCTION_WATCH_RUNNING);
}

bool KeloCommands::RunScheduledCategoryUpdate(std::time_t now) {
    // Whatever else runs goes first; the next check finds the update still due.
    if (!CategoryUpdateDue(Profile(), now) || NetworkOperation::Busy())
        return false;
    // The now >= test keeps a clock set back from blocking retries. Example: after a failure at
    // 10:00, a check at 10:30 is skipped and one at 11:00 tries again.
    if (lastScheduledFailure_ != 0 && now - lastScheduledFailure_ < SCHEDULED_RETRY_SECONDS &&
        now >= lastScheduledFailure_)
        return false;
    if (UpdateCategoryLists())
        return true;
    lastScheduledFailure_ = now;
    return false;
}

// The node's index is used as the row in its site's list file, which UpdateBelow reads itself.
bool KeloCommands::OnUpdateBelow() {
    const TreeNode* node = tree_.Node(tree_.Selected());
    if (!node || (node->kind != TreeNodeKind::PrimaryCategory && node->kind != TreeNodeKind::SecondaryCategory))
        return false;
    const CategorySite site =
        node->kind == TreeNodeKind::PrimaryCategory ? CategorySite::Primary : CategorySite::Secondary;
    CategoryListUpdate update(ports_.progress, ports_.pump);
    if (!update.UpdateBelow(site, node->index))
        return false;
    RebuildCategoryTree();
    return true;
}

} // namespace kelo
