// The item summary of the three pages of an auction, served by a loopback
// site from pages made of the site's markers: the saved part, the button
// bar's fields, the failures with their dump file, and the page buttons.

#include "ItemFakes.h"
#include "item/ItemCommands.h"
#include "item/ItemOpening.h"
#include "item/ItemPageUrls.h"
#include "item/ItemSummary.h"
#include "net/WorkingFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace kelo {
namespace {

using test::ItemHarness;

// The host and the item URL share the identifier x123, which is also the cache file's name.
constexpr const char* HOST = "page3.vanto.test";
constexpr const char* ITEM_URL = "http://page3.vanto.test/jp/auction/x123";

// What the summary should save from an item page: the text between the Q&A link's closing font tag
// and the footer marker.
const std::string ITEM_PART = "<br>\n<table><tr><td>説明：古い時計</td></tr></table>\n";

// Defaults build an item page with every field present. Cases clear or replace one row, and an
// empty reserve means the page has no reserve notice.
struct ItemRows {
    std::string price = "<TR><TD>現在の価格：</TD><TD><b>1,500 円</b></TD></TR>\n";
    std::string quantity = "<TR><TD>数量：</TD><TD>2</TD></TR>\n";
    std::string end = "<TR><TD>終了日時：</TD><TD>5月22日21時30分</TD></TR>\n";
    std::string desired = "<TR><TD><b>希望落札価格：</b></TD><TD bgcolor=ffffcc><b>9,000 円</b></TD></TR>\n";
    std::string reserve;
    std::string footer = "<HR><SMALL>Copyright (C) 2026 Vanto Japan. All Rights Reserved.<BR>\n";
};

// The rows come first, then the reserve notice, then the Q&A link. After that follow the saved
// part and the footer, whose "<HR><SMALL>...<BR>" line ends the part.
std::string ItemPage(const ItemRows& rows = {}) {
    return "<html><body>\n<table>\n" + rows.price + rows.quantity + rows.end + rows.desired + "</table>\n" +
           rows.reserve + "<font><a href=\"/jp/show/qanda?aID=x123\">Q&A</a>\n</font>" + ITEM_PART +
           rows.footer + "</body></html>\n";
}

// The bid-history part also starts right after the Q&A link's closing font tag, and it ends before
// "<p>end</p>".
const std::string HISTORY_PART =
    "<br>\n<CENTER><table><tr><td>demo</td><td>1,500 円</td></tr></table></CENTER>\n";
std::string BidHistoryPage() {
    return "<html><body>\n<font><a href=\"x\">Q&A</a></font>" + HISTORY_PART + "<p>end</p></body></html>\n";
}

// The questions part starts after the heading row with 日時 and runs through "</TABLE>" and its line
// break, stopping before the form.
const std::string QANDA_PART = "\n<TR><TD>送料は？</TD><TD>5/20</TD></TR>\n</TABLE>\n";
std::string QuestionsPage() {
    return "<html><body>\n<TABLE><TR><TH><FONT SIZE=-1 color=000000>日時</FONT></TH></TR>" + QANDA_PART +
           "<FORM METHOD=post ACTION=\"/jp/config/question\"></FORM></body></html>\n";
}

class ItemSummaryTest : public ::testing::Test {
protected:
    // Pages are written in Shift_JIS here and stored converted to EUC-JP.
    void Serve(const std::string& target, const std::string& sjisPage) {
        h.server.SetPage(HOST, target, test::SjisToEucJp(sjisPage));
    }
    // All three modes write the same file, the cache folder plus the item identifier, so each
    // summary replaces the one before it.
    std::string CacheFile() const { return GetCacheFolder() + "/x123"; }

    ItemHarness h;
    test::RecordingButtonBar bar;
};

// Serves each of the three pages in turn, and checks that the right part lands in the shared cache
// file and that the path returned is that file.
TEST_F(ItemSummaryTest, EachModeSavesItsPartUnderTheItemIdentifier) {
    struct Case {
        SummaryMode mode;
        std::string target;
        std::string page;
        std::string part;
    };
    const Case cases[] = {
        {SUMMARY_ITEM_PAGE, "/jp/auction/x123", ItemPage(), ITEM_PART},
        {SUMMARY_BID_HISTORY, "/jp/show/bid_hist?aID=x123", BidHistoryPage(), HISTORY_PART},
        {SUMMARY_QANDA, "/jp/show/qanda?aID=x123", QuestionsPage(), QANDA_PART},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Serve(c.target, c.page);
        const std::string path = ShowItemSummary(std::string("http://") + HOST + c.target, c.mode, bar);
        EXPECT_EQ(path, CacheFile());
        EXPECT_EQ(test::ReadFileBytes(path), c.part);
    }
    EXPECT_TRUE(h.messages.shown.empty());
    // The item page's summary stays beside its bid history and questions.
    EXPECT_EQ(bar.SummaryFields().price, "1,500");
    EXPECT_EQ(bar.summariesShown, 1);
}

TEST_F(ItemSummaryTest, ItemPageFillsTheSummaryFields) {
    Serve("/jp/auction/x123", ItemPage());
    ASSERT_FALSE(ShowItemSummaryUrl(ITEM_URL, bar).empty());
    const ItemSummaryFields& fields = bar.SummaryFields();
    EXPECT_EQ(fields.price, "1,500");
    EXPECT_EQ(fields.quantity, "2");
    EXPECT_EQ(fields.desired, "9,000");
    // With no reserve notice, the reserve field is a single space.
    EXPECT_EQ(fields.reserve, " ");
    // The end field is the date and time followed by 残, a signed three-digit count and a unit.
    // From the cases, the harness time is 18:30 on 22 May, so 21:30 is exactly three hours away
    // and gives 残003H.
    EXPECT_EQ(fields.end, "05/22 21:30 残003H");
    EXPECT_EQ(bar.summariesShown, 1);
}

TEST_F(ItemSummaryTest, FieldsOfUnusualPages) {
    struct Case {
        const char* name;
        ItemRows rows;
        std::string ItemSummaryFields::*field;
        std::string expected;
    };
    ItemRows noDesired;
    noDesired.desired.clear();
    ItemRows reserve;
    reserve.reserve =
        "・設定された<b>最低落札価格</b>に<b><font color=red>まだ達していません。</font></b><br>\n";
    ItemRows soon;
    soon.end = "<TR><TD>終了日時：</TD><TD>5月22日19時15分</TD></TR>\n";
    ItemRows almost;
    almost.end = "<TR><TD>終了日時：</TD><TD>5月22日22時29分</TD></TR>\n";
    ItemRows ended;
    ended.end = "<TR><TD>終了日時：</TD><TD>5月22日17時00分</TD></TR>\n";
    ItemRows noEnd;
    noEnd.end.clear();
    ItemRows garbledEnd;
    garbledEnd.end = "<TR><TD>終了日時：</TD><TD>未定分</TD></TR>\n";
    // Without a desired-price row, the field reads "希望価無". The 19:15 end is 45 minutes away, so it
    // is shown in minutes. The 22:29 end is 3 h 59 min away and is cut to 003H. The 17:00 end was
    // 90 minutes ago and becomes -01H. A missing or unreadable end row leaves the field empty.
    const Case cases[] = {
        {"no desired price", noDesired, &ItemSummaryFields::desired, "希望価無"},
        {"reserve not reached", reserve, &ItemSummaryFields::reserve, "有"},
        {"45 minutes left", soon, &ItemSummaryFields::end, "05/22 19:15 残045M"},
        {"3 hours 59 minutes left", almost, &ItemSummaryFields::end, "05/22 22:29 残003H"},
        {"ended 90 minutes ago", ended, &ItemSummaryFields::end, "05/22 17:00 残-01H"},
        {"no end-time row", noEnd, &ItemSummaryFields::end, ""},
        {"end time without its units", garbledEnd, &ItemSummaryFields::end, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Serve("/jp/auction/x123", ItemPage(c.rows));
        ASSERT_FALSE(ShowItemSummaryUrl(ITEM_URL, bar).empty());
        EXPECT_EQ(bar.SummaryFields().*c.field, c.expected);
    }
}

// On 31 December at noon, an end of 1 January with no year is taken as the next year, which is 24
// hours ahead.
TEST_F(ItemSummaryTest, JanuaryEndSeenInDecemberIsNextYear) {
    h.now = test::LocalTime(2026, 12, 31, 12, 0);
    ItemRows rows;
    rows.end = "<TR><TD>終了日時：</TD><TD>1月1日12時00分</TD></TR>\n";
    Serve("/jp/auction/x123", ItemPage(rows));
    ASSERT_FALSE(ShowItemSummaryUrl(ITEM_URL, bar).empty());
    EXPECT_EQ(bar.SummaryFields().end, "01/01 12:00 残024H");
}

// Reads a good page first, so the fields hold values that the failures below must not change.
TEST_F(ItemSummaryTest, FailuresAreReportedAndLeaveTheFieldsAlone) {
    Serve("/jp/auction/x123", ItemPage());
    ASSERT_FALSE(ShowItemSummaryUrl(ITEM_URL, bar).empty());
    const ItemSummaryFields before = bar.SummaryFields();

    ItemRows noFooter;
    // Without "<BR>" after the marker there is no footer, so the part cannot be cut and the page
    // is treated as unreadable.
    noFooter.footer = "<HR><SMALL>no line end here\n";
    const std::string unreadable = ItemPage(noFooter);
    Serve("/jp/auction/x123", unreadable);
    EXPECT_EQ(ShowItemSummaryUrl(ITEM_URL, bar), "");
    // An unreadable page is saved to the 070004 dump file exactly as served.
    EXPECT_EQ(h.Dump(DUMP_ERR_070004), unreadable);

    // The unserved item and the empty URL both fail at the fetch, with code 070002.
    EXPECT_EQ(ShowItemSummaryUrl("http://page3.vanto.test/jp/auction/missing", bar), "");
    EXPECT_EQ(ShowItemSummaryUrl("", bar), "");

    const std::vector<std::string> expected = {"htmlﾌｧｲﾙの解析に失敗しました(070004)",
                                               "htmlﾌｧｲﾙの取得に失敗しました(070002)",
                                               "htmlﾌｧｲﾙの取得に失敗しました(070002)"};
    EXPECT_EQ(h.MessageTexts(), expected);
    for (const auto& shown : h.messages.shown)
        EXPECT_EQ(shown.buttons, MessageButtons::AbortRetryIgnore);
    EXPECT_EQ(bar.SummaryFields().end, before.end);
    EXPECT_EQ(bar.SummaryFields().price, before.price);
    EXPECT_EQ(bar.summariesShown, 1);
}

// The footer is the first "<HR><SMALL>" with "<BR>" after it on its own line.
TEST_F(ItemSummaryTest, TheFooterIsTheFirstMarkerWithALineBreakTagOnItsLine) {
    struct Case {
        const char* name;
        std::string footer;
        std::string partAfterItem; // what the saved part holds after ITEM_PART
    };
    const std::string real = "<HR><SMALL>Copyright<BR>\n";
    // The first case's marker has its "<BR>" only on the next line, so the part runs on to the
    // real footer. In the second case, the first marker has no "<BR>" after it on the line, yet
    // the part still stops at it. In the third, "<BR>" comes before the marker on its line, so
    // that line stays in the part. The fourth shows that a last line with no line break still
    // counts.
    const Case cases[] = {
        {"a tag on the next line does not count", "<HR><SMALL>a\n<BR>\n" + real, "<HR><SMALL>a\n<BR>\n"},
        {"markers without the tag before it on the line", "<HR><SMALL>x<HR><SMALL>y<BR>\n", ""},
        {"a marker after the tag on its line is passed over", "<BR><HR><SMALL>z\n" + real, "<BR><HR><SMALL>z\n"},
        {"the tag ends the page's last line", "<HR><SMALL>end<BR>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemRows rows;
        rows.footer = c.footer;
        Serve("/jp/auction/x123", ItemPage(rows));
        const std::string path = ShowItemSummaryUrl(ITEM_URL, bar);
        ASSERT_EQ(path, CacheFile());
        EXPECT_EQ(test::ReadFileBytes(path), ITEM_PART + c.partAfterItem);
    }

    ItemRows noTag;
    // "<BR" without its closing bracket is not the tag, so no footer is found and no path is
    // returned.
    noTag.footer = "<HR><SMALL>a\n<HR><SMALL>b\n<BR";
    Serve("/jp/auction/x123", ItemPage(noTag));
    EXPECT_EQ(ShowItemSummaryUrl(ITEM_URL, bar), "");
}

// Issue 7, fault 2: many "<HR><SMALL>" on one long line without "<BR>" after
// them made every occurrence scan to the line's end again (1 MB: 43 s).
TEST_F(ItemSummaryTest, ManyFooterMarkersOnOneLongLineAreOnePass) {
    // Builds at least 1 MiB of markers on one line with no "<BR>". The time limit of 3 seconds
    // checks that finding the footer does not scan to the end of the line again for each marker.
    std::string junk;
    while (junk.size() < (1u << 20))
        junk += "<HR><SMALL>";
    for (const bool tagLater : {true, false}) {
        SCOPED_TRACE(tagLater ? "the real footer on a later line" : "no footer at all");
        ItemRows rows;
        rows.footer = junk + "\n" + (tagLater ? "<HR><SMALL>(C)<BR>\n" : "");
        Serve("/jp/auction/x123", ItemPage(rows));

        const auto start = std::chrono::steady_clock::now();
        const std::string path = ShowItemSummaryUrl(ITEM_URL, bar);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        EXPECT_LT(seconds, 3.0);
        // With the real footer on a later line, the whole junk line is kept as part of the saved
        // item part.
        if (tagLater)
            EXPECT_EQ(test::ReadFileBytes(path), ITEM_PART + junk + "\n");
        else
            EXPECT_EQ(path, "");
    }
}

TEST_F(ItemSummaryTest, CacheFileThatCannotBeWrittenGivesNoPath) {
    Serve("/jp/auction/x123", ItemPage());
    // A folder where the file should go: an older copy must not be shown as this one.
    std::filesystem::create_directories(CacheFile());
    EXPECT_EQ(ShowItemSummaryUrl(ITEM_URL, bar), "");
}

TEST(ItemPageUrlsTest, AddressesOnTheCurrentPagesHost) {
    ItemPageUrls urls;
    // The host comes from the current page, page3, while the identifier abc123 is taken from the
    // addresses. The three results are the item, bid-history and questions addresses on that host.
    ASSERT_TRUE(BuildItemPageUrls("http://page3.vanto.test/jp/show/bid_hist?aID=abc123",
                                  "http://page.vanto.test/jp/auction/abc123", urls));
    EXPECT_EQ(urls.itemPage, "http://page3.vanto.test/jp/auction/abc123");
    EXPECT_EQ(urls.bidHistory, "http://page3.vanto.test/jp/show/bid_hist?aID=abc123");
    EXPECT_EQ(urls.questions, "http://page3.vanto.test/jp/show/qanda?aID=abc123");

    // An item URL with an empty identifier still builds addresses, ending in an empty aID.
    ASSERT_TRUE(
        BuildItemPageUrls("http://page.vanto.test/jp/auction/", "http://page.vanto.test/jp/auction/", urls));
    EXPECT_EQ(urls.itemPage, "http://page.vanto.test/jp/auction/");
    EXPECT_EQ(urls.questions, "http://page.vanto.test/jp/show/qanda?aID=");

    ItemPageUrls untouched;
    // An address off the primary site, or an empty one, returns false and leaves urls as it was.
    EXPECT_FALSE(
        BuildItemPageUrls("http://www.sorel.test/item/1", "http://www.sorel.test/item/1", untouched));
    EXPECT_FALSE(BuildItemPageUrls("", "", untouched));
    EXPECT_EQ(untouched.itemPage, "");
}

// Starts with the item made current on the bar and checks that the page buttons move the current
// page, while a reload keeps the mode of the page shown.
TEST_F(ItemSummaryTest, PageButtonsMoveTheCurrentPageAndReloadKeepsItsMode) {
    Serve("/jp/auction/x123", ItemPage());
    Serve("/jp/show/bid_hist?aID=x123", BidHistoryPage());
    test::FakeBrowser browser;
    bar.SetCurrentItem(ITEM_URL, "古い時計");

    // OpenCurrentItemPage moves the current page to the mode's address on the same host, keeps the
    // item URL, writes the part to the cache file and shows that file in the browser.
    OpenCurrentItemPage(SUMMARY_BID_HISTORY, bar, browser);
    EXPECT_EQ(bar.CurrentPageUrl(), "http://page3.vanto.test/jp/show/bid_hist?aID=x123");
    EXPECT_EQ(bar.CurrentItemUrl(), ITEM_URL);
    EXPECT_EQ(test::ReadFileBytes(CacheFile()), HISTORY_PART);

    // The reload reads the bid history again as a bid history.
    std::filesystem::remove(CacheFile());
    ReloadCurrentPage(bar, browser);
    EXPECT_TRUE(h.MessageTexts().empty());
    ASSERT_EQ(browser.shown.size(), 2u);
    EXPECT_EQ(browser.shown[0], CacheFile());
    EXPECT_EQ(browser.shown[1], CacheFile());
    EXPECT_EQ(test::ReadFileBytes(CacheFile()), HISTORY_PART);
    EXPECT_EQ(bar.CurrentPageUrl(), "http://page3.vanto.test/jp/show/bid_hist?aID=x123");

    // Another item made current is shown, and reloaded, as an item page.
    bar.SetCurrentItem(ITEM_URL, "古い時計");
    ReloadCurrentPage(bar, browser);
    EXPECT_TRUE(h.MessageTexts().empty());
    EXPECT_EQ(test::ReadFileBytes(CacheFile()), ITEM_PART);

    OpenCurrentItemPage(SUMMARY_ITEM_PAGE, bar, browser);
    EXPECT_EQ(bar.CurrentPageUrl(), ITEM_URL);
    EXPECT_EQ(test::ReadFileBytes(CacheFile()), ITEM_PART);

    // A page that cannot be read leaves the current page where it was.
    EXPECT_FALSE(OpenCurrentItemPage(SUMMARY_QANDA, bar, browser));
    EXPECT_EQ(h.MessageTexts(), std::vector<std::string>{"htmlﾌｧｲﾙの取得に失敗しました(070002)"});
    EXPECT_EQ(bar.CurrentPageUrl(), ITEM_URL);
    EXPECT_EQ(browser.shown.size(), 4u);

    // Not an item of the primary site: the buttons do nothing.
    bar.SetCurrentItem("http://www.sorel.test/item/9", "他");
    // For an item off the primary site, both buttons return false and show nothing, and the
    // current page is that item's URL.
    EXPECT_FALSE(OpenCurrentItemPage(SUMMARY_QANDA, bar, browser));
    EXPECT_FALSE(ReloadCurrentPage(bar, browser));
    EXPECT_EQ(browser.shown.size(), 4u);
    EXPECT_EQ(bar.CurrentPageUrl(), "http://www.sorel.test/item/9");
}

} // namespace
} // namespace kelo
