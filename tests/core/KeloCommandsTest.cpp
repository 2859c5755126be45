/*
 * Drives the command layer through its public handlers against fake panes and a page server that
 * answers 404 to anything not set. Afterwards each test checks which requests went out, which
 * messages were shown, and what the list, tree, history, favourites files and button bar hold.
 * Each test builds a CommandsHarness, which points the program path, favourites folder and working
 * folder at a temporary directory and seeds both category list files, so the tree that
 * OnInitialUpdate builds has known folders. Tests then find nodes by their text with FindNode, and
 * the busy test hooks the pump so that commands arrive while a listing is still loading.
 */
#include "app/KeloCommands.h"

#include "ItemFakes.h"
#include "ListingFakes.h"
#include "base/SettingsTable.h"
#include "collections/Favorites.h"
#include "listing/MyAuctionLoader.h"
#include "net/SiteRequests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelo {
namespace {

using test::FileExists;
using test::ReadFileBytes;
using test::WriteFileBytes;

// The main window's panes around the command layer, with a loopback site
// that knows no page: every request is recorded and fails with 404.
class CommandsHarness {
public:
    // fetch_ and working_ are declared after every public member, so work and server are already
    // constructed when they are handed to them here.
    CommandsHarness() : fetch_(server), working_(work.path()) {
        // The third field of each list row is 0 for a top folder and 1 for one under the row
        // before it: the tests below rely on Comics sitting under Books and Chairs under
        // Furniture.
        SetProgramPathForTests(work / "kelo");
        Favorites::SetFavoritesDirForTests(work / "favorites");
        WriteFileBytes(work / "category.lst", "/cat/a\tBooks\t0\r\n/cat/b\tComics\t1\r\n");
        WriteFileBytes(work / "sorel.lst", "/s/f\tFurniture\t0\r\n/s/c\tChairs\t1\r\n");
    }
    ~CommandsHarness() {
        // Both global overrides are reset to empty so that a later test does not inherit this
        // temporary folder.
        Favorites::SetFavoritesDirForTests("");
        SetProgramPathForTests("");
    }
    // The commands write through these ports into the members below, which the tests then read
    // back.
    KeloPorts ports() { return {list, progress, pump, browser, bar}; }
    // Keeps only each shown message's text, in the order shown, so tests can compare against plain
    // strings.
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& shown : messages.shown)
            texts.push_back(shown.text);
        return texts;
    }
    // Every request as host and target, in order.
    std::vector<std::string> Requests() const {
        std::vector<std::string> requests;
        for (const auto& request : server.Requests())
            requests.push_back(request.host + request.target);
        return requests;
    }

    test::TempDir work;
    test::PageServer server;
    // Settings the commands read, such as the password offered with a bid and the list update
    // time, live in this profile's store.
    test::ScopedProfile profile;
    test::RecordingMessageBox messages;
    MemoryResultList list;
    test::FakeProgressDialog progress;
    test::FakePump pump;
    test::FakeBrowser browser;
    test::RecordingButtonBar bar;

private:
    // Sends every page fetch to server for the harness's lifetime, so no test reaches a real host.
    test::ScopedFetchToServer fetch_;
    test::ScopedWorkingFolder working_;
};

// The node with this text anywhere in the tree.
TreeNodeId FindNode(const CategoryTree& tree, const std::string& text) {
    TreeNodeId found = NO_TREE_NODE;
    // Roots are pushed in reverse, so the stack pops them in order and the search runs depth-first
    // in display order; when texts repeat, the first node in that order wins.
    std::vector<TreeNodeId> pending(tree.Roots().rbegin(), tree.Roots().rend());
    // The loop stops at the first match. Text that is absent leaves NO_TREE_NODE, which tests
    // assert against before using the id.
    while (!pending.empty() && found == NO_TREE_NODE) {
        const TreeNodeId id = pending.back();
        pending.pop_back();
        const TreeNode* node = tree.Node(id);
        if (node->text == text)
            found = id;
        // Children are pushed reversed for the same reason as the roots, so a node's first child
        // is visited next.
        pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
    }
    return found;
}

// A category page of the primary site with one row per title.
std::string CategoryPage(const std::vector<std::string>& titles) {
    // The bold heading, then one row per title with link, price, bid count 3 and time left: the
    // table shape the primary listing parser reads.
    std::string page = "<b>すべてのオークション</b><table>";
    for (const std::string& title : titles)
        page += "<tr><td><a href=\"http://page.vanto.test/jp/auction/" + title + "\">" + title +
                "</a></td><td align=right><b>1,000 円</b></td><td><b>3</b></td><td align=right>2日</td></tr>";
    // Primary-site pages in these tests are always run through SjisToEucJp before serving, whereas
    // Sorel pages are served as written.
    return test::SjisToEucJp(page + "</table>");
}

// Reads rows by index through the ResultList interface, so it works on whatever the commands left
// in the list.
std::vector<std::string> Titles(const ResultList& list) {
    std::vector<std::string> titles;
    for (int i = 0; i < list.RowCount(); ++i)
        titles.push_back(list.Row(i).title);
    return titles;
}

TEST(KeloCommands, RefreshRunsTheShownListingAgainFromAnEmptyList) {
    CommandsHarness h;
    KeloCommands commands(h.ports());
    // Nothing shown yet: nothing to run, the list as it is.
    InsertListingRow(h.list, 0, 0, "earlier", "5", "0", "2日", "http://page.vanto.test/jp/auction/x1");
    // OnRefreshListing returns how many listings it ran. With none shown yet it returns 0 and
    // leaves the pre-inserted row alone.
    EXPECT_EQ(commands.OnRefreshListing(), 0);
    EXPECT_EQ(Titles(h.list), std::vector<std::string>{"earlier"});
    EXPECT_TRUE(h.Requests().empty());

    h.server.SetPage("list.vanto.test", "/cat/a", CategoryPage({"a1", "a2"}));
    // A successful load returns 1 and becomes the listing that a refresh repeats.
    ASSERT_EQ(commands.LoadCategoryListing("/cat/a"), 1);
    // A listing that failed shows nothing new: the refresh keeps to the one shown.
    EXPECT_EQ(commands.LoadCategoryListing("/cat/missing"), 0);
    h.server.SetPage("list.vanto.test", "/cat/a", CategoryPage({"a3"}));
    // Clears earlier requests so that only the refresh's own fetch is compared below.
    h.server.ClearRequests();
    EXPECT_EQ(commands.OnRefreshListing(), 1);
    EXPECT_EQ(Titles(h.list), std::vector<std::string>{"a3"});
    EXPECT_EQ(h.Requests(), std::vector<std::string>{"list.vanto.test/cat/a"});

    // Gone from the site: the list is emptied first, so it shows nothing stale.
    h.server.SetPage("list.vanto.test", "/cat/a", CategoryPage({}));
    // The return value is not checked here: only the emptied list matters.
    commands.OnRefreshListing();
    EXPECT_TRUE(Titles(h.list).empty());
}

TEST(KeloCommands, TreeDoubleClickOpensWhatTheNodeStandsFor) {
    CommandsHarness h;
    KeloCommands commands(h.ports());
    // Builds the tree from the two list files the harness wrote, together with the fixed root
    // folders.
    commands.OnInitialUpdate();
    struct Case {
        std::string node;
        std::vector<std::string> requests;
        std::vector<std::string> messages;
    };
    // Watch and won folders request the user site with MyStatusObject of their index; category
    // folders request their own path; root folders and the secondary top folder request nothing.
    // Because every page 404s, each fetch ends in its numbered failure message.
    const Case cases[] = {
        {"ｳｫｯﾁ(開催中)", {"user.vanto.test" + MyStatusObject(0)}, {"htmlﾌｧｲﾙの取得に失敗しました(011002)"}},
        {"落札分", {"user.vanto.test" + MyStatusObject(3)}, {"htmlﾌｧｲﾙの取得に失敗しました(011002)"}},
        // A primary folder loads its own listing as well.
        {"Books", {"list.vanto.test/cat/a"}, {"htmlﾌｧｲﾙの取得に失敗しました(010002)"}},
        {"Comics", {"list.vanto.test/cat/b"}, {"htmlﾌｧｲﾙの取得に失敗しました(010002)"}},
        // A secondary folder only expands.
        {"Furniture", {}, {}},
        {"Chairs", {"www.sorel.test/s/c"}, {"htmlﾌｧｲﾙの取得に失敗しました(015001)"}},
        {"ﾏｲｵｰｸｼｮﾝ", {}, {}},
        {"Vanto!ｵｰｸｼｮﾝ", {}, {}},
        {"SOREL", {}, {}},
        {"お気に入り", {}, {}},
        {"履歴", {}, {}},
    };
    for (const Case& c : cases) {
        h.server.ClearRequests();
        h.messages.shown.clear();
        const TreeNodeId node = FindNode(commands.Tree(), c.node);
        ASSERT_NE(node, NO_TREE_NODE) << c.node;
        commands.OnTreeDblClk(node);
        EXPECT_EQ(h.Requests(), c.requests) << c.node;
        EXPECT_EQ(h.Messages(), c.messages) << c.node;
        // The double-click selects the node whether or not anything was requested.
        EXPECT_EQ(commands.Tree().Selected(), node) << c.node;
    }
}

TEST(KeloCommands, OpeningARowRecordsItEvenWhenItsPageFails) {
    CommandsHarness h;
    KeloCommands commands(h.ports());
    commands.OnInitialUpdate();
    // The host is page2, so the request below shows that the row's own host is fetched rather than
    // a fixed one.
    const std::string url = "http://page2.vanto.test/jp/auction/b77";
    InsertListingRow(h.list, 0, 0, "壺", "1,000", "3", "2日", url);
    commands.OnListDblClick(); // nothing selected: nothing happens
    EXPECT_TRUE(h.server.Requests().empty());

    // The page never shown, the item shown before stays the current one.
    h.bar.SetCurrentItem("http://page.vanto.test/jp/auction/before", "前");
    h.list.Select(0);
    // With row 0 selected, the double-click fetches that row's URL.
    commands.OnListDblClick();
    EXPECT_EQ(h.Requests(), std::vector<std::string>{"page2.vanto.test/jp/auction/b77"});
    EXPECT_EQ(h.Messages(), std::vector<std::string>{"htmlﾌｧｲﾙの取得に失敗しました(070002)"});
    // The failed fetch leaves the browser untouched, and the button bar keeps the earlier item.
    EXPECT_TRUE(h.browser.shown.empty());
    EXPECT_EQ(h.bar.CurrentItemUrl(), "http://page.vanto.test/jp/auction/before");
    EXPECT_EQ(h.bar.Title(), "前");
    // The visit is recorded before the fetch result is known, so it is kept even though the page
    // failed.
    ASSERT_EQ(commands.GetHistory().Entries().size(), 1u);
    // The history file gets one line: title, tab, URL, CRLF.
    EXPECT_EQ(ReadFileBytes(History::FilePath()), "壺\t" + url + "\r\n");
    const TreeNode* historyRoot = commands.Tree().Node(commands.Tree().HistoryRoot());
    ASSERT_EQ(historyRoot->children.size(), 1u);

    // Opening it again from the tree adds no second entry.
    commands.OnTreeDblClk(historyRoot->children[0]);
    // Two requests in all, the failed one and this reopening, while history still holds one entry,
    // so a URL already in history is not added a second time.
    EXPECT_EQ(h.server.Requests().size(), 2u);
    EXPECT_EQ(commands.GetHistory().Entries().size(), 1u);
}

TEST(KeloCommands, SorelItemOpensAsItsOwnPageAndTakesNoBid) {
    CommandsHarness h;
    KeloCommands commands(h.ports());
    commands.OnInitialUpdate();
    // Fills the bar's summary with a previous item's fields, so the clearing check at the end of
    // this block has something to catch.
    h.bar.SetSummaryFields({"1", "1,000", "希望価無", " ", "05/22 21:30 残005H"});
    const std::string url = "http://www.sorel.test/item/s42.html";
    // OpenItem returns true for a Sorel URL without fetching anything: the URL goes straight to
    // the browser.
    EXPECT_TRUE(commands.OpenItem(url, "椅子"));
    EXPECT_TRUE(h.server.Requests().empty());
    EXPECT_TRUE(h.Messages().empty());
    // No dump file named by DUMP_ERR_070004 appears, because no page was parsed.
    EXPECT_FALSE(FileExists(h.work / DUMP_ERR_070004));
    EXPECT_EQ(h.browser.shown, std::vector<std::string>{url});
    EXPECT_EQ(h.bar.CurrentItemUrl(), url);
    EXPECT_EQ(h.bar.Title(), "椅子");
    // The bar marks the item as not primary, which the bid and question commands below consult.
    EXPECT_FALSE(h.bar.CurrentItemIsPrimary());
    // Sorel has no summary: no field of the previous item stays beside it.
    EXPECT_EQ(h.bar.SummaryFields().price, "");
    ASSERT_EQ(commands.GetHistory().Entries().size(), 1u);
    EXPECT_EQ(commands.GetHistory().Entries()[0].url, url);

    test::ScriptedBidDialog bid;
    test::ScriptedBidPlaceDialog place;
    test::ScriptedQuestionDialog question;
    // Bid from the browser and question from the bar both target the current Sorel item; neither
    // opens a dialog nor fetches.
    commands.OnBid(FocusedPane::Browser, bid, place);
    commands.OnQuestion(FocusedPane::ButtonBar, question);
    EXPECT_TRUE(bid.offered.empty());
    EXPECT_TRUE(question.titles.empty());
    EXPECT_TRUE(h.server.Requests().empty());
}

TEST(KeloCommands, CurrentItemFollowsTheFocusedPane) {
    CommandsHarness h;
    KeloCommands commands(h.ports());
    // The favourite is saved before OnInitialUpdate so that the tree picks it up, while the
    // history entry is added after it and still shows in the tree.
    commands.GetFavorites().SaveFavorite("http://page.vanto.test/jp/auction/f1", "fav");
    commands.OnInitialUpdate();
    commands.GetHistory().AddHistory("http://page.vanto.test/jp/auction/h1", "seen");
    InsertListingRow(h.list, 0, 0, "row", "1", "0", "1日", "http://page.vanto.test/jp/auction/r1");
    h.bar.SetCurrentItem("http://page.vanto.test/jp/auction/c1", "current");

    struct Case {
        FocusedPane focus;
        std::string selectNode; // in the tree; empty: nothing selected
        int selectRow;
        bool found;
        std::string url;
        std::string title;
    };
    // With the tree focused, only a favourite or history node yields an item; a category node or
    // no selection finds nothing even with a row selected. With the list focused the selected row
    // is used, and -1 finds nothing. Browser and bar focus use the bar's current item whatever is
    // selected, and None finds nothing.
    const Case cases[] = {
        {FocusedPane::CategoryTree, "fav", -1, true, "http://page.vanto.test/jp/auction/f1", "fav"},
        {FocusedPane::CategoryTree, "seen", -1, true, "http://page.vanto.test/jp/auction/h1", "seen"},
        {FocusedPane::CategoryTree, "Books", 0, false, "", ""},
        {FocusedPane::CategoryTree, "", 0, false, "", ""},
        {FocusedPane::ResultList, "fav", 0, true, "http://page.vanto.test/jp/auction/r1", "row"},
        {FocusedPane::ResultList, "fav", -1, false, "", ""},
        {FocusedPane::Browser, "fav", 0, true, "http://page.vanto.test/jp/auction/c1", "current"},
        {FocusedPane::ButtonBar, "", -1, true, "http://page.vanto.test/jp/auction/c1", "current"},
        {FocusedPane::None, "fav", 0, false, "", ""},
    };
    for (const Case& c : cases) {
        // Selection is reset on every case, so no case inherits the tree or list state of the one
        // before.
        commands.Tree().Select(c.selectNode.empty() ? NO_TREE_NODE : FindNode(commands.Tree(), c.selectNode));
        h.list.Select(c.selectRow);
        std::string url;
        std::string title;
        // Fresh url and title each case show that a not-found result yields empty strings.
        EXPECT_EQ(commands.FindCurrentItem(c.focus, url, title), c.found) << static_cast<int>(c.focus) << c.selectNode;
        EXPECT_EQ(url, c.url) << static_cast<int>(c.focus) << c.selectNode;
        EXPECT_EQ(title, c.title) << static_cast<int>(c.focus) << c.selectNode;
    }
}

TEST(KeloCommands, BidAndQuestionNeedAnItem) {
    CommandsHarness h;
    KeloCommands commands(h.ports());
    commands.OnInitialUpdate();
    test::ScriptedBidDialog bidDialog;
    test::ScriptedBidPlaceDialog placeDialog;
    test::ScriptedQuestionDialog questionDialog;

    // A category node, an empty list and a browser before any item: nothing.
    commands.Tree().Select(FindNode(commands.Tree(), "Books"));
    commands.OnBid(FocusedPane::CategoryTree, bidDialog, placeDialog);
    commands.OnQuestion(FocusedPane::CategoryTree, questionDialog);
    // The list bid has no selected row here, and the browser bid below comes before any current
    // item.
    commands.OnListBid(bidDialog, placeDialog);
    commands.OnBid(FocusedPane::Browser, bidDialog, placeDialog);
    EXPECT_TRUE(bidDialog.offered.empty());
    EXPECT_TRUE(questionDialog.titles.empty());

    // The row's item, offered with quantity 1 and the options' password.
    WriteStringSetting(h.profile.store(), Setting::VantoPassword, "opt");
    InsertListingRow(h.list, 0, 0, "壺", "1,000", "3", "2日", "http://page.vanto.test/jp/auction/b1");
    h.list.Select(0);
    // The scripted dialog declines, so no bid request is sent, as the empty request list below
    // confirms.
    bidDialog.bid = false;
    commands.OnListBid(bidDialog, placeDialog);
    ASSERT_EQ(bidDialog.offered.size(), 1u);
    EXPECT_EQ(bidDialog.offered[0].title, "壺");
    EXPECT_EQ(bidDialog.offered[0].quantity, "1");
    // The amount starts empty and the quantity at 1 for a row's item.
    EXPECT_EQ(bidDialog.offered[0].amount, "");
    EXPECT_EQ(bidDialog.offered[0].password, "opt");
    EXPECT_TRUE(h.server.Requests().empty());
    // The question goes to the item's Q&A form, which this site does not have.
    commands.OnQuestion(FocusedPane::ResultList, questionDialog);
    EXPECT_EQ(questionDialog.titles, std::vector<std::string>{"壺"});
    // The question form's target takes the row URL's last path segment, b1, as aID.
    EXPECT_EQ(h.Requests(), std::vector<std::string>{"page.vanto.test/jp/show/qanda?aID=b1"});
    EXPECT_EQ(h.Messages(), std::vector<std::string>{"htmlﾌｧｲﾙの取得に失敗しました(0C0002)"});
}

TEST(KeloCommands, FavouritesFromTheListAndTheTree) {
    CommandsHarness h;
    KeloCommands commands(h.ports());
    commands.OnInitialUpdate();
    test::ScriptedAddFavoriteDialog dialog;
    InsertListingRow(h.list, 0, 0, "壺", "1,000", "3", "2日", "http://page.vanto.test/jp/auction/b1");
    commands.OnListAddFavorite(dialog); // no row selected
    EXPECT_TRUE(dialog.offered.empty());

    h.list.Select(0);
    // Accepting the dialog adds a favourite named after the row's title, and it shows in the tree
    // at once.
    commands.OnListAddFavorite(dialog);
    const TreeNodeId favorite = FindNode(commands.Tree(), "壺");
    ASSERT_NE(favorite, NO_TREE_NODE);
    EXPECT_EQ(commands.Tree().Node(favorite)->kind, TreeNodeKind::Favorite);

    // A history entry of the same name is no favourite to delete.
    commands.GetHistory().AddHistory("http://page.vanto.test/jp/auction/b1", "壺");
    // The history node and the favourite share the text "壺", so it is picked by position under the
    // history root rather than by FindNode.
    const TreeNodeId history = commands.Tree().Node(commands.Tree().HistoryRoot())->children[0];
    commands.Tree().Select(history);
    // A history node, even with a favourite's name, is not deleted as a favourite.
    commands.OnDeleteFavorite();
    EXPECT_EQ(commands.GetFavorites().ListFavorites(), std::vector<std::string>{"壺"});

    commands.Tree().Select(FindNode(commands.Tree(), "壺"));
    // Deleting the selected favourite removes both the file and its tree node.
    commands.OnDeleteFavorite();
    EXPECT_TRUE(commands.GetFavorites().ListFavorites().empty());
    EXPECT_TRUE(commands.Tree().Node(commands.Tree().FavoritesRoot())->children.empty());

    // A shortcut without a URL cannot be opened from the tree.
    WriteFileBytes(Favorites::GetFavoritesDir() + "/empty.url", "[InternetShortcut]\r\n");
    // Re-reads the folder, so the tree gains a node named after the file without its extension.
    commands.GetFavorites().RefreshFavorites();
    commands.OnTreeDblClk(FindNode(commands.Tree(), "empty"));
    EXPECT_EQ(h.Messages(), std::vector<std::string>{"お気に入り情報の取得に失敗しました(002001)"});
    EXPECT_TRUE(h.server.Requests().empty());
}

TEST(KeloCommands, CategoryUpdateReadsTheSitesRebuildsOnceAndLoadsTheRunningWatchList) {
    CommandsHarness h;
    KeloCommands commands(h.ports());
    commands.OnInitialUpdate();
    // A top page naming its top category in bold, category pages naming their sub-categories.
    h.server.SetPage("list.vanto.test", "/",
                     test::SjisToEucJp("<a href=\"/help\">ﾍﾙﾌﾟ</a><b><a href=\"/jp/list/1-category.html\">本</a></b>"));
    // Only links between the categories markers count as sub-categories: the related link after
    // them never reaches category.lst.
    h.server.SetPage("list.vanto.test", "/jp/list/1-category.html",
                     test::SjisToEucJp("<!-- categories --><td><a href=\"/jp/list/2-category.html\">漫画</a></td>"
                                       "<!-- /categories --><a href=\"/jp/list/9-category.html\">関連</a>"));
    // A page with no links ends the walk below that category.
    h.server.SetPage("list.vanto.test", "/jp/list/2-category.html", test::SjisToEucJp("<p>漫画</p>"));
    h.server.SetPage("www.sorel.test", "/", "<b><a href=\"/cat/7/\">家具</a></b>");
    h.server.SetPage("www.sorel.test", "/cat/7/", "<p>家具</p>");
    // Running twice still writes each category once, since both files are rewritten rather than
    // appended to.
    commands.OnCategoryUpdate();
    commands.OnCategoryUpdate();

    // The top category is written as a full URL and its sub-category as a path, exactly as each
    // was linked.
    EXPECT_EQ(ReadFileBytes(h.work / "category.lst"),
              "http://list.vanto.test/jp/list/1-category.html\t本\t0\r\n/jp/list/2-category.html\t漫画\t1\r\n");
    EXPECT_EQ(ReadFileBytes(h.work / "sorel.lst"), "/cat/7/\t家具\t0\r\n");
    std::vector<std::string> roots;
    for (TreeNodeId root : commands.Tree().Roots())
        roots.push_back(commands.Tree().Node(root)->text);
    // The rebuilt tree has only the fixed roots and the new sites' folders; the seeded Books and
    // Furniture are gone.
    EXPECT_EQ(roots, (std::vector<std::string>{"お気に入り", "履歴", "保存した検索", "Vanto!ｵｰｸｼｮﾝ", "SOREL"}));
    EXPECT_NE(FindNode(commands.Tree(), "漫画"), NO_TREE_NODE);
    EXPECT_EQ(FindNode(commands.Tree(), "Books"), NO_TREE_NODE);
    EXPECT_EQ(FindNode(commands.Tree(), "Furniture"), NO_TREE_NODE);
    // Each update reloads the running watch list, so the user site is asked twice with
    // MyStatusObject(0).
    EXPECT_EQ(h.server.Targets("user.vanto.test"), std::vector<std::string>(2, MyStatusObject(0)));
    // A successful update changes the stored update time from its initial "0".
    EXPECT_NE(ReadStringSetting(h.profile.store(), Setting::ListUpdateTime), "0");

    h.server.ClearRequests();
    // A folder from the new list opens its own path on the primary listing host.
    commands.OnTreeDblClk(FindNode(commands.Tree(), "漫画"));
    EXPECT_EQ(h.Requests(), std::vector<std::string>{"list.vanto.test/jp/list/2-category.html"});
}

TEST(KeloCommands, CategoryUpdateThatFailsKeepsTheListsAndTheTree) {
    CommandsHarness h;
    KeloCommands commands(h.ports());
    commands.OnInitialUpdate();
    // Nothing served: the top page cannot be had.
    EXPECT_FALSE(commands.UpdateCategoryLists());
    EXPECT_EQ(h.Messages(), std::vector<std::string>{"ｶﾃｺﾞﾘ一覧の取得に失敗しました(0D0002)"});
    // The list file keeps its seeded bytes and the tree its old folders, so a failed update
    // destroys nothing.
    EXPECT_EQ(ReadFileBytes(h.work / "category.lst"), "/cat/a\tBooks\t0\r\n/cat/b\tComics\t1\r\n");
    EXPECT_NE(FindNode(commands.Tree(), "Comics"), NO_TREE_NODE);
    // The update time is written only on success, so it stays "0".
    EXPECT_EQ(ReadStringSetting(h.profile.store(), Setting::ListUpdateTime), "0");
}

TEST(KeloCommands, SearchTargets) {
    CommandsHarness h;
    KeloCommands commands(h.ports());
    commands.OnInitialUpdate();
    // Ferra has no site; no Sorel category is named so.
    EXPECT_EQ(commands.OnSearchTarget(SEARCH_TARGET_THIRD, "壺"), 0);
    EXPECT_EQ(commands.OnSearchTarget(SEARCH_TARGET_SECONDARY, "壺"), 0);
    // An empty keyword also returns 0 without a request.
    EXPECT_EQ(commands.OnSearchTarget(SEARCH_TARGET_SECONDARY, ""), 0);
    EXPECT_TRUE(h.server.Requests().empty());

    // Sorel: a folder's name brings the categories under it.
    EXPECT_EQ(commands.SearchSecondaryCategories("Furn"), 1);
    EXPECT_EQ(commands.SearchSecondaryCategories("Chair"), 1);
    EXPECT_EQ(h.Requests(), std::vector<std::string>(2, "www.sorel.test/s/c"));

    h.server.ClearRequests();
    // Both the all-sites and primary targets send the same search request; each returns 0 because
    // the 404 gives no listing.
    for (int target : {SEARCH_TARGET_ALL, SEARCH_TARGET_PRIMARY})
        EXPECT_EQ(commands.OnSearchTarget(target, "古い 壺&"), 0);
    EXPECT_EQ(h.Requests(),
              std::vector<std::string>(2, "search.vanto.test/search/auc?alocale=0jp&acc=jp&p=%B8%C5%A4%A4+%D4%E4%26"));
}

TEST(KeloCommandsBusy, ADoubleClickDuringAListingOpensNothingAndTheListingGoesOn) {
    CommandsHarness h;
    KeloCommands commands(h.ports());
    commands.OnInitialUpdate();
    std::string rows;
    for (const char* id : {"a1", "a2", "a3"})
        rows += std::string("<tr><td><a href=\"http://page.vanto.test/jp/auction/") + id + "\">" + id +
                "</a></td><td align=right><b>100 円</b></td><td align=center>1</td><td align=right>1日</td></tr>\n";
    // A header row naming time left, three rows, then the paging text: the page shape the search
    // loader reads.
    h.server.SetPage("search.vanto.test", "/search/auc?alocale=0jp&acc=jp&p=x",
                     test::SjisToEucJp("<table><tr><td><nobr>残り時間</nobr></td></tr>\n" + rows +
                                       "</table>\n前の50件 | 次の50件\n"));
    // On the pump's first call, while the search is still loading, the user opens a row and a tree
    // folder.
    h.pump.onCall = [&](int call) {
        if (call != 1)
            return;
        h.list.Select(0);
        commands.OnListDblClick();
        commands.OnTreeDblClk(FindNode(commands.Tree(), "ｳｫｯﾁ(開催中)"));
    };

    // The search finishes with all three rows, unaffected by the commands given mid-way.
    EXPECT_EQ(commands.OnSearchTarget(SEARCH_TARGET_ALL, "x"), 1);
    EXPECT_EQ(h.list.RowCount(), 3);
    // Each refused command shows the busy message once and does nothing else: no fetch, no history
    // entry, no current item, nothing in the browser.
    EXPECT_EQ(h.Messages(), std::vector<std::string>(2, "通信中です。実行中の処理が終わってから操作して下さい。"));
    EXPECT_EQ(h.Requests(), std::vector<std::string>{"search.vanto.test/search/auc?alocale=0jp&acc=jp&p=x"});
    EXPECT_TRUE(commands.GetHistory().Entries().empty());
    EXPECT_EQ(h.bar.CurrentItemUrl(), "");
    EXPECT_TRUE(h.browser.shown.empty());
}

} // namespace
} // namespace kelo
