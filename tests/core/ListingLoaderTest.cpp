// Keyword and category listings against hand-made results pages on a loopback
// server: the page chain, the row fields, the failures and their dump files,
// the blacklist, cancelling and a second operation started from the pump.

#include "ListingFakes.h"
#include "RecordingFetchWait.h"
#include "base/MessageBox.h"
#include "collections/Blacklist.h"
#include "listing/ListingLoader.h"
#include "listing/MyAuctionLoader.h"
#include "listing/SecondaryListLoader.h"
#include "net/SiteRequests.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace kelo {
namespace {

using test::ListingHarness;

// The refusal text a nested operation is expected to show; the pump tests compare recorded message
// boxes against it word for word.
constexpr const char* BUSY_MESSAGE = "通信中です。実行中の処理が終わってから操作して下さい。";

// Cells of one results row. The defaults give a price of 1,000, a bold bid count of 3 and 2日 left,
// so most rows only set the title and the image marks.
struct ItemCells {
    std::string title;
    std::string marks; // image tags of the row
    std::string price = "1,000";
    // Inserted raw into the centred cell, so a test can wrap the count in further tags to check
    // where the loader's bid count ends.
    std::string bids = "<b>3</b>"; // the bid cell's content
    std::string timeLeft = "2日";
};

// Builds one row whose link ends in "x" plus the id, e.g. id 2 gives .../jp/auction/x2. The marks
// follow the closing anchor inside the title cell.
std::string Row(const ItemCells& item, int id) {
    const std::string bidCell = "<td align=center>" + item.bids + "</td>";
    return "<tr bgcolor=#ffffff><td><a href=\"http://page.vanto.test/jp/auction/x" + std::to_string(id) +
           "\">" + item.title + "</a>" + item.marks + "</td>\n<td align=right><b>" + item.price +
           " 円</b></td>" + bidCell + "<td align=right><font size=-1>" + item.timeLeft + "</font></td></tr>\n";
}

// A results page as the site lays it out, in Shift_JIS; served in EUC-JP.
std::string ResultsPageText(const std::vector<ItemCells>& items, const std::string& previous, const std::string& next,
                        const std::string& tableStart = "<nobr>残り時間</nobr>", int firstId = 1,
                        const std::string& counts = "<tr><td><font size=-1><b>3</b>ページ中<b>1</b>"
                                                    "</font></td></tr>（出品合計：120点）</font>") {
    // Layout: a counts table first, then the listing table. Its heading row carries tableStart,
    // followed by a hr separator row and the item rows. After the table comes a paragraph with the
    // previous and next texts joined by " | ". With no items, only the heading and separator rows
    // remain.
    std::string page = "<html><body>\n<table>" + counts + "</table>\n<table>\n<tr><td>商品名</td><td>" +
                       tableStart + "</td></tr>\n<tr><td colspan=4><hr></td></tr>\n";
    // Ids continue from firstId, so chained pages get distinct links; page 2 with firstId 3 and
    // three items links x3, x4 and x5.
    int id = firstId;
    for (const ItemCells& item : items)
        page += Row(item, id++);
    // A plain "次の50件" without an anchor is how a page says it has no next page.
    page += "</table>\n<p>" + previous + " | " + next + "</p></body></html>\n";
    return page;
}

// Anchor with the given href and text, inserted as is with no escaping.
std::string Link(const std::string& href, const std::string& text) { return "<a href=\"" + href + "\">" + text + "</a>"; }

// Host of the keyword pages. The three targets below are pages 1 to 3 as the fake server records
// them, with b=51 and b=101 selecting the later pages.
constexpr const char* SEARCH = "search.vanto.test";
const std::string OBJECT1 = "/search/auc?alocale=0jp&acc=jp&p=abc";
const std::string OBJECT2 = "/search/auc?alocale=0jp&acc=jp&p=abc&b=51";
const std::string OBJECT3 = "/search/auc?alocale=0jp&acc=jp&p=abc&b=101";

class ListingLoaderTest : public ::testing::Test {
protected:
    // Serves a three-page chain with six items, ids 1 to 6. Page 1 has two items, the first marked
    // new, and an absolute link to page 2. Page 2 has three items, including 隠す時計, and relative
    // links both ways. Page 3 has one item and no next link. Each page is written in Shift_JIS and
    // converted to EUC-JP before it is served.
    void ServeThreePages() {
        h.server.SetPage(SEARCH, OBJECT1,
                         test::SjisToEucJp(ResultsPageText({{"時計A", "<img ALT=\"[new]\">"}, {"時計B", ""}}, "前の50件",
                                                       Link("http://search.vanto.test" + OBJECT2, "次の50件"))));
        h.server.SetPage(SEARCH, OBJECT2,
                         test::SjisToEucJp(ResultsPageText({{"時計C", ""}, {"隠す時計", ""}, {"時計D", ""}},
                                                       Link(OBJECT1, "前の50件"), Link(OBJECT3, "次の50件"),
                                                       "<nobr>残り時間</nobr>", 3)));
        // Kept so a test can compare it byte for byte with the getdata.txt dump of the last fetch.
        page3 = test::SjisToEucJp(
            ResultsPageText({{"時計E", ""}}, Link(OBJECT2, "前の50件"), "次の50件", "<nobr>残り時間</nobr>", 6));
        h.server.SetPage(SEARCH, OBJECT3, page3);
    }

    // Starts a keyword listing at the absolute address of page 1; the tests expect 1 when any page
    // was read and 0 when the first page fails.
    int Search() { return LoadListingPages(h.ports(), blacklist, "http://search.vanto.test" + OBJECT1, LISTING_SEARCH); }

    // Fake server, list, progress dialog, pump, message boxes and work folder shared by the loader
    // calls in one test.
    ListingHarness h;
    // Empty unless a test loads a file into it.
    Blacklist blacklist;
    std::string page3;
};

TEST_F(ListingLoaderTest, PagesFollowOneAnotherInTheSitesOrderWithoutBlackTitles) {
    ServeThreePages();
    // One line matches no title and one matches a page-2 title, so only that row should be hidden.
    test::WriteFileBytes(h.work / "black.lst", "関係ない\n隠す時計\n");
    blacklist.Load(h.work / "black.lst");
    // A row from an earlier result; it must be gone afterwards, so a successful listing replaces
    // the list rather than adding to it.
    h.list.InsertRow(0, {0, "前の結果", "", "", "", ""});

    EXPECT_EQ(Search(), 1);

    EXPECT_EQ(h.Titles(), (std::vector<std::string>{"時計A", "時計B", "時計C", "時計D", "時計E"}));
    EXPECT_EQ(h.server.Targets(SEARCH), (std::vector<std::string>{OBJECT1, OBJECT2, OBJECT3}));
    EXPECT_EQ(h.list.Column3().text, "入札回数");
    // ALT="[new]" gives ROW_FLAG_NEW, and the bid cell's "<b>3</b>" is reduced to 3.
    EXPECT_EQ(h.list.Rows()[0], (ListingRow{ROW_FLAG_NEW, "時計A", "1,000", "3", "2日", "http://page.vanto.test/jp/auction/x1"}));
    EXPECT_TRUE(h.messages.shown.empty());

    // The hidden row is still counted and shown in the dialog.
    EXPECT_EQ(h.progress.itemSteps, 6);
    // Index 3 is the fourth title read overall (A, B, C, 隠す時計), so the dialog sees the blacklisted
    // row.
    EXPECT_EQ(h.progress.titles.at(3), "隠す時計");
    // 120 comes from "（出品合計：120点）" and 3 from "<b>3</b>ページ中" in the counts table of page 1.
    EXPECT_EQ(h.progress.totalItems, 120);
    EXPECT_EQ(h.progress.totalPages, 3);
    // Two page steps for three pages fetched.
    EXPECT_EQ(h.progress.pageSteps, 2);
    // One connecting status for each of the three requests.
    EXPECT_EQ(h.progress.statuses, std::vector<std::string>(3, "接続中..."));
    EXPECT_EQ(h.progress.opened, 1);
    EXPECT_EQ(h.progress.closed, 1);
    EXPECT_FALSE(h.progress.IsOpen());
    // Six pump calls, as many as the rows read, counting the hidden one.
    EXPECT_EQ(h.pump.calls, 6);

    // The last page fetched, as fetched; one empty cache file for the listing.
    EXPECT_EQ(test::ReadFileBytes(h.work / "getdata.txt"), page3);
    // Counts cache files ending in ".kls" that are empty; exactly one is expected for the listing.
    int cacheFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(GetCacheFolder()))
        cacheFiles += entry.path().extension() == ".kls" && entry.file_size() == 0;
    EXPECT_EQ(cacheFiles, 1);
}

TEST_F(ListingLoaderTest, RowFieldsAreCutFromTheirMarkers) {
    // Row 0 carries all four markers and row 1 two markers in the other case. Row 2 has no bids.
    // Row 3 has a bold red bid count and bold inside its time left. Row 4 has a 151-character
    // title and a 1500-character image source in the same cell.
    const std::vector<ItemCells> items = {
        {"全部", "<img ALT=\"[new]\"><img ALT=\"画像あり\"><img alt=\"エスクロー\"><img alt=\"注目\">"},
        // Markers in the wrong case do not count.
        {"大小", "<img alt=\"[new]\"><img ALT=\"注目\">"},
        {"入札なし", "<img ALT=\"画像あり\">", "500", "0", "45分"},
        {"強調", "", "12,000", "<b><font color=red>7</font></b>", "<b>5</b>時間"},
        // Long titles and long rows are read whole, not cut at a buffer size.
        {std::string(100, 'T') + std::string(50, 'U') + "題", "<img src=\"" + std::string(1500, 'i') + "\">"},
    };
    h.server.SetPage(SEARCH, OBJECT1, test::SjisToEucJp(ResultsPageText(items, "前の50件", "次の50件")));

    EXPECT_EQ(Search(), 1);

    ASSERT_EQ(h.list.RowCount(), 5);
    // The markers that count are spelled ALT for new and picture and alt for escrow and featured.
    EXPECT_EQ(h.list.Row(0).flags, ROW_FLAG_NEW | ROW_FLAG_PICTURE | ROW_FLAG_ESCROW | ROW_FLAG_FEATURED);
    // Row 1 has alt="[new]" and ALT="注目", each in the case that does not count, so it gets no
    // flag.
    EXPECT_EQ(h.list.Row(1).flags, 0u);
    EXPECT_EQ(h.list.Row(2), (ListingRow{ROW_FLAG_PICTURE, "入札なし", "500", "0", "45分", "http://page.vanto.test/jp/auction/x3"}));
    EXPECT_EQ(h.list.Row(3).price, "12,000");
    // "<b><font color=red>7</font></b>" reduces to 7.
    EXPECT_EQ(h.list.Row(3).bids, "7");
    // The time-left search begins where the bold bid count ended.
    EXPECT_EQ(h.list.Row(3).timeLeft, "5時間");
    EXPECT_EQ(h.list.Row(4).title, items[4].title);
    EXPECT_EQ(h.list.Row(4).timeLeft, "2日");
}

TEST_F(ListingLoaderTest, AFieldMissingEmptiesItAndTheFieldsAfterIt) {
    // A page with no counts and no page links. Row 1 gives its price as "1,000円" without the bold
    // " 円" form. Row 2 has only an unclosed link.
    const std::string page = "<table><tr><td><nobr>残り時間</nobr></td></tr>"
                             "<tr><td><a href=\"/a1\">値段なし</a></td><td>1,000円</td>"
                             "<td align=center><b>2</b></td><td align=right>3日</td></tr>"
                             "<tr><td><a href=\"/a2\">リンクだけ</tr></table>";
    h.server.SetPage(SEARCH, OBJECT1, test::SjisToEucJp(page));

    EXPECT_EQ(Search(), 1);

    ASSERT_EQ(h.list.RowCount(), 2);
    // The price is not found, so price, bids and time left stay empty even though those cells are
    // present.
    EXPECT_EQ(h.list.Row(0), (ListingRow{0, "値段なし", "", "", "", "/a1"}));
    // No "</a>" in the row leaves the title empty; the href is still taken.
    EXPECT_EQ(h.list.Row(1), (ListingRow{0, "", "", "", "", "/a2"}));
    // Without counts on the page the dialog's totals are 0.
    EXPECT_EQ(h.progress.totalItems, 0);
    // Both totals come from the counts table, which this page lacks.
    EXPECT_EQ(h.progress.totalPages, 0);
}

TEST(ListingLoaderFailureTest, FirstPageFailuresReportTheirCodeAndLeaveTheListAlone) {
    Blacklist blacklist;
    // getdata says whether the fetched body is dumped to getdata.txt; errFile says whether
    // ERR_010003.txt is written.
    struct Case {
        const char* name;
        int status;
        std::string body;
        const char* message;
        bool getdata;
        bool errFile;
    };
    // A 404 fetches nothing to dump. An empty body is dumped and also leaves an empty ERR file.
    // The last two bodies lack the "残り時間" table start or the closing "</table>".
    const std::vector<Case> cases = {
        {"not found", 404, "gone", "htmlﾌｧｲﾙの取得に失敗しました(010002)", false, false},
        {"empty", 200, "", "htmlﾌｧｲﾙが異常です(010003)", true, true},
        {"no table start", 200, "<table><tr><td>x</td></tr></table>", "htmlﾌｧｲﾙの解析に失敗しました(010004)", true, false},
        {"no table end", 200, "<nobr>残り時間</nobr><tr><td><a href=\"/a\">x</a></td></tr>",
         "htmlﾌｧｲﾙの解析に失敗しました(010004)", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh harness per case, so work files and recorded boxes do not carry over.
        ListingHarness h;
        h.list.InsertRow(0, {0, "前の結果", "", "", "", ""});
        h.server.SetPage(SEARCH, OBJECT1, test::SjisToEucJp(c.body), c.status);

        EXPECT_EQ(LoadListingPages(h.ports(), blacklist, "http://search.vanto.test" + OBJECT1, LISTING_SEARCH), 0);

        ASSERT_EQ(h.messages.shown.size(), 1u);
        EXPECT_EQ(h.messages.shown[0].text, c.message);
        EXPECT_EQ(h.messages.shown[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(h.messages.shown[0].buttons, MessageButtons::AbortRetryIgnore);
        EXPECT_EQ(h.Titles(), std::vector<std::string>{"前の結果"});
        // The dialog is opened before the fetch, so a failed first page still opens and closes it
        // once.
        EXPECT_EQ(h.progress.opened, 1);
        EXPECT_FALSE(h.progress.IsOpen());
        EXPECT_EQ(test::FileExists(h.work / "getdata.txt"), c.getdata);
        if (c.getdata) {
            EXPECT_EQ(test::ReadFileBytes(h.work / "getdata.txt"), test::SjisToEucJp(c.body));
        }
        // Only the empty-body case writes this file, and it is written empty.
        EXPECT_EQ(test::FileExists(h.work / "ERR_010003.txt"), c.errFile);
        if (c.errFile) {
            EXPECT_EQ(test::ReadFileBytes(h.work / "ERR_010003.txt"), "");
        }
    }
}

TEST_F(ListingLoaderTest, ALaterPageFailingEndsTheChainAndKeepsTheRowsSoFar) {
    ServeThreePages();
    // Page 2 answers 500, so its rows and page 3 are never reached.
    h.server.SetPage(SEARCH, OBJECT2, "", 500);

    // Rows were already read from page 1, so the listing still reports success after the error
    // box.
    EXPECT_EQ(Search(), 1);

    EXPECT_EQ(h.Titles(), (std::vector<std::string>{"時計A", "時計B"}));
    EXPECT_EQ(h.MessageTexts(), std::vector<std::string>{"htmlﾌｧｲﾙの取得に失敗しました(010002)"});
    EXPECT_EQ(h.server.Targets(SEARCH).size(), 2u);
    EXPECT_FALSE(h.progress.IsOpen());
}

// A results page with no item rows leaves the earlier rows and column heading as they were, yet
// still counts as a success and is still dumped.
TEST_F(ListingLoaderTest, APageWithoutAuctionRowsKeepsTheEarlierResult) {
    h.list.InsertRow(0, {0, "前の結果", "", "", "", ""});
    // Sets the heading to the highest-bidder form so the test can see it is not switched back to
    // "入札回数".
    h.list.ReplaceColumn3(HighestBidderHeading());
    h.server.SetPage(SEARCH, OBJECT1, test::SjisToEucJp(ResultsPageText({}, "前の50件", "次の50件")));

    EXPECT_EQ(Search(), 1);

    EXPECT_EQ(h.Titles(), std::vector<std::string>{"前の結果"});
    EXPECT_EQ(h.list.Column3().text, "最高額入札者");
    EXPECT_FALSE(h.progress.IsOpen());
    EXPECT_TRUE(test::FileExists(h.work / "getdata.txt"));
}

// A category path is fetched from the list host. The next link "list?o=1&amp;b=51" is decoded and
// resolved against /jp/category/, giving the second target. "1,234" in the counts is read as 1234
// despite its comma.
TEST_F(ListingLoaderTest, CategoryPagesComeFromTheListHostAndFollowRelativeLinks) {
    constexpr const char* LIST = "list.vanto.test";
    const std::string tableStart = "<b>すべてのオークション</b>";
    h.server.SetPage(LIST, "/jp/category/2084?o=1",
                     test::SjisToEucJp(ResultsPageText({{"本", ""}}, "前の50件",
                                                   Link("list?o=1&amp;b=51", "次の50件"), tableStart, 1,
                                                   "<tr><td><font size=-1><b>2</b>ページ中<b>1</b></font></td></tr>"
                                                   "（出品合計：1,234点）</font>")));
    // Page 2's previous link points elsewhere and it has no next link, so the chain stops after
    // it.
    h.server.SetPage(LIST, "/jp/category/list?o=1&b=51",
                     test::SjisToEucJp(ResultsPageText({{"雑誌", ""}}, Link("x", "前の50件"), "次の50件", tableStart, 2)));

    EXPECT_EQ(LoadListingPages(h.ports(), blacklist, "/jp/category/2084?o=1", LISTING_CATEGORY), 1);

    EXPECT_EQ(h.Titles(), (std::vector<std::string>{"本", "雑誌"}));
    EXPECT_EQ(h.progress.totalItems, 1234);
    EXPECT_EQ(h.progress.totalPages, 2);
}

// Page 1's next link points back to page 1 itself; only one request is expected.
TEST_F(ListingLoaderTest, APageLinkingBackToAnEarlierPageEndsTheListing) {
    h.server.SetPage(SEARCH, OBJECT1,
                     test::SjisToEucJp(ResultsPageText({{"ループ", ""}}, "前の50件", Link(OBJECT1, "次の50件"))));

    // A bare path for a keyword listing is still fetched from the search host.
    EXPECT_EQ(LoadListingPages(h.ports(), blacklist, OBJECT1, LISTING_SEARCH), 1);

    EXPECT_EQ(h.server.Targets(SEARCH).size(), 1u);
    EXPECT_EQ(h.Titles(), std::vector<std::string>{"ループ"});
    EXPECT_FALSE(h.progress.IsOpen());
}

TEST_F(ListingLoaderTest, CancelStopsAfterTheCurrentRowAndKeepsTheRows) {
    ServeThreePages();
    // The fake dialog reports Cancel after the third item, 時計C on page 2.
    h.progress.cancelAfterItems = 3;

    // Cancelling keeps the rows read so far and still counts as success, with no message box.
    EXPECT_EQ(Search(), 1);

    EXPECT_EQ(h.Titles(), (std::vector<std::string>{"時計A", "時計B", "時計C"}));
    EXPECT_EQ(h.server.Targets(SEARCH).size(), 2u);
    EXPECT_FALSE(h.progress.IsOpen());
    EXPECT_TRUE(h.messages.shown.empty());
}

// The desktop pumps its events while a page is on its way: a command of the
// user is refused as between rows, and Cancel stops the page in mid-transfer.
TEST_F(ListingLoaderTest, CancelWhileAPageHangsKeepsTheRowsSoFarWithoutAMessage) {
    // Page 1 is answered whole; page 2 hangs with a 4000-byte body, so the loader keeps calling
    // its wait hook until cancelled.
    ServeThreePages();
    h.server.SetStalledPage(SEARCH, OBJECT2, std::string(4000, 'x'));
    // Records each wait call the loader makes while a fetch is in progress and runs onCall for it.
    test::RecordingFetchWait wait;
    std::vector<int> nested;
    test::ListingHarness* harness = &h;
    // Waits until the second request has been made. The first call after that starts a my-auction
    // load, which must be refused with the busy message and 0. From the fifth recorded call on, it
    // presses Cancel.
    wait.onCall = [&](int) {
        if (harness->server.Targets(SEARCH).size() < 2)
            return; // the first page, still answered whole
        if (nested.empty())
            nested.push_back(LoadMyAuctionList(harness->ports(), 0));
        else if (wait.calls.size() >= 5)
            harness->progress.PressCancel();
    };

    EXPECT_EQ(Search(), 1);

    EXPECT_EQ(nested, std::vector<int>{0});
    EXPECT_EQ(h.MessageTexts(), std::vector<std::string>{BUSY_MESSAGE});
    EXPECT_EQ(h.Titles(), (std::vector<std::string>{"時計A", "時計B"}));
    EXPECT_EQ(h.server.Targets(SEARCH).size(), 2u);
    EXPECT_FALSE(h.progress.IsOpen());
    EXPECT_FALSE(test::FileExists(h.work / "ERR_010003.txt"));
    // Every wait that began also ended, even though the fetch was cut short.
    EXPECT_EQ(wait.started, wait.finished);
}

TEST_F(ListingLoaderTest, ASecondOperationFromThePumpIsRefusedAndTheListingGoesOn) {
    ServeThreePages();
    // Serves the status page so that a call that was not refused would show up as a request to the
    // user host.
    h.server.SetPage("user.vanto.test", MyStatusObject(0), "x");
    test::ListingHarness* harness = &h;
    std::vector<int> nested;
    // Only on the first pump call, all three loaders are started while the listing holds the slot.
    // Each is expected to return 0 and show the busy message.
    h.pump.onCall = [&](int call) {
        if (call != 1)
            return;
        nested.push_back(LoadListingPages(harness->ports(), blacklist, "/other", LISTING_SEARCH));
        nested.push_back(LoadMyAuctionList(harness->ports(), 0));
        nested.push_back(LoadSecondaryList(harness->ports(), "/cat", 0));
    };

    EXPECT_EQ(Search(), 1);

    EXPECT_EQ(nested, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(h.MessageTexts(), std::vector<std::string>(3, BUSY_MESSAGE));
    // This fixture's blacklist is empty, so 隠す時計 is listed here.
    EXPECT_EQ(h.Titles(), (std::vector<std::string>{"時計A", "時計B", "時計C", "隠す時計", "時計D", "時計E"}));
    EXPECT_EQ(h.list.Column3().text, "入札回数");
    EXPECT_EQ(h.server.Targets(SEARCH).size(), 3u);
    EXPECT_TRUE(h.server.Targets("user.vanto.test").empty());

    // The slot is free again once the listing ended.
    EXPECT_EQ(LoadListingPages(h.ports(), blacklist, "http://search.vanto.test" + OBJECT3, LISTING_SEARCH), 1);
}


// Answers Abort/Retry/Ignore boxes from a script, then with Ignore; records
// every box, and gives the harness's recorder back afterwards.
class ScriptedAnswers : public MessageBoxPort {
public:
    // Installs itself as the current message-box port and keeps a reference to the previous one,
    // which the destructor puts back. It must be destroyed before that port; in each scope below
    // it is declared after the harness.
    explicit ScriptedAnswers(std::vector<MessageAnswer> answers)
        : answers_(std::move(answers)), previous_(CurrentMessageBoxPort()) {
        SetMessageBoxPort(*this);
    }
    ~ScriptedAnswers() override { SetMessageBoxPort(previous_); }
    // Records every box's text. Boxes other than Abort/Retry/Ignore get Ok. Abort/Retry/Ignore
    // boxes take the scripted answers in order, then Ignore once the script runs out.
    MessageAnswer ShowMessage(std::string_view text, MessageIcon, MessageButtons buttons) override {
        shown.emplace_back(text);
        if (buttons != MessageButtons::AbortRetryIgnore)
            return MessageAnswer::Ok;
        if (next_ < answers_.size())
            return answers_[next_++];
        return MessageAnswer::Ignore;
    }
    std::vector<std::string> shown;

private:
    std::vector<MessageAnswer> answers_;
    std::size_t next_ = 0;
    MessageBoxPort& previous_;
};

TEST(ListingLoaderRetryTest, RetryOnAFailedPageFetchesItOnceMoreAndIgnoreOrAbortGiveUp) {
    Blacklist blacklist;
    const std::string goodPage = test::SjisToEucJp(ResultsPageText({{"時計A", ""}}, "前の50件", "次の50件"));
    struct Loader {
        const char* name;
        const char* host;
        std::string path; // as the server sees it, without the query
        const char* message;
        std::function<int(test::ListingHarness&)> load;
    };
    // The three loaders share the retry rule, but each reports its own failure code.
    const std::vector<Loader> loaders = {
        {"keyword listing", SEARCH, "/search/auc", "htmlﾌｧｲﾙの取得に失敗しました(010002)",
         [&](test::ListingHarness& h) {
             return LoadListingPages(h.ports(), blacklist, "http://search.vanto.test" + OBJECT1, LISTING_SEARCH);
         }},
        {"my-auction list", "user.vanto.test", MyStatusObject(0).substr(0, MyStatusObject(0).find('?')),
         "htmlﾌｧｲﾙの取得に失敗しました(011002)", [](test::ListingHarness& h) { return LoadMyAuctionList(h.ports(), 0); }},
        {"secondary list", SECONDARY_HOST, "/cat", "htmlﾌｧｲﾙの取得に失敗しました(015001)",
         [](test::ListingHarness& h) { return LoadSecondaryList(h.ports(), "/cat", 0); }},
    };
    for (const Loader& loader : loaders) {
        // Three loaders times three answers, each run with a fresh harness and a fresh script.
        for (MessageAnswer answer : {MessageAnswer::Retry, MessageAnswer::Ignore, MessageAnswer::Abort}) {
            SCOPED_TRACE(std::string(loader.name) + " answered " + std::to_string(static_cast<int>(answer)));
            test::ListingHarness h;
            // The site fails once, then serves the page.
            auto requests = std::make_shared<int>(0);
            // The first request gets 503 "busy" and every later one gets goodPage. goodPage is a
            // keyword results page, so the other two loaders need not be able to read it.
            h.server.SetResponder(loader.host, loader.path, [requests, goodPage](const test::PageServer::Request&) {
                return ++*requests == 1 ? test::PageServer::Reply{503, "busy", {}}
                                        : test::PageServer::Reply{200, goodPage, {}};
            });
            ScriptedAnswers answers({answer});

            const int loaded = loader.load(h);

            ASSERT_FALSE(answers.shown.empty());
            EXPECT_EQ(answers.shown.front(), loader.message);
            EXPECT_FALSE(h.progress.IsOpen());
            // Retry brings exactly one more fetch. The result and any later boxes are not checked,
            // since the second page may not suit the loader.
            if (answer == MessageAnswer::Retry) {
                EXPECT_EQ(*requests, 2);
            } else {
                // Ignore and Abort give up at once: one request, one box, and a result of 0.
                EXPECT_EQ(*requests, 1);
                EXPECT_EQ(answers.shown.size(), 1u);
                EXPECT_EQ(loaded, 0);
            }
        }
    }
    // Where the second fetch gives a page the loader reads, the listing is whole.
    test::ListingHarness h;
    // Repeats the retry with the keyword listing alone, where the second fetch is a page it reads:
    // one box, then a whole listing.
    auto requests = std::make_shared<int>(0);
    h.server.SetResponder(SEARCH, "/search/auc", [requests, goodPage](const test::PageServer::Request&) {
        return ++*requests == 1 ? test::PageServer::Reply{503, "busy", {}} : test::PageServer::Reply{200, goodPage, {}};
    });
    ScriptedAnswers answers({MessageAnswer::Retry});
    EXPECT_EQ(LoadListingPages(h.ports(), blacklist, "http://search.vanto.test" + OBJECT1, LISTING_SEARCH), 1);
    EXPECT_EQ(h.Titles(), std::vector<std::string>{"時計A"});
    EXPECT_EQ(answers.shown.size(), 1u);
}

} // namespace
} // namespace kelo
