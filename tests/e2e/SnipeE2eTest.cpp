// Scheduled bids through kelo-cli against sitesim: auctions moved to end a
// few seconds ahead, rivals with a lower and a higher maximum, and the
// arrival of each bid read from sitesim's bid log.

#include "E2eSupport.h"

#include "PageServer.h"
#include "item/ScheduledBids.h"
#include "net/PageFetch.h"
#include "net/SiteClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <thread>

namespace kelo::e2e {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Each bid is planned to reach the site this many seconds before the end, so a case's planned
// arrival is endMs - 2000.
constexpr int LEAD_SECONDS = 2;
// Each auction is moved to end 3.5 s after its setup request; std::to_string sends it as
// "3.500000". With the 2 s lead, the bid goes about 1.5 s after setup.
constexpr double END_IN_SECONDS = 3.5;

// Keeps only the digits of a shown price, so "12,345円" reads as 12345; text with no digits gives
// atol(""), which is 0.
long Price(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    return std::atol(digits.c_str());
}

// The text after the last '/', e.g. ".../auction/b100040000" gives "b100040000"; with no '/',
// rfind's npos + 1 wraps to 0 and the whole string is returned.
std::string IdOf(const std::string& url) { return url.substr(url.rfind('/') + 1); }

// One line of sitesim's bid log as parsed by BidLog; rows of other bidders are kept too and
// filtered by the callers.
struct LoggedBid {
    std::string bidder;
    long amount = 0;
    long long arrivalMs = 0;
    std::string verdict;
};

class SnipeE2eTest : public E2eTest {
protected:
    SnipeE2eTest() { user.UseInThisProcess(); }

    // A control request sent from this process, through the user's proxy
    // setting; its answer's X-Auction-End-Ms, or -1.
    long long Control(const std::string& target) {
        std::string page;
        // Clearing first makes NotedAuctionEndMs report this answer's header only, never one left
        // by an earlier request.
        ForgetAuctionEnd();
        EXPECT_TRUE(FetchPage("control.sitesim.test", target, page)) << target;
        return NotedAuctionEndMs();
    }

    // Reads every bid on one auction in log order; the auction field is read and dropped.
    std::vector<LoggedBid> BidLog(const std::string& id) const {
        std::vector<LoggedBid> bids;
        std::istringstream lines(site.Get("control.sitesim.test", "/bidlog?aID=" + id));
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string auction;
            LoggedBid bid;
            // The auction and bidder are split on tabs; the remaining fields use >>, which also
            // treats a tab as a separator, so a verdict is read up to its first whitespace.
            std::getline(fields, auction, '\t');
            std::getline(fields, bid.bidder, '\t');
            fields >> bid.amount >> bid.arrivalMs >> bid.verdict;
            bids.push_back(bid);
        }
        return bids;
    }

    // Running auctions nobody bid on yet: no hidden bidder of the site's own.
    Rows Unbid() const {
        // The rows' columns used here: [2] the price, [3] "-" when the auction has no bids, [5]
        // the item URL.
        Rows rows;
        for (const auto& row : Listing({"search", U8("ノート")}))
            if (row[3] == "-")
                rows.push_back(row);
        return rows;
    }
};

// Two auctions are sniped one after the other: the first against a rival below our maximum, the
// second against one above it.
TEST_F(SnipeE2eTest, WinsOverALowerMaximumLosesToAHigherOneAndLeavesOnTime) {
    SignIn();
    const Rows rows = Unbid();
    ASSERT_GE(rows.size(), 2u);
    struct Case {
        std::string url;
        long max;
        long rivalMax;
        int status;
        std::vector<std::string> states; // what kelo-cli prints, in order
        long long endMs = 0;
        RunResult result;
    };
    // For a price of 10000, the first case bids up to 30000 against a rival's 15000 and should
    // lead, then win. The second bids 30000 against 60000, is outbid at once and exits with status
    // 1.
    Case cases[] = {
        {rows[0][5], Price(rows[0][2]) + 20000, Price(rows[0][2]) + 5000, 0, {"leads", "won"}, 0, {}},
        {rows[1][5], Price(rows[1][2]) + 20000, Price(rows[1][2]) + 50000, 1, {"outbid"}, 0, {}},
    };
    // Each Run blocks until kelo-cli exits, so the second auction's end is moved only after the
    // first snipe has finished.
    for (Case& c : cases) {
        c.endMs = Control("/end?aID=" + IdOf(c.url) + "&seconds=" + std::to_string(END_IN_SECONDS));
        ASSERT_GT(c.endMs, 0);
        Control("/rival?aID=" + IdOf(c.url) + "&max=" + std::to_string(c.rivalMax));
        c.result = Run({"snipe", c.url, std::to_string(c.max), "--lead", std::to_string(LEAD_SECONDS), "--password",
                        "demo"});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.states.front());
        EXPECT_EQ(c.result.status, c.status) << c.result.out << c.result.err;
        const Rows printed = Records(c.result.out);
        ASSERT_EQ(printed.size(), c.states.size()) << c.result.out;
        for (std::size_t i = 0; i < printed.size(); ++i) {
            EXPECT_EQ(printed[i][0], c.states[i]);
            EXPECT_EQ(printed[i][2], c.url);
        }

        std::vector<LoggedBid> mine;
        for (const LoggedBid& bid : BidLog(IdOf(c.url)))
            if (bid.bidder == "demo")
                mine.push_back(bid);
        ASSERT_EQ(mine.size(), 1u) << "one bid, no re-bid beyond the maximum";
        EXPECT_EQ(mine[0].amount, c.max);
        EXPECT_EQ(mine[0].verdict, "accepted");
        // E.g. endMs 100000 gives a planned arrival of 98000, and the bid must arrive in [98000,
        // 99000).
        const long long planned = c.endMs - LEAD_SECONDS * 1000;
        EXPECT_GE(mine[0].arrivalMs, planned);
        EXPECT_LT(mine[0].arrivalMs, planned + 1000);
    }

    // The one that led waited for the end and read "won" from the ended
    // page; the outbid one ends as lost on the site's side too.
    while (SiteNowMs() < cases[1].endMs + 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string page;
    const std::string& lostUrl = cases[1].url;
    ASSERT_TRUE(FetchPage(lostUrl.substr(7, lostUrl.find('/', 7) - 7), lostUrl.substr(lostUrl.find('/', 7)), page));
    // The item page is EUC-JP, so the expected message is converted before searching.
    EXPECT_NE(page.find(test::SjisToEucJp("あなたは落札できませんでした。")), std::string::npos);

    // The file keeps the outcome: a later run reports nothing as missed.
    const RunResult battle = Run({"battle"});
    EXPECT_EQ(battle.status, 0) << battle.err;
}

TEST_F(SnipeE2eTest, BattleListsTheFightsWithTheirScheduledBidAndCtrlCTakesABidBack) {
    SignIn();
    const RunResult before = Run({"battle"});
    ASSERT_EQ(before.status, 0) << before.err;
    const Rows rows = Records(before.out);
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 6u);
        EXPECT_FALSE(row[3].empty()) << "time left of " << row[5];
        EXPECT_EQ(row[4], "") << "no bid scheduled yet";
    }

    // A bid scheduled for one of them shows on its row.
    const std::string url = rows[0][5];
    // The bid goes straight into the store from this process, ending an hour ahead so it stays
    // pending while battle reads it.
    ScheduledBid bid;
    bid.url = url;
    bid.maxAmount = 987654;
    bid.endMs = SiteNowMs() + 3'600'000;
    std::string refusal;
    ScheduledBids store;
    ASSERT_TRUE(store.Schedule(bid, refusal)) << refusal;
    const RunResult after = Run({"battle"});
    ASSERT_EQ(after.status, 0) << after.err;
    bool shown = false;
    // Each row with the URL overwrites shown, so the last matching row decides.
    for (const auto& row : Records(after.out))
        if (row[5] == url)
            shown = row[4] == "pending 987654";
    EXPECT_TRUE(shown) << after.out;

    // Ctrl+C while a snipe waits cancels it; nothing reaches the site.
    const std::string other = rows.size() > 1 ? rows[1][5] : rows[0][5];
    // The end is 600 s away, so the snipe is still waiting when it is interrupted.
    ASSERT_GT(Control("/end?aID=" + IdOf(other) + "&seconds=600"), 0);
    // The predicate reloads the store on every call and holds once the snipe's pending bid with
    // maximum 999999 is in the file.
    const RunResult stopped = user.Interrupted(
        {"snipe", other, "999999", "--password", "demo"},
        [&] {
            store.Load(SiteNowMs());
            const ScheduledBid* waiting = store.Find(other);
            return waiting && waiting->state == ScheduledBidState::Pending && waiting->maxAmount == 999999;
        },
        nullptr);
    EXPECT_EQ(stopped.status, 1) << stopped.out << stopped.err;
    EXPECT_NE(stopped.err.find("cancelled"), std::string::npos) << stopped.err;
    // After the interrupt, the reloaded store must no longer hold the bid, and the site's log must
    // show no bid from the member.
    ASSERT_TRUE(store.Load(SiteNowMs()));
    EXPECT_EQ(store.Find(other), nullptr);
    for (const LoggedBid& logged : BidLog(IdOf(other)))
        EXPECT_NE(logged.bidder, "demo");
}

TEST_F(SnipeE2eTest, FollowsAnEndTheSiteMovesWhileItWaits) {
    SignIn();
    const Rows rows = Unbid();
    ASSERT_FALSE(rows.empty());
    const std::string url = rows[0][5];
    ASSERT_GT(Control("/end?aID=" + IdOf(url) + "&seconds=8"), 0);
    RunResult snipe;
    std::thread waiting([&] { snipe = Run({"snipe", url, "500000", "--lead", "1", "--password", "demo"}); });
    // After 1.5 s the end is moved from 8 s to 4 s from now, i.e. 5.5 s after the snipe started,
    // before its first planned moment of about 7 s.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Earlier than the snipe's moment as it was first read.
    const long long end = Control("/end?aID=" + IdOf(url) + "&seconds=4");
    waiting.join();
    ASSERT_GT(end, 0);
    EXPECT_EQ(snipe.status, 0) << snipe.out << snipe.err;
    std::vector<LoggedBid> mine;
    for (const LoggedBid& bid : BidLog(IdOf(url)))
        if (bid.bidder == "demo")
            mine.push_back(bid);
    ASSERT_EQ(mine.size(), 1u);
    // With a 1 s lead, the bid must arrive within the last second before the moved end: [end -
    // 1000, end).
    EXPECT_GE(mine[0].arrivalMs, end - 1000);
    EXPECT_LT(mine[0].arrivalMs, end);
}

TEST_F(SnipeE2eTest, ASiteThatStallsOrFailsAtTheMomentFailsClearlyOnceAndNeverAfterTheEnd) {
    SignIn();
    const Rows rows = Unbid();
    ASSERT_GE(rows.size(), 2u);
    struct Case {
        std::string kind;
        std::string match;
        std::string outcome;
    };
    // A stall on the bid preview must give up with the "did not answer before the end" text; a 500
    // on placebid must report 090002.
    const Case cases[] = {
        {"stall", "bid_preview", U8("終了までにｻｲﾄが応答しませんでした")},
        {"500", "placebid", "090002"},
    };
    for (std::size_t i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.kind);
        const std::string url = rows[i][5];
        const long long end = Control("/end?aID=" + IdOf(url) + "&seconds=2.5");
        ASSERT_GT(end, 0);
        // Only requests matching c.match get the fault, so the item page read and the sign-in
        // still work.
        ASSERT_TRUE(site.Fault(c.kind, c.match));
        const RunResult run = Run({"snipe", url, "500000", "--lead", "1", "--password", "demo"});
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        const Rows printed = Records(run.out);
        ASSERT_EQ(printed.size(), 1u) << run.out;
        EXPECT_EQ(printed[0][0], "failed");
        EXPECT_NE(printed[0][1].find(c.outcome), std::string::npos) << printed[0][1];
        // Given up by the end, not a minute later when the site closes the line.
        EXPECT_LT(SiteNowMs(), end + 1000);
        int mine = 0;
        for (const LoggedBid& bid : BidLog(IdOf(url)))
            mine += bid.bidder == "demo" ? 1 : 0;
        EXPECT_EQ(mine, 0);

        // The failure stays recorded; the bid is not sent again by a later run.
        ScheduledBids store;
        ASSERT_TRUE(store.Load(SiteNowMs()));
        ASSERT_NE(store.Find(url), nullptr);
        EXPECT_EQ(store.Find(url)->state, ScheduledBidState::Failed);
    }
}

// What the battle window reads from the site's item pages: the member's
// lead, a rival taking it, and the loss once the auction has ended.
TEST_F(SnipeE2eTest, ItemPageStateFollowsTheLeadAndTheOutcome) {
    SignIn();
    const Rows rows = Unbid();
    ASSERT_GE(rows.size(), 4u);
    // The fourth unbid row is used; the test needs at least four.
    const std::string url = rows[3][5];
    ItemPageState state;
    ASSERT_TRUE(FetchItemPageState(url, state));
    EXPECT_EQ(state.outcome, AuctionOutcome::Running);
    EXPECT_EQ(state.member, "demo");
    EXPECT_EQ(state.highBidder, "-");
    EXPECT_FALSE(state.MemberLeads());
    EXPECT_GT(state.endMs, SiteNowMs());

    // The member's bid, sent as a scheduled one a second from now.
    ScheduledBids bids;
    ASSERT_TRUE(bids.Load(SiteNowMs()));
    ScheduledBid bid;
    bid.url = url;
    // With the end 3 s away and a 2 s lead, FireAtMs comes about 1 s from now.
    bid.maxAmount = static_cast<int>(Price(rows[3][2]) + 20000);
    bid.leadSeconds = 2;
    bid.endMs = Control("/end?aID=" + IdOf(url) + "&seconds=3");
    std::string refusal;
    ASSERT_TRUE(bids.Schedule(bid, refusal)) << refusal;
    // The loop polls the site clock every 20 ms, so FireDue runs once the bid is due and sends it
    // as member "demo".
    while (SiteNowMs() < bid.FireAtMs())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::vector<ScheduledBid> fired = bids.FireDue("demo");
    ASSERT_EQ(fired.size(), 1u);
    ASSERT_EQ(fired[0].state, ScheduledBidState::Leads) << fired[0].outcome;
    ASSERT_TRUE(FetchItemPageState(url, state));
    EXPECT_TRUE(state.MemberLeads());

    // A rival maximum 50000 above ours takes the lead while the auction runs on.
    Control("/rival?aID=" + IdOf(url) + "&max=" + std::to_string(bid.maxAmount + 50000));
    ASSERT_TRUE(FetchItemPageState(url, state));
    EXPECT_FALSE(state.MemberLeads());
    EXPECT_EQ(state.highBidder, "rival_7");
    EXPECT_EQ(state.outcome, AuctionOutcome::Running);

    // seconds=0 ends the auction at once, so the page shows the loss and gives no end time.
    Control("/end?aID=" + IdOf(url) + "&seconds=0");
    ASSERT_TRUE(FetchItemPageState(url, state));
    EXPECT_EQ(state.outcome, AuctionOutcome::Lost);
    EXPECT_EQ(FetchItemEndMs(url), -1) << "an ended page names no end to wait for";
}

// Each case is either a wrong or missing value (no maximum, lead out of range or not a number,
// maximum or quantity 0, --watch with no value or with 0) or an extra argument, and each must exit
// with 2.
TEST_F(SnipeE2eTest, BadArgumentsAreUsageErrorsBeforeAnyRequest) {
    const std::string url = "http://page.vanto.test/jp/auction/b100040000";
    const std::vector<std::vector<std::string>> cases = {
        {"snipe", url},
        {"snipe", url, "1000", "--lead", "-1"},
        {"snipe", url, "1000", "--lead", "3601"},
        {"snipe", url, "1000", "--lead", "5s"},
        {"snipe", url, "0", "--password", "demo"},
        {"snipe", url, "1000", "--quantity", "0", "--password", "demo"},
        {"battle", "--watch"},
        {"battle", "--watch", "0"},
        {"battle", "extra"},
    };
    for (const auto& args : cases) {
        const RunResult run = Run(args);
        EXPECT_EQ(run.status, 2) << args.back() << ": " << run.err;
    }
    // The empty bid log and the empty scheduled-bids file show that none of the cases reached the
    // site or the store.
    EXPECT_EQ(BidLog(IdOf(url)).size(), 0u);
    ASSERT_TRUE(test::ReadFileBytes(ScheduledBidsPath()).empty());
}

} // namespace
} // namespace kelo::e2e
