#pragma once
// The main window's operations, free of any window: what the result list,
// the category tree and the item commands do, over the ports a front end
// provides. It owns what lives for the whole run: the primary category list,
// the blacklist, the history and the tree's content.

#include "collections/CategoryTree.h"
#include "app/FocusedPane.h"
#include "collections/Blacklist.h"
#include "collections/CategoryLists.h"
#include "collections/Favorites.h"
#include "collections/History.h"
#include "listing/ListingPortion.h"
#include "listing/ListingPorts.h"

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace kelo {

class AddFavoriteDialog;
class BidDialog;
class BidPlaceDialog;
class Browser;
class ButtonBar;
class QuestionDialog;

// The search-target menu's commands.
inline constexpr int SEARCH_TARGET_FIRST = 32811;
inline constexpr int SEARCH_TARGET_ALL = 32812; // "全て": the keyword search
inline constexpr int SEARCH_TARGET_PRIMARY = 32814;
inline constexpr int SEARCH_TARGET_SECONDARY = 32815;
inline constexpr int SEARCH_TARGET_THIRD = 32816;
inline constexpr int SEARCH_TARGET_LAST = 32816;

// The panes the operations show their results in. Dialogs are not among
// them: each lives for one command and is handed to that command.
struct KeloPorts {
    ResultList& list;
    ProgressDialog& progress;
    MessagePump& pump;
    Browser& browser;
    ButtonBar& buttonBar;
};

class KeloCommands : private FavoritesView {
public:
    // Reads "category.lst" and "black.lst" from the working folder.
    explicit KeloCommands(const KeloPorts& ports);
    KeloCommands(const KeloCommands&) = delete;
    KeloCommands& operator=(const KeloCommands&) = delete;

    // Fills the tree once, as the tree pane does when it is first shown: the
    // favourites, both site sub-trees and the history read from its file.
    void OnInitialUpdate();

    // The search-target menu: "全て" and "Vanto!ｵｰｸｼｮﾝ" search the keyword on
    // the primary site, "SOREL" lists the secondary categories whose names
    // hold it (SearchSecondaryCategories); the third site has none to search.
    // Returns the loader's result, or 0 when nothing was searched.
    int OnSearchTarget(int commandId, std::string_view keyword);
    // The first page of every secondary category (list node) whose name, or
    // whose folder's name, holds the keyword, one after another in the list.
    // Returns how many categories matched; 0 lists nothing.
    int SearchSecondaryCategories(std::string_view keyword);
    // Command 108: the listing the result list shows, run once more from an
    // empty list. 0 when no listing is shown (nothing happens).
    int OnRefreshListing();
    // Listings of the primary site pause after SPLIT_PG pages while SPLIT is
    // on; a front end that can offer the next portion turns this on.
    void AllowLoadingInPortions(bool allowed) { portionsAllowed_ = allowed; }
    // The pages of the next portion, 0 when no listing is paused.
    int PendingPortionPages() const;
    // "次の N ページ": the paused listing goes on for another portion.
    int OnNextPortion();
    // The listings a front end may start directly.
    int LoadCategoryListing(std::string_view url);
    int LoadMyAuctionList(int list);
    int LoadSecondaryList(std::string_view path);

    // Result list commands on the selected row; nothing without one.
    void OnListDblClick();
    void OnListAddFavorite(AddFavoriteDialog& dialog);
    void OnListBid(BidDialog& bidDialog, BidPlaceDialog& placeDialog);
    // Shows an item as a double click on its row does: the summary in the
    // browser, a history entry (saved at once), the current item. False when
    // the page was not shown; the current item then stays the previous one.
    bool OpenItem(std::string_view url, std::string_view title);

    // The item the bid and question commands act on, chosen by the pane
    // that has the focus. False when that pane offers none.
    bool FindCurrentItem(FocusedPane focus, std::string& url, std::string& title);
    void OnBid(FocusedPane focus, BidDialog& bidDialog, BidPlaceDialog& placeDialog);
    // The question dialog for the focused pane's item; the question goes to
    // the item's Q&A form, whose page is shown after.
    void OnQuestion(FocusedPane focus, QuestionDialog& dialog);
    // The pane menus' item commands, about the item that pane names.
    void OnShowItem(FocusedPane focus);
    void OnSellerDetails(FocusedPane focus);
    void OnAddFavorite(FocusedPane focus, AddFavoriteDialog& dialog);

    // Where a reader got the site's sign-in form: the front end's offer to
    // sign in, true when the member is signed in afterwards. Without one the
    // user is told to sign in first.
    void SetSignInOffer(std::function<bool()> offer) { signInOffer_ = std::move(offer); }
    // After a command whose reader got the sign-in form: the offer to sign
    // in (or the message to sign in first). True when signed in afterwards.
    bool SignInWhenAsked();

    // The tree's selected node as an item: a favourite or a history entry.
    bool GetSelectedItemUrl(std::string& url, std::string& name);
    // What a double click on a node opens.
    void OnTreeDblClk(TreeNodeId node);
    // The favourites with the values of their latest check in the result list.
    void ShowFavoritesListing();
    // Command 121 on the selected favourite node.
    void OnDeleteFavorite();
    // Command 32771: both category lists read from the sites, the site
    // sub-trees anew from them, then the running watch list.
    void OnCategoryUpdate();
    // Both category lists read from the sites and written whole into the
    // working folder, the sub-trees rebuilt; false after a reported failure.
    bool UpdateCategoryLists();
    // The list options' schedule: the update when it is due at now. False
    // when it was not due or failed.
    bool RunScheduledCategoryUpdate(std::time_t now);
    // "ｱｲﾃﾑ以降を更新" on the selected category node: its sub-categories read
    // from the site again. False for another node or after a failure.
    bool OnUpdateBelow();
    // Command 114 ("無視ﾘｽﾄに追加"): the focused pane's item title joins the
    // blacklist, which the running and later listings use at once. False when
    // there is no item or the file could not be written.
    bool OnIgnoreTitle(FocusedPane focus);

    CategoryTree& Tree() { return tree_; }
    // The primary site's categories, as "category.lst" gave them.
    const CategoryList& Categories() const { return categories_; }
    History& GetHistory() { return history_; }
    Favorites& GetFavorites() { return favorites_; }
    // The listings' title filter; the options dialog edits it in place.
    Blacklist& GetBlacklist() { return blacklist_; }

private:
    void ShowFavorites(const std::vector<std::string>& names) override;
    ListingPorts Listing() const { return {ports_.list, ports_.progress, ports_.pump}; }
    bool ShowAsCurrentItem(std::string_view url, std::string_view title);
    // True, with the busy message shown, while another network operation runs.
    static bool RefusedWhileBusy();
    // Runs a listing and remembers it as the one shown when it loaded.
    int RunListing(std::function<int()> listing);
    int LoadPrimaryListing(std::string url, ListingMode mode);
    int PagesPerPortion() const;
    // After a command whose reader got the sign-in form: the offer to sign in.
    void RebuildCategoryTree();

    KeloPorts ports_;
    CategoryList categories_;
    Blacklist blacklist_;
    History history_;
    CategoryTree tree_;
    Favorites favorites_;
    std::function<int()> shownListing_;
    ListingPortion portion_;
    bool portionsAllowed_ = false;
    std::function<bool()> signInOffer_;
    std::time_t lastScheduledFailure_ = 0;
};

} // namespace kelo
