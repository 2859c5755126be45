// The headless scheduler against sitesim: groups of scheduled bids ("win one
// of these") whose first auction is won, overtaken beyond the maximum at the
// moment, led at the moment and lost at the end, or ends too close to the
// next; two schedulers on one store, each bid sent by exactly one of them.

#include "E2eSupport.h"

#include "item/ScheduledBids.h"
#include "net/PageFetch.h"
#include "net/SiteClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <thread>

namespace kelo::e2e {
namespace {

using Rows = std::vector<std::vector<std::string>>;

std::string IdOf(const std::string& url) { return url.substr(url.rfind('/') + 1); }

long Price(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    return std::atol(digits.c_str());
}

class SchedulerE2eTest : public E2eTest {
protected:
    SchedulerE2eTest() { user.UseInThisProcess(); }

    long long MoveEnd(const std::string& url, double seconds) {
        std::string page;
        ForgetAuctionEnd();
        EXPECT_TRUE(FetchPage("control.sitesim.test", "/end?aID=" + IdOf(url) + "&seconds=" + std::to_string(seconds),
                              page));
        return NotedAuctionEndMs();
    }
    void Rival(const std::string& url, long max, const std::string& at = {}) {
        std::string page;
        EXPECT_TRUE(FetchPage("control.sitesim.test",
                              "/rival?aID=" + IdOf(url) + "&max=" + std::to_string(max) + (at.empty() ? "" : "&at=" + at),
                              page));
    }
    // The member's bids on an auction, as sitesim logged them.
    int MemberBids(const std::string& url) const {
        int count = 0;
        std::istringstream lines(site.Get("control.sitesim.test", "/bidlog?aID=" + IdOf(url)));
        for (std::string line; std::getline(lines, line);)
            count += line.find("\tdemo\t") != std::string::npos;
        return count;
    }
    // Running auctions nobody bid on, with no reserve: a lone bid wins them.
    Rows Unbid(std::size_t count) const {
        Rows rows;
        for (const char* keyword : {"ノート", "カメラ", "時計", "ゲーム"})
            for (const auto& row : Listing({"search", U8(keyword)})) {
                if (row[3] != "-" || rows.size() >= count)
                    continue;
                bool seen = false;
                for (const auto& kept : rows)
                    seen = seen || kept[5] == row[5];
                if (!seen && !HasReserve(row[5]))
                    rows.push_back(row);
            }
        return rows;
    }
    bool HasReserve(const std::string& url) const {
        for (const auto& field : Records(Run({"item", url}).out))
            if (field.size() >= 2 && field[0] == "reserve")
                return !field[1].empty();
        return true;
    }
};

TEST_F(SchedulerE2eTest, GroupsWinOneOfTheirItemsAndTwoSchedulersSendEachBidOnce) {
    SignIn();
    const Rows rows = Unbid(8);
    ASSERT_EQ(rows.size(), 8u);
    struct Item {
        const char* group;
        double endIn;     // seconds from now
        long rivalOver;   // a rival's maximum above ours: 0 none
        const char* at;   // the rival's seconds before the end; empty: at once
        const char* state; // the bid's state at the end
        int memberBids;
    };
    // Each group's second auction ends well after the first's outcome is
    // known, except the last group's, a second after its first.
    const Item items[] = {
        {"won", 7, 0, "", "won", 1},
        {"won", 14, 0, "", "skipped", 0},
        {"overtaken", 7, 30000, "", "outbid", 1},
        {"overtaken", 14, 0, "", "won", 1},
        {"lost", 7, 30000, "0.5", "lost", 1},
        {"lost", 14, 0, "", "won", 1},
        {"close", 7, 0, "", "won", 1},
        {"close", 8, 0, "", "skipped", 0},
    };
    std::vector<std::string> urls;
    std::vector<long> maxima;
    for (std::size_t i = 0; i < 8; ++i) {
        urls.push_back(rows[i][5]);
        maxima.push_back(Price(rows[i][2]) + 20000);
        ASSERT_GT(MoveEnd(urls[i], items[i].endIn), 0);
        if (items[i].rivalOver)
            Rival(urls[i], maxima[i] + items[i].rivalOver, items[i].at);
    }
    for (std::size_t i = 0; i < 8; ++i) {
        const RunResult scheduled = Run({"schedule", urls[i], std::to_string(maxima[i]), "--lead", "1", "--group",
                                         items[i].group});
        ASSERT_EQ(scheduled.status, 0) << scheduled.err;
        const Rows printed = Records(scheduled.out);
        ASSERT_EQ(printed.size(), 1u) << scheduled.out;
        EXPECT_EQ(printed[0][0], "pending");
        EXPECT_EQ(printed[0][1], items[i].group);
        EXPECT_EQ(printed[0][6], urls[i]);
        // Every group's second end is within 30 s of its first: warned, still scheduled.
        EXPECT_EQ(scheduled.err.find("warning") != std::string::npos, i % 2 == 1) << scheduled.err;
    }

    RunResult first;
    RunResult second;
    std::thread one([&] { first = Run({"scheduler", "--until-idle", "--password", "demo"}); });
    std::thread two([&] { second = Run({"scheduler", "--until-idle", "--password", "demo"}); });
    one.join();
    two.join();
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;

    const RunResult listed = Run({"scheduled"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    std::map<std::string, std::string> states;
    for (const auto& bid : Records(listed.out))
        states[bid[6]] = bid[0];
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(std::string(items[i].group) + " " + std::to_string(i));
        EXPECT_EQ(states[urls[i]], items[i].state) << listed.out << first.out << second.out;
        // Sent by exactly one of the two schedulers, or by none.
        EXPECT_EQ(MemberBids(urls[i]), items[i].memberBids);
    }
}

// A scheduler stopped while the first bid of each group leads, its outcome
// still unknown: the next one reads that outcome from the ended page before
// its group goes on.
TEST_F(SchedulerE2eTest, ARestartedSchedulerLearnsTheLeadingBidsOutcomeBeforeTheGroupGoesOn) {
    SignIn();
    const Rows rows = Unbid(4);
    ASSERT_EQ(rows.size(), 4u);
    struct Item {
        const char* group;
        double endIn;
        const char* lead;
        long rivalOver; // a rival's maximum above ours, bidding half a second before the end: 0 none
        const char* state;
        int memberBids;
    };
    const Item items[] = {
        {"kept", 7, "3", 0, "won", 1},
        {"kept", 14, "1", 0, "skipped", 0},
        {"passed", 7, "3", 30000, "lost", 1},
        {"passed", 14, "1", 0, "won", 1},
    };
    std::vector<std::string> urls;
    for (std::size_t i = 0; i < 4; ++i) {
        urls.push_back(rows[i][5]);
        const long maximum = Price(rows[i][2]) + 20000;
        ASSERT_GT(MoveEnd(urls[i], items[i].endIn), 0);
        if (items[i].rivalOver)
            Rival(urls[i], maximum + items[i].rivalOver, "0.5");
        ASSERT_EQ(Run({"schedule", urls[i], std::to_string(maximum), "--lead", items[i].lead, "--group",
                       items[i].group})
                      .status,
                  0);
    }
    // Stopped once both first bids lead, before their auctions end.
    const auto bothLead = [] {
        std::istringstream lines(test::ReadFileBytes(ScheduledBidsPath()));
        int leading = 0;
        for (std::string line; std::getline(lines, line);)
            leading += line.rfind("leads\t", 0) == 0;
        return leading == 2;
    };
    const RunResult stopped = user.Interrupted({"scheduler", "--password", "demo"}, bothLead, nullptr);
    ASSERT_TRUE(bothLead()) << stopped.out << stopped.err;

    const RunResult resumed = Run({"scheduler", "--until-idle", "--password", "demo"});
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    std::map<std::string, std::string> states;
    for (const auto& bid : Records(Run({"scheduled"}).out))
        states[bid[6]] = bid[0];
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(std::string(items[i].group) + " " + std::to_string(i));
        EXPECT_EQ(states[urls[i]], items[i].state) << stopped.out << resumed.out;
        EXPECT_EQ(MemberBids(urls[i]), items[i].memberBids);
    }
}

TEST_F(SchedulerE2eTest, ScheduleRefusesWhatMakesNoBidAndUnscheduleCancels) {
    SignIn();
    const Rows rows = Unbid(1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Run({"schedule", rows[0][5], "abc"}).status, 2);
    EXPECT_EQ(Run({"schedule", rows[0][5], "1000", "--lead", "9999"}).status, 2);
    EXPECT_EQ(Run({"scheduler", "--until-idle=yes"}).status, 2);
    EXPECT_EQ(Run({"schedule", "http://page.vanto.test/nothing", "1000"}).status, 1);
    ASSERT_EQ(Run({"schedule", rows[0][5], "1000", "--group", "g"}).status, 0);
    EXPECT_EQ(Records(Run({"scheduled"}).out).size(), 1u);
    EXPECT_EQ(Run({"unschedule", rows[0][5]}).status, 0);
    EXPECT_TRUE(Records(Run({"scheduled"}).out).empty());
    EXPECT_EQ(Run({"unschedule", rows[0][5]}).status, 1);
}

} // namespace
} // namespace kelo::e2e
