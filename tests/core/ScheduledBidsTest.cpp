// Scheduled bids against a loopback site with the site's and the machine's
// clocks in the test's hands: when a bid leaves, that it is marked before it
// leaves, what a kill or a closed Kelo leaves behind, the automatic re-bids,
// failures and the store file itself.

#include "ItemFakes.h"
#include "RecordingFetchWait.h"
#include "base/NetworkOperation.h"
#include "base/SleepInhibitor.h"
#include "item/BidGroups.h"
#include "item/ScheduledBids.h"
#include "net/PageFetch.h"
#include "net/SiteClock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace kelo {
namespace {

using test::ItemHarness;
using test::QueryField;
using Reply = test::PageServer::Reply;

constexpr const char* HOST = "page3.vanto.test";
constexpr const char* ITEM_URL = "http://page3.vanto.test/jp/auction/x123";
constexpr long long SITE_START_MS = 1'780'000'000'000LL;

const std::string ITEM_PAGE = "<html><body>\nようこそ、<b>demo</b>さん\n"
                              "<form action=\"http://page3.vanto.test/jp/show/bidpreview?\" method=get>\n"
                              "<input type=hidden NAME=ItemID VALUE=x123>\n"
                              "<input type=hidden name=itemStyles VALUE=\"0\">\n"
                              "<input type=hidden name=sellerNegative VALUE=0>\n"
                              "<input type=hidden name=login value=demo>\n"
                              "<input type=hidden name=cc VALUE=jp>\n"
                              "<input type=hidden name=Quantity value=1>\n"
                              "<input type=hidden name=\"bidType\" value=\"auto\">\n"
                              "<input type=submit value=\"入札\"></form>\n</body></html>\n";

const std::string CONFIRMATION_PAGE =
    "<html><body>\n<form action=\"http://page3.vanto.test/jp/config/placebid\" method=get>\n"
    "<input type=hidden name=itemStyles value=\"0\">\n"
    "<input type=hidden NAME=ItemID VALUE=x123>\n"
    "<input type=hidden name=login value=\"demo\">\n"
    "<input type=hidden name=cc VALUE=jp>\n"
    "<input type=hidden name=Quantity value=1>\n"
    "<input type=hidden name=bidType value=auto>\n"
    "<input type=hidden NAME=a value=\"tok\">\n"
    "<input type=submit value=\"入札\"></form>\n</body></html>\n";

std::string RebidPage(const std::string& needed) {
    return "<html><body>\n<big><font ><b>Vanto!オークション - 再入札</b></font></big>\n"
           "<table><tr><td><FORM action=\"http://page3.vanto.test/jp/config/rebid1\" method=GET>\n"
           "<input type=hidden NAME=a value=tok1>\n<table>\n"
           "<TR><TD><font>最高入札額にするための額：</font></TD><TD><font color=000000>" +
           needed +
           " 円</font></TD></TR>\n</table>\n<input type=text name=Bid></form></td></tr></table>\n"
           "</body></html>\n";
}

const std::string HIGHEST_PAGE =
    "<html><body>\n<b>あなたの入札額が現在の最高値です。<br>\n</b></body></html>\n";

class ScheduledBidsTest : public ::testing::Test {
protected:
    ScheduledBidsTest() : store(h.work / "scheduled-bids.txt") {
        SetMonotonicSource([this] { return mono; });
        // The machine's clock is a day off the site's: it must not matter.
        SetWallClockSource([this] { return wall; });
        ResetSiteClock();
        h.server.SetResponder(HOST, "/time", [this](const test::PageServer::Request&) {
            return Reply{200, "ok", {{"X-Site-Time-Ms", std::to_string(siteMs)}}};
        });
        for (const char* item : {"x123", "x1", "x2", "x3"})
            h.server.SetPage(HOST, std::string("/jp/auction/") + item, test::SjisToEucJp(ITEM_PAGE));
        h.server.SetResponder(HOST, "/jp/show/bidpreview", [](const test::PageServer::Request&) {
            return Reply{200, test::SjisToEucJp(CONFIRMATION_PAGE), {}};
        });
        for (const char* path : {"/jp/config/placebid", "/jp/config/rebid1"})
            h.server.SetResponder(HOST, path, [this](const test::PageServer::Request&) {
                fileAtBid.push_back(test::ReadFileBytes(h.work / "scheduled-bids.txt"));
                bidArrived = true;
                if (bidAnswers.empty())
                    return Reply{500, "", {}};
                const std::string page = bidAnswers.front();
                bidAnswers.pop_front();
                return Reply{200, test::SjisToEucJp(page), {}};
            });
    }
    ~ScheduledBidsTest() override {
        SetMonotonicSource(nullptr);
        SetWallClockSource(nullptr);
        ResetSiteClock();
    }

    // The site's clock reads siteMs when the monotonic clock reads mono.
    void SyncSiteClock() {
        std::string page;
        ASSERT_TRUE(FetchPage(HOST, "/time", page));
    }

    ScheduledBid Bid(int max = 3000, long long endMs = SITE_START_MS + 60'000) {
        ScheduledBid bid;
        bid.url = ITEM_URL;
        bid.title = "古い時計";
        bid.maxAmount = max;
        bid.endMs = endMs;
        return bid;
    }
    void Schedule(const ScheduledBid& bid) {
        std::string refusal;
        ASSERT_TRUE(store.Schedule(bid, refusal)) << refusal;
    }
    // What the file holds after a kill between the mark and the answer.
    void MarkInFlight(const std::string& url, pid_t sender) {
        std::string text = test::ReadFileBytes(h.work / "scheduled-bids.txt");
        const std::size_t line = text.rfind('\n', text.find("\t" + url + "\t")) + 1;
        text.replace(line, 7, "in-flight");
        text.insert(text.find('\n', line), "sent by process " + std::to_string(sender));
        test::WriteFileBytes(h.work / "scheduled-bids.txt", text);
    }
    std::vector<std::string> BidTargets() const {
        std::vector<std::string> bids;
        for (const std::string& target : h.server.Targets(HOST))
            if (target.rfind("/jp/config/", 0) == 0)
                bids.push_back(target);
        return bids;
    }

    ItemHarness h;
    long long mono = 5'000;
    long long wall = SITE_START_MS + 86'400'000;
    long long siteMs = SITE_START_MS;
    ScheduledBids store;
    std::deque<std::string> bidAnswers;
    std::vector<std::string> fileAtBid;
    std::atomic<bool> bidArrived = false;
};

TEST(SiteClockTest, HttpDates) {
    struct Case {
        const char* text;
        bool ok;
        long long ms;
    };
    const Case cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", true, 784111777000LL},
        {"Thu, 01 Jan 1970 00:00:00 GMT", true, 0},
        {"Sun, 06 Nov 1994 08:49:37 JST", false, 0},
        {"Sun, 06 Foo 1994 08:49:37 GMT", false, 0},
        {"06 Nov 1994 08:49:37 GMT", false, 0},
        {"Sun, 06 Nov 1994 25:49:37 GMT", false, 0},
    };
    for (const Case& c : cases) {
        long long ms = -1;
        EXPECT_EQ(ParseHttpDateMs(c.text, ms), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(ms, c.ms) << c.text;
        }
    }
}

TEST(SiteClockTest, FollowsTheSiteAndTheMonotonicClockNotTheWallClock) {
    long long mono = 1'000;
    long long wall = 50'000'000;
    SetMonotonicSource([&mono] { return mono; });
    SetWallClockSource([&wall] { return wall; });
    ResetSiteClock();

    EXPECT_EQ(SiteNowMs(), 50'000'000); // the machine's clock until the site speaks
    wall += 3'600'000;                  // a jump of the machine's clock moves nothing
    mono += 10;
    EXPECT_EQ(SiteNowMs(), 50'000'010);

    // Date headers: whole seconds, the site's clock is at least there; the
    // latest bound is kept unless the site's clock went back by far.
    NoteSiteHeader("Date: Thu, 01 Jan 1970 02:00:00 GMT\r\n");
    EXPECT_TRUE(SiteClockKnown());
    EXPECT_EQ(SiteNowMs(), 7'200'000);
    NoteSiteHeader("date: Thu, 01 Jan 1970 01:59:59 GMT\r\n");
    EXPECT_EQ(SiteNowMs(), 7'200'000);
    NoteSiteHeader("Date: Thu, 01 Jan 1970 01:00:00 GMT\r\n");
    EXPECT_EQ(SiteNowMs(), 3'600'000);

    // The millisecond header wins over any Date after it.
    NoteSiteHeader("X-Site-Time-Ms: 9000000123\r\n");
    mono += 500;
    wall -= 7'200'000;
    NoteSiteHeader("Date: Thu, 01 Jan 1970 05:00:00 GMT\r\n");
    EXPECT_EQ(SiteNowMs(), 9'000'000'623);

    EXPECT_EQ(NotedAuctionEndMs(), -1);
    NoteSiteHeader("X-Auction-End-Ms: 9000060000\r\n");
    NoteSiteHeader("X-Auction-End-Ms: soon\r\n");
    EXPECT_EQ(NotedAuctionEndMs(), 9'000'060'000);

    SetMonotonicSource(nullptr);
    SetWallClockSource(nullptr);
    ResetSiteClock();
}

TEST_F(ScheduledBidsTest, FiresAtEndMinusLeadOnTheSiteClockMarkedBeforeItLeaves) {
    SyncSiteClock();
    Schedule(Bid(3000, SITE_START_MS + 60'000));
    bidAnswers = {HIGHEST_PAGE};

    mono += 60'000 - 8'000 - 1; // one millisecond before the moment
    EXPECT_TRUE(store.FireDue("secret").empty());
    EXPECT_TRUE(h.server.Targets(HOST).size() == 1); // only the clock

    mono += 1;
    const std::vector<ScheduledBid> fired = store.FireDue("secret");
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].state, ScheduledBidState::Leads) << fired[0].outcome;
    const std::vector<std::string> bids = BidTargets();
    ASSERT_EQ(bids.size(), 1u);
    EXPECT_EQ(QueryField(bids[0], "Bid"), "3000");
    EXPECT_EQ(QueryField(bids[0], "passwd"), "secret");
    ASSERT_EQ(fileAtBid.size(), 1u);
    EXPECT_NE(fileAtBid[0].find("in-flight\t3000\t"), std::string::npos) << fileAtBid[0];

    // Fired once: neither this store nor a fresh one sends it again.
    mono += 100;
    EXPECT_TRUE(store.FireDue("secret").empty());
    ScheduledBids reread(h.work / "scheduled-bids.txt");
    ASSERT_TRUE(reread.Load(SiteNowMs()));
    ASSERT_EQ(reread.Bids().size(), 1u);
    EXPECT_EQ(reread.Bids()[0].state, ScheduledBidState::Leads);
    EXPECT_TRUE(reread.FireDue("secret").empty());
    EXPECT_EQ(BidTargets().size(), 1u);
    EXPECT_TRUE(h.messages.shown.empty());
}

TEST_F(ScheduledBidsTest, FiresInsideAListingsFetchUntouchedByTheListingsCancel) {
    SyncSiteClock();
    Schedule(Bid(3000, SITE_START_MS + 8'000)); // due now
    bidAnswers = {HIGHEST_PAGE};
    h.server.SetResponder("search.vanto.test", "/slow", [](const test::PageServer::Request&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return Reply{200, "rows", {}};
    });

    // A listing holds the network; the front end's timer runs in its pump.
    std::vector<ScheduledBid> fired;
    test::RecordingFetchWait wait;
    wait.onCall = [&](int) {
        for (const ScheduledBid& bid : store.FireDue("secret"))
            fired.push_back(bid);
    };
    const NetworkOperation listing;
    // The user stops the listing just as the bid reaches the site: the
    // listing stops, the bid does not.
    const FetchCancelScope stopListing([this] { return bidArrived.load(); });
    std::string page;
    EXPECT_FALSE(FetchPage("search.vanto.test", "/slow", page));
    EXPECT_TRUE(FetchWasCancelled());

    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].state, ScheduledBidState::Leads) << fired[0].outcome;
    EXPECT_EQ(BidTargets().size(), 1u);
    EXPECT_EQ(wait.started, 1) << "the nested fetches are not the waiter's";
    EXPECT_EQ(wait.finished, 1);
    EXPECT_TRUE(h.messages.shown.empty()) << "no busy message for the scheduled bid";

    // The user's own commands are still refused while the listing runs.
    const NetworkOperation command;
    EXPECT_FALSE(command.Started());
}

TEST_F(ScheduledBidsTest, RebidsWithTheNeededAmountWhileWithinTheMaximum) {
    struct Case {
        const char* name;
        std::vector<std::string> answers;
        ScheduledBidState state;
        std::vector<std::string> amounts; // Bid of each bid request
    };
    const Case cases[] = {
        {"needed within", {RebidPage("2,800"), HIGHEST_PAGE}, ScheduledBidState::Leads, {"3000", "2800"}},
        {"needed is the maximum", {RebidPage("3,000"), HIGHEST_PAGE}, ScheduledBidState::Leads, {"3000", "3000"}},
        {"needed above", {RebidPage("3,100")}, ScheduledBidState::Outbid, {"3000"}},
        {"site fails", {}, ScheduledBidState::Failed, {"3000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSiteClock();
        SyncSiteClock();
        h.server.ClearRequests();
        Schedule(Bid(3000, SiteNowMs() + 8'000));
        bidAnswers.assign(c.answers.begin(), c.answers.end());
        const std::vector<ScheduledBid> fired = store.FireDue("secret");
        ASSERT_EQ(fired.size(), 1u);
        EXPECT_EQ(fired[0].state, c.state) << fired[0].outcome;
        std::vector<std::string> amounts;
        for (const std::string& target : BidTargets())
            amounts.push_back(QueryField(target, "Bid"));
        EXPECT_EQ(amounts, c.amounts);
        if (c.state == ScheduledBidState::Outbid) {
            EXPECT_NE(fired[0].outcome.find("3100"), std::string::npos) << fired[0].outcome;
        }
        if (c.state == ScheduledBidState::Failed) {
            EXPECT_NE(fired[0].outcome.find("090002"), std::string::npos) << fired[0].outcome;
        }
        EXPECT_EQ(store.Find(ITEM_URL)->state, c.state);
    }
}

TEST_F(ScheduledBidsTest, AKillInFlightAndAClosedKeloNeverSendLate) {
    ScheduledBid inFlight = Bid(3000, SITE_START_MS + 4'000);
    inFlight.url = "http://page3.vanto.test/jp/auction/x1";
    ScheduledBid passed = Bid(3000, SITE_START_MS + 6'000); // its moment was 2 s ago
    passed.url = "http://page3.vanto.test/jp/auction/x2";
    ScheduledBid inGrace = Bid(3000, SITE_START_MS + 8'000 - 500);
    inGrace.url = "http://page3.vanto.test/jp/auction/x3";
    ScheduledBid later = Bid(3000, SITE_START_MS + 60'000);
    for (const ScheduledBid& bid : {inFlight, passed, inGrace, later})
        Schedule(bid);
    // A kill between the mark and the answer leaves the mark on disk, with
    // the pid of a process that is gone; a mark of a running process (another
    // Kelo sending it now) stays as it is.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    ScheduledBid sending = Bid(3000, SITE_START_MS + 4'000);
    sending.url = "http://page3.vanto.test/jp/auction/x4";
    Schedule(sending);
    MarkInFlight(inFlight.url, gone);
    MarkInFlight(sending.url, getppid());

    SyncSiteClock();
    ScheduledBids restarted(h.work / "scheduled-bids.txt");
    ASSERT_TRUE(restarted.Load(SiteNowMs()));
    std::vector<ScheduledBidState> states;
    for (const ScheduledBid& bid : restarted.Bids())
        states.push_back(bid.state);
    EXPECT_EQ(states, (std::vector<ScheduledBidState>{ScheduledBidState::Failed, ScheduledBidState::Missed,
                                                       ScheduledBidState::Pending, ScheduledBidState::Pending,
                                                       ScheduledBidState::InFlight}));
    EXPECT_NE(restarted.Bids()[0].outcome.find("中断されました"), std::string::npos);
    // The verdicts are on disk, not only in this process.
    EXPECT_NE(test::ReadFileBytes(h.work / "scheduled-bids.txt").find("missed\t"), std::string::npos);

    // Only the one within its grace goes, the rest are never sent.
    bidAnswers = {HIGHEST_PAGE};
    const std::vector<ScheduledBid> fired = restarted.FireDue("secret");
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].url, inGrace.url);
    EXPECT_EQ(BidTargets().size(), 1u);
    EXPECT_EQ(restarted.NextFireAtMs(), later.FireAtMs());

    // A store that was loaded before the moment and only asked after the
    // grace does not send late either.
    mono += 60'000;
    const std::vector<ScheduledBid> late = restarted.FireDue("secret");
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].state, ScheduledBidState::Missed);
    EXPECT_EQ(BidTargets().size(), 1u);
}

TEST_F(ScheduledBidsTest, AStalledSiteIsGivenUpAtTheEnd) {
    SetMonotonicSource(nullptr);
    ResetSiteClock();
    siteMs = wall; // the site's clock as the fixture's wall clock read now
    SyncSiteClock();
    h.server.SetStalledPage(HOST, "/jp/show/bidpreview?ItemID=x123&itemStyles=0&sellerNegative=0&login=demo"
                                  "&cc=jp&Quantity=1&bidType=auto&Bid=3000&passwd=secret",
                            test::SjisToEucJp(CONFIRMATION_PAGE));
    ScheduledBid bid = Bid(3000, SiteNowMs() + 1'200);
    bid.leadSeconds = 2; // the moment passed 800 ms ago: still within the grace
    Schedule(bid);

    const std::vector<ScheduledBid> fired = store.FireDue("secret");
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].state, ScheduledBidState::Failed);
    EXPECT_NE(fired[0].outcome.find("終了までにｻｲﾄが応答しませんでした"), std::string::npos)
        << fired[0].outcome;
    EXPECT_GE(SiteNowMs(), bid.endMs);
    EXPECT_LT(SiteNowMs(), bid.endMs + 1'000);
    EXPECT_TRUE(BidTargets().empty());
    EXPECT_TRUE(store.FireDue("secret").empty());
}

TEST_F(ScheduledBidsTest, StoreKeepsEveryFieldOwnerOnlyAndChangesOnlyPendingBids) {
    ScheduledBid bid = Bid(12345, SITE_START_MS + 90'000);
    bid.title = "古い\t時計\n箱付き";
    bid.quantity = 3;
    bid.leadSeconds = 15;
    Schedule(bid);
    ScheduledBid other = Bid(500, SITE_START_MS + 30'000);
    other.url = "http://page3.vanto.test/jp/auction/y9";
    Schedule(other);
    bid.maxAmount = 20000; // changed before it fires: replaced, not added
    Schedule(bid);

    struct stat st {};
    ASSERT_EQ(stat((h.work / "scheduled-bids.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    ScheduledBids reread(h.work / "scheduled-bids.txt");
    ASSERT_TRUE(reread.Load(SITE_START_MS));
    ASSERT_EQ(reread.Bids().size(), 2u);
    const ScheduledBid& back = reread.Bids()[0];
    EXPECT_EQ(back.url, ITEM_URL);
    EXPECT_EQ(back.title, "古い 時計 箱付き");
    EXPECT_EQ(back.maxAmount, 20000);
    EXPECT_EQ(back.quantity, 3);
    EXPECT_EQ(back.leadSeconds, 15);
    EXPECT_EQ(back.endMs, SITE_START_MS + 90'000);
    EXPECT_EQ(back.state, ScheduledBidState::Pending);

    // The site moved the end: the pending bid follows, on disk.
    EXPECT_TRUE(reread.Move(ITEM_URL, SITE_START_MS + 80'000));
    ScheduledBids moved(h.work / "scheduled-bids.txt");
    ASSERT_TRUE(moved.Load(SITE_START_MS));
    EXPECT_EQ(moved.Find(ITEM_URL)->endMs, SITE_START_MS + 80'000);
    EXPECT_FALSE(reread.Move("http://page3.vanto.test/jp/auction/none", SITE_START_MS));

    std::string refusal;
    EXPECT_TRUE(reread.Remove(other.url, refusal));
    EXPECT_FALSE(reread.Remove(other.url, refusal));
    ScheduledBid bad = Bid(0);
    EXPECT_FALSE(reread.Schedule(bad, refusal));

    // A bid in flight can be neither changed nor cancelled.
    std::string text = test::ReadFileBytes(h.work / "scheduled-bids.txt");
    text.replace(text.find("pending"), 7, "in-flight");
    text += "garbage line\n";
    test::WriteFileBytes(h.work / "scheduled-bids.txt", text);
    EXPECT_FALSE(store.Schedule(bid, refusal));
    EXPECT_FALSE(store.Remove(ITEM_URL, refusal));
    EXPECT_FALSE(store.Move(ITEM_URL, SITE_START_MS));
    // A line that makes no bid is kept for the user to see.
    ASSERT_EQ(store.Bids().size(), 2u);
    EXPECT_EQ(store.Bids()[1].state, ScheduledBidState::Failed);
}

TEST_F(ScheduledBidsTest, EndOfAnItemPageIsTheStartOfItsMinute) {
    const std::time_t end = test::LocalTime(2026, 5, 23, 21, 7);
    EXPECT_EQ(ItemPageEndMs("<TR><TD>終了日時：</TD><TD>5月23日 21時07分</TD></TR>"), end * 1000LL);
    EXPECT_EQ(ItemPageEndMs("<TR><TD>終了日時：</TD><TD>13月23日 21時07分</TD></TR>"), -1);
    EXPECT_EQ(ItemPageEndMs("<TR><TD>終了日時：</TD><TD>未定</TD></TR>"), -1);
}

TEST_F(ScheduledBidsTest, ItemPageStateTellsPriceLeaderAndOutcome) {
    const std::string facts = "<td>ようこそ、<b>demo</b>さん [ログアウト]</td>\n"
                              "<TR><TD>現在の価格：</TD><TD><b>12,500 円</b></TD></TR>\n"
                              "<TR><TD>入札件数：</TD><TD>7 （<a href=\"h\">履歴</a>）</TD></TR>\n"
                              "<TR><TD>終了日時：</TD><TD>5月23日 21時07分</TD></TR>\n"
                              "<TR><TD>最高額入札者：</TD><TD>rival</TD></TR>\n";
    const std::string ended = "<center><font color=red><b>このオークションは終了しました。</b></font></center>\n";
    const struct {
        std::string page;
        AuctionOutcome outcome;
    } cases[] = {
        {facts + "<form action=\"bid_preview\">", AuctionOutcome::Running},
        {facts + ended + "<center><b>あなたが落札しました。</b></center>", AuctionOutcome::Won},
        {facts + ended + "<center><b>あなたは落札できませんでした。</b></center>", AuctionOutcome::Lost},
        {facts + ended, AuctionOutcome::Ended},
        // The member's words count only below the ended mark, not in a description above it.
        {"あなたが落札しました。" + facts + ended, AuctionOutcome::Ended},
    };
    for (const auto& c : cases) {
        const ItemPageState state = ReadItemPageState(c.page);
        EXPECT_EQ(state.outcome, c.outcome) << c.page;
        EXPECT_EQ(state.price, "12,500");
        EXPECT_EQ(state.bids, "7");
        EXPECT_EQ(state.highBidder, "rival");
        EXPECT_EQ(state.member, "demo");
        EXPECT_FALSE(state.MemberLeads());
        EXPECT_EQ(state.endMs, test::LocalTime(2026, 5, 23, 21, 7) * 1000LL);
    }
    const ItemPageState empty = ReadItemPageState("<html>no item here</html>");
    EXPECT_EQ(empty.endMs, -1);
    EXPECT_TRUE(empty.price.empty());
    EXPECT_FALSE(empty.MemberLeads()) << "a guest leads nothing, even where nobody bid";
    EXPECT_EQ(empty.outcome, AuctionOutcome::Running);
}

} // namespace
} // namespace kelo

namespace kelo {
namespace {

const std::string ENDED_WON_PAGE = "<html><body>\nようこそ、<b>demo</b>さん\n"
                                   "このオークションは終了しました。あなたが落札しました。\n</body></html>\n";
const std::string ENDED_LOST_PAGE = "<html><body>\nようこそ、<b>demo</b>さん\n"
                                    "このオークションは終了しました。あなたは落札できませんでした。\n</body></html>\n";

// Half a minute ahead the item page and the confirmation are read; at the
// moment only the bid leaves. A preparation that fails is tried again and,
// failing to the end, leaves the whole exchange for the moment; an end the
// site moved is followed.
TEST_F(ScheduledBidsTest, PreparedAheadOnlyTheBidLeavesAtTheMoment) {
    struct Case {
        const char* name;
        bool confirmationFails; // while preparing
        long long siteEndShift; // the end the item page's answer names, against the store's
        PrepareNotice::Kind notice;
        std::vector<std::string> atMoment; // paths requested at the moment
    };
    const Case cases[] = {
        {"prepared", false, 0, PrepareNotice::Kind::Prepared, {"/jp/config/placebid"}},
        {"preparing failed",
         true,
         0,
         PrepareNotice::Kind::Failed,
         {"/jp/auction/x9", "/jp/show/bidpreview", "/jp/config/placebid"}},
        {"end moved earlier", false, -5'000, PrepareNotice::Kind::EndMoved, {"/jp/config/placebid"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSiteClock();
        SyncSiteClock();
        const long long endMs = SiteNowMs() + 60'000;
        // An item of its own, whose page names the end in its header.
        const std::string url = "http://page3.vanto.test/jp/auction/x9";
        ScheduledBid bid = Bid(3000, endMs);
        bid.url = url;
        Schedule(bid);
        bool failing = c.confirmationFails;
        h.server.SetResponder(HOST, "/jp/show/bidpreview", [&failing](const test::PageServer::Request&) {
            return failing ? Reply{500, "", {}} : Reply{200, test::SjisToEucJp(CONFIRMATION_PAGE), {}};
        });
        h.server.SetResponder(HOST, "/jp/auction/x9", [&](const test::PageServer::Request&) {
            return Reply{200, test::SjisToEucJp(ITEM_PAGE), {{"X-Auction-End-Ms", std::to_string(endMs + c.siteEndShift)}}};
        });
        h.server.ClearRequests();
        mono += 60'000 - 8'000 - 40'000; // 40 s before the moment: too early
        EXPECT_TRUE(store.Prepare("secret").empty());
        mono += 10'000;
        std::vector<PrepareNotice> notices = store.Prepare("secret");
        ASSERT_FALSE(notices.empty());
        EXPECT_EQ(notices.front().kind, c.notice) << notices.front().text;
        EXPECT_TRUE(BidTargets().empty()) << "no bid while preparing";
        EXPECT_EQ(store.Find(url)->endMs, endMs + c.siteEndShift);
        if (c.confirmationFails) {
            // Tried again only after a pause, and never as a bid.
            EXPECT_TRUE(store.Prepare("secret").empty());
            mono += 27'500; // within the last seconds: left for the moment
            EXPECT_TRUE(store.Prepare("secret").empty());
            failing = false;
        }
        h.server.ClearRequests();
        mono = mono + (store.Find(url)->FireAtMs() - SiteNowMs());
        bidAnswers = {HIGHEST_PAGE};
        const std::vector<ScheduledBid> fired = store.FireDue("secret");
        ASSERT_EQ(fired.size(), 1u);
        EXPECT_EQ(fired[0].state, ScheduledBidState::Leads) << fired[0].outcome;
        std::vector<std::string> paths;
        for (const std::string& target : h.server.Targets(HOST))
            paths.push_back(target.substr(0, target.find('?')));
        EXPECT_EQ(paths, c.atMoment);
        std::string refusal;
        store.Remove(url, refusal);
    }
    EXPECT_TRUE(h.messages.shown.empty()) << "a failed preparation is not shown";
}

// Bids due together leave together: none waits for another's answer, and
// all are marked in flight before the first leaves.
TEST_F(ScheduledBidsTest, BidsDueTogetherLeaveTogether) {
    SyncSiteClock();
    std::mutex arrivals;
    std::vector<long long> arrivedAt;
    std::vector<std::string> files;
    h.server.SetResponder(HOST, "/jp/config/placebid", [&](const test::PageServer::Request&) {
        {
            std::lock_guard lock(arrivals);
            arrivedAt.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count());
            files.push_back(test::ReadFileBytes(h.work / "scheduled-bids.txt"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return Reply{200, test::SjisToEucJp(HIGHEST_PAGE), {}};
    });
    for (const char* item : {"x1", "x2", "x3"}) {
        ScheduledBid bid = Bid(3000, SITE_START_MS + 8'000);
        bid.url = std::string("http://page3.vanto.test/jp/auction/") + item;
        Schedule(bid);
    }
    const std::vector<ScheduledBid> fired = store.FireDue("secret");
    ASSERT_EQ(fired.size(), 3u);
    for (const ScheduledBid& bid : fired)
        EXPECT_EQ(bid.state, ScheduledBidState::Leads) << bid.outcome;
    ASSERT_EQ(arrivedAt.size(), 3u);
    // One after another they would be at least 800 ms apart.
    EXPECT_LT(*std::max_element(arrivedAt.begin(), arrivedAt.end()) -
                  *std::min_element(arrivedAt.begin(), arrivedAt.end()),
              400);
    for (const std::string& file : files) {
        std::size_t marks = 0;
        for (std::size_t at = file.find("\nin-flight\t"); at != std::string::npos; at = file.find("\nin-flight\t", at + 1))
            ++marks;
        EXPECT_EQ(marks, 3u) << file;
    }
}

// "Win one of these": the first bid of the group goes; the next goes only
// once the first is known not to have won; a win skips the rest and an
// outcome not known by the next moment stops the group.
TEST_F(ScheduledBidsTest, GroupBidsOneAtATimeUntilOneIsWon) {
    struct Case {
        const char* name;
        std::vector<std::string> firstAnswers; // the first bid's answers
        std::string firstEndedPage;            // its item page after the end; empty: not read in time
        ScheduledBidState firstState;
        ScheduledBidState secondState;
        ScheduledBidState thirdState;
    };
    const Case cases[] = {
        {"first won", {HIGHEST_PAGE}, ENDED_WON_PAGE, ScheduledBidState::Won, ScheduledBidState::Skipped,
         ScheduledBidState::Skipped},
        {"first overtaken beyond the maximum", {RebidPage("3,100")}, {}, ScheduledBidState::Outbid,
         ScheduledBidState::Leads, ScheduledBidState::Skipped},
        {"first led, then lost at the end", {HIGHEST_PAGE}, ENDED_LOST_PAGE, ScheduledBidState::Lost,
         ScheduledBidState::Leads, ScheduledBidState::Skipped},
        {"first's outcome not known in time", {HIGHEST_PAGE}, {}, ScheduledBidState::Leads,
         ScheduledBidState::Skipped, ScheduledBidState::Skipped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        ScheduledBids group(folder / "scheduled-bids.txt");
        ResetSiteClock();
        SyncSiteClock();
        const long long start = SiteNowMs();
        // Ends a minute apart; the third comes in the same round as the second.
        const char* items[] = {"x1", "x2", "x3"};
        const long long ends[] = {start + 60'000, start + 120'000, start + 120'000};
        for (int i = 0; i < 3; ++i) {
            ScheduledBid bid = Bid(3000, ends[i]);
            bid.url = std::string("http://page3.vanto.test/jp/auction/") + items[i];
            bid.group = "カメラ";
            std::string refusal;
            ASSERT_TRUE(group.Schedule(bid, refusal)) << refusal;
        }
        h.server.SetPage(HOST, "/jp/auction/x1", test::SjisToEucJp(ITEM_PAGE));
        bidAnswers.assign(c.firstAnswers.begin(), c.firstAnswers.end());
        mono += 60'000 - 8'000;
        std::vector<ScheduledBid> fired = group.FireDue("secret");
        ASSERT_EQ(fired.size(), 1u);
        EXPECT_EQ(fired[0].url, "http://page3.vanto.test/jp/auction/x1");

        mono += 8'000 + 2'000; // the first has ended
        if (!c.firstEndedPage.empty())
            h.server.SetPage(HOST, "/jp/auction/x1", test::SjisToEucJp(c.firstEndedPage));
        else
            h.server.SetPage(HOST, "/jp/auction/x1", test::SjisToEucJp(ITEM_PAGE)); // still no word
        group.SettleOutcomes();

        // A restart in the middle of the group keeps its course.
        ScheduledBids restarted(folder / "scheduled-bids.txt");
        ASSERT_TRUE(restarted.Load(SiteNowMs()));
        bidAnswers = {HIGHEST_PAGE};
        mono += 120'000 - 60'000 - 2'000 - 8'000; // the second's and the third's moments
        restarted.FireDue("secret");
        EXPECT_EQ(restarted.Find("http://page3.vanto.test/jp/auction/x1")->state, c.firstState);
        EXPECT_EQ(restarted.Find("http://page3.vanto.test/jp/auction/x2")->state, c.secondState)
            << restarted.Find("http://page3.vanto.test/jp/auction/x2")->outcome;
        EXPECT_EQ(restarted.Find("http://page3.vanto.test/jp/auction/x3")->state, c.thirdState)
            << restarted.Find("http://page3.vanto.test/jp/auction/x3")->outcome;
        // Never two bids standing in one group.
        int standing = 0;
        for (const ScheduledBid& bid : restarted.Bids())
            standing += MayHaveWon(bid);
        EXPECT_LE(standing, 1);
    }
}

TEST(BidGroupsTest, EndsTooCloseToLearnTheFirstOutcomeAreNamed) {
    std::vector<ScheduledBid> bids(4);
    const long long ends[] = {1'000'000, 1'020'000, 1'100'000, 1'010'000};
    const char* groups[] = {"a", "a", "a", "b"};
    for (std::size_t i = 0; i < bids.size(); ++i) {
        bids[i].url = "u" + std::to_string(i);
        bids[i].endMs = ends[i];
        bids[i].group = groups[i];
    }
    const std::vector<ScheduledBid> close = GroupEndsTooClose(bids, bids[0]);
    ASSERT_EQ(close.size(), 1u);
    EXPECT_EQ(close[0].url, "u1");
    EXPECT_TRUE(GroupEndsTooClose(bids, bids[2]).empty());
    ScheduledBid alone = bids[1];
    alone.group.clear();
    EXPECT_TRUE(GroupEndsTooClose(bids, alone).empty());
    EXPECT_EQ(GroupNames(bids), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ScheduledBidsTest, FilesWithoutGroupsStillReadAndGroupsAreKept) {
    test::WriteFileBytes(h.work / "scheduled-bids.txt",
                         "# Kelo scheduled bids\npending\t3000\t1\t8\t" + std::to_string(SITE_START_MS + 60'000) +
                             "\t" + ITEM_URL + "\t古い時計\t\n");
    ASSERT_TRUE(store.Load(SITE_START_MS));
    ASSERT_EQ(store.Bids().size(), 1u);
    EXPECT_EQ(store.Bids()[0].state, ScheduledBidState::Pending);
    EXPECT_TRUE(store.Bids()[0].group.empty());
    // A bid without a group is written as before; one with a group adds it.
    EXPECT_EQ(test::ReadFileBytes(h.work / "scheduled-bids.txt").find("\t\t"), std::string::npos);
    ScheduledBid grouped = Bid(3000, SITE_START_MS + 90'000);
    grouped.url = "http://page3.vanto.test/jp/auction/x1";
    grouped.group = "時計\tどれか";
    Schedule(grouped);
    ScheduledBids reread(h.work / "scheduled-bids.txt");
    ASSERT_TRUE(reread.Load(SITE_START_MS));
    EXPECT_EQ(reread.Find(grouped.url)->group, "時計 どれか");
    EXPECT_TRUE(reread.Find(ITEM_URL)->group.empty());
}

// Outcomes are written in Japanese; files written when they were English
// still tell a group whether a failed bid left and what a won one cost.
TEST(ScheduledBidOutcomeTest, EarlierEnglishOutcomesStillTellWhatTheyTold) {
    struct Case {
        std::string outcome;
        bool neverLeft;
        std::string price;
    };
    const Case cases[] = {
        {NotSentOutcome("ﾊﾟｽﾜｰﾄﾞがありません"), true, ""},
        {"not sent: no password was given", true, ""},
        {"interrupted while the bid was being sent; see the item's bid history", false, ""},
        {"入札の送信中に中断されました。入札履歴で確かめてください", false, ""},
        {WonOutcome("1,200"), false, "1,200"},
        {"won at 1,200", false, "1,200"},
        {"lost: the auction ended with another leader", false, ""},
    };
    for (const Case& c : cases) {
        ScheduledBid bid;
        bid.state = ScheduledBidState::Failed;
        bid.outcome = c.outcome;
        EXPECT_EQ(BidNeverLeft(bid), c.neverLeft) << c.outcome;
        EXPECT_EQ(MayHaveWon(bid), !c.neverLeft) << c.outcome;
        EXPECT_EQ(WonPrice(bid), c.price) << c.outcome;
    }
}

} // namespace
} // namespace kelo

namespace kelo {
namespace {

// Date headers have whole seconds: one answer leaves a second open, answers
// whose second ticked over at other moments narrow it; a millisecond header
// leaves none.
TEST(SiteClockTest, ReadingTellsTheOffsetAndHowSureItIs) {
    long long mono = 0;
    SetMonotonicSource([&mono] { return mono; });
    // The machine's clock is 2.4 s behind the site's.
    SetWallClockSource([&mono] { return 7'198'000 + mono; });
    ResetSiteClock();
    EXPECT_FALSE(ReadSiteClock().known);

    // The site's clock is really 7'200'400 at mono 0: its second ticks at mono 600.
    NoteSiteHeader("Date: Thu, 01 Jan 1970 02:00:00 GMT\r\n"); // at mono 0
    SiteClockReading reading = ReadSiteClock();
    EXPECT_TRUE(reading.known);
    EXPECT_FALSE(reading.exact);
    EXPECT_EQ(reading.uncertaintyMs, 500);
    mono = 590; // just before the tick: still the same second
    NoteSiteHeader("Date: Thu, 01 Jan 1970 02:00:00 GMT\r\n");
    EXPECT_EQ(ReadSiteClock().uncertaintyMs, 205);
    mono = 650; // just past it: one second more
    NoteSiteHeader("Date: Thu, 01 Jan 1970 02:00:01 GMT\r\n");
    reading = ReadSiteClock();
    EXPECT_LE(reading.uncertaintyMs, 30);
    EXPECT_NEAR(static_cast<double>(reading.aheadOfMachineMs), 2'400.0, 60.0);
    EXPECT_EQ(reading.dateAnswers, 3);

    NoteSiteHeader("X-Site-Time-Ms: 7201050\r\n");
    reading = ReadSiteClock();
    EXPECT_TRUE(reading.exact);
    EXPECT_EQ(reading.uncertaintyMs, 0);
    EXPECT_EQ(reading.aheadOfMachineMs, 2'400);

    SetMonotonicSource(nullptr);
    SetWallClockSource(nullptr);
    ResetSiteClock();
}

class FakeInhibitor : public SleepInhibitor {
public:
    bool Inhibit(std::string_view) override {
        ++asked;
        held = grants;
        return grants;
    }
    void Release() override { held = false; }
    bool grants = true;
    bool held = false;
    int asked = 0;
};

TEST(StayAwakeTest, HeldExactlyWhileWantedAndARefusalToldOnce) {
    FakeInhibitor system;
    {
        StayAwake awake(system);
        EXPECT_FALSE(awake.Follow(true, "a bid waits"));
        EXPECT_TRUE(system.held);
        EXPECT_FALSE(awake.Follow(true, "a bid waits"));
        EXPECT_EQ(system.asked, 1) << "taken once, not at every look";
        awake.Follow(false, "");
        EXPECT_FALSE(system.held);
        system.grants = false;
        EXPECT_TRUE(awake.Follow(true, "a bid waits")) << "the first refusal is told";
        system.grants = true;
        EXPECT_FALSE(awake.Follow(true, "a bid waits"));
        EXPECT_EQ(system.asked, 2) << "not asked again at every look while refused";
        awake.Follow(false, "");
        system.grants = false;
        EXPECT_FALSE(awake.Follow(true, "a bid waits")) << "a refusal is told only once";
        system.grants = true;
        awake.Follow(false, "");
        awake.Follow(true, "a bid waits");
        EXPECT_TRUE(system.held);
    }
    EXPECT_FALSE(system.held) << "released when it goes";
}

} // namespace
} // namespace kelo
