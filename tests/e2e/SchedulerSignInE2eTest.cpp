// The headless scheduler when the site has ended the member's session before
// a bid is prepared: with the ID in the options it signs in again at once and
// the bid goes at its moment; without it, it says so at once, well before the
// moment, and the bid ends failed with the reason instead of vanishing.

#include "E2eSupport.h"

#include "base/SettingsTable.h"
#include "net/PageFetch.h"
#include "net/SiteClock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <sstream>
#include <thread>

namespace kelo::e2e {
namespace {

using Rows = std::vector<std::vector<std::string>>;

constexpr int LEAD_SECONDS = 2;
// Far enough for the preparation to start at once, with time to spare
// before the moment.
constexpr double END_IN_SECONDS = 14;
// "At once": the news must come this long before the moment at least.
constexpr long long WELL_BEFORE_MS = 6000;

std::string IdOf(const std::string& url) { return url.substr(url.rfind('/') + 1); }

// The scheduler's event time, "YYYY-MM-DD HH:MM:SS.mmm" in local time, in
// milliseconds since the epoch.
long long EventMs(const std::string& text) {
    std::tm local{};
    const char* rest = strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &local);
    if (!rest || *rest != '.')
        return -1;
    local.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&local)) * 1000 + std::atoi(rest + 1);
}

// The scheduler's lines of one event (time, event, state, group, URL, text).
Rows Events(const std::string& out, const std::string& event) {
    Rows found;
    for (const auto& line : Records(out))
        if (line.size() == 6 && line[1] == event)
            found.push_back(line);
    return found;
}

class SchedulerSignInE2eTest : public E2eTest {
protected:
    SchedulerSignInE2eTest() { user.UseInThisProcess(); }

    // A running auction nobody bid on and not taken before, made to end
    // some seconds from now; its moment.
    long long ItemEndingIn(double seconds, std::string& url) {
        for (const auto& row : Listing({"search", U8("管理00番")}))
            if (row[3] == "-" && taken_.insert(row[5]).second) {
                url = row[5];
                break;
            }
        std::string answer;
        ForgetAuctionEnd();
        EXPECT_TRUE(FetchPage("control.sitesim.test", "/end?aID=" + IdOf(url) + "&seconds=" + std::to_string(seconds),
                              answer));
        return NotedAuctionEndMs() - LEAD_SECONDS * 1000LL;
    }

    // The member's lines of the bid log for one auction (auction, bidder,
    // amount, arrival, verdict).
    Rows MemberBids(const std::string& url) const {
        Rows bids;
        for (auto& line : Records(site.Get("control.sitesim.test", "/bidlog?aID=" + IdOf(url))))
            if (line.size() == 5 && line[1] == "demo")
                bids.push_back(line);
        return bids;
    }

    std::set<std::string> taken_;
};

TEST_F(SchedulerSignInE2eTest, SessionEndedBeforePreparing) {
    const struct {
        const char* name;
        const char* id;       // the options' ID and password
        const char* password;
        const char* told;     // the event that tells what was done or is needed
        bool sent;
    } cases[] = {
        {"options hold ID and password: signs in again", "demo", "demo", "signed-in", true},
        {"no ID to sign in with: says so at once", "", "", "sign-in-needed", false},
        {"sign-in refused: tried once, said once", "demo", "wrong", "sign-in-needed", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteStringSetting(user.Settings(), Setting::VantoId, c.id);
        WriteStringSetting(user.Settings(), Setting::VantoPassword, c.password);
        SignIn();
        std::string url;
        const long long moment = ItemEndingIn(END_IN_SECONDS, url);
        ASSERT_GT(moment, SiteNowMs());
        ASSERT_EQ(Run({"schedule", url, "900000", "--lead", std::to_string(LEAD_SECONDS)}).status, 0);
        ASSERT_EQ(site.Get("control.sitesim.test", "/signout"), "ok\n");

        // The bids' own password, when the options hold none.
        std::vector<std::string> scheduler = {"scheduler", "--until-idle"};
        if (*c.password == 0)
            scheduler.insert(scheduler.end(), {"--password", "demo"});
        const RunResult run = Run(scheduler);
        ASSERT_EQ(run.status, 0) << run.err;
        // A refused sign-in says so once, not at every try.
        EXPECT_LE(Messages(run.err).size(), 1u) << run.err;

        // Told once, well before the moment: no sign-in or warning per try.
        const Rows told = Events(run.out, c.told);
        ASSERT_EQ(told.size(), 1u) << run.out;
        EXPECT_EQ(told[0][4], url);
        EXPECT_LT(EventMs(told[0][0]), moment - WELL_BEFORE_MS) << run.out;

        const Rows fired = Events(run.out, "fired");
        ASSERT_EQ(fired.size(), 1u) << run.out;
        const Rows bids = MemberBids(url);
        if (c.sent) {
            // Prepared in the new session, and only the bid left at the moment.
            const Rows prepared = Events(run.out, "prepared");
            ASSERT_EQ(prepared.size(), 1u) << run.out;
            EXPECT_LT(EventMs(prepared[0][0]), moment - WELL_BEFORE_MS) << run.out;
            EXPECT_TRUE(fired[0][2] == "leads" || fired[0][2] == "outbid") << run.out;
            ASSERT_EQ(bids.size(), 1u);
            EXPECT_EQ(bids[0][4], "accepted");
            const long long late = std::atoll(bids[0][3].c_str()) - moment;
            EXPECT_GE(late, 0);
            EXPECT_LT(late, 1000);
        } else {
            // Not sent, and the user reads why.
            EXPECT_EQ(fired[0][2], "failed") << run.out;
            EXPECT_NE(fired[0][5].find(U8("Vantoにﾛｸﾞｲﾝしていません")), std::string::npos) << run.out;
            EXPECT_TRUE(bids.empty());
            bool listed = false;
            for (const auto& bid : Records(Run({"scheduled"}).out))
                if (bid.size() == 9 && bid[6] == url) {
                    listed = true;
                    EXPECT_EQ(bid[0], "failed");
                    EXPECT_EQ(bid[8], fired[0][5]);
                }
            EXPECT_TRUE(listed);
        }
    }
}

// A bid prepared in a session the site then ended: signed in again, when
// another bid's preparation finds the session gone or its own second read of
// the item page halfway to the moment does, it is prepared again in the new
// session, whose cookie its final request carries, and goes at its moment.
TEST_F(SchedulerSignInE2eTest, BidPreparedInAnEndedSessionIsPreparedAgainAfterTheSignIn) {
    WriteStringSetting(user.Settings(), Setting::VantoId, "demo");
    WriteStringSetting(user.Settings(), Setting::VantoPassword, "demo");
    for (const bool anotherBid : {true, false}) {
        SCOPED_TRACE(anotherBid ? "found by another bid's preparation" : "found by its own halfway read");
        SignIn();
        std::string first;
        std::string second;
        // The first is prepared at once; the session ends 3 s after the
        // scheduler starts; the second's preparation starts 6 s from now,
        // the first's halfway read some 8 s from now, and the first's moment
        // comes 16 s from now.
        const long long firstMoment = ItemEndingIn(18, first);
        ASSERT_EQ(Run({"schedule", first, "900000", "--lead", std::to_string(LEAD_SECONDS)}).status, 0);
        if (anotherBid) {
            ItemEndingIn(38, second);
            ASSERT_EQ(Run({"schedule", second, "900000", "--lead", std::to_string(LEAD_SECONDS)}).status, 0);
        }

        std::thread ending([this] {
            std::this_thread::sleep_for(std::chrono::seconds(3));
            site.Get("control.sitesim.test", "/signout");
        });
        // Stopped once the first bid has had its answer; the second stays waiting.
        const RunResult run =
            user.Interrupted({"scheduler"}, [&] { return SiteNowMs() > firstMoment + 2000; }, nullptr);
        ending.join();

        EXPECT_EQ(Events(run.out, "signed-in").size(), 1u) << run.out;
        int preparedFirst = 0;
        for (const auto& line : Events(run.out, "prepared"))
            preparedFirst += line[4] == first;
        EXPECT_EQ(preparedFirst, 2) << run.out;
        const Rows bids = MemberBids(first);
        ASSERT_EQ(bids.size(), 1u) << run.out;
        EXPECT_EQ(bids[0][4], "accepted") << run.out;
        EXPECT_GE(std::atoll(bids[0][3].c_str()), firstMoment);
        const Rows fired = Events(run.out, "fired");
        ASSERT_EQ(fired.size(), 1u) << run.out;
        EXPECT_EQ(fired[0][4], first);
        EXPECT_TRUE(fired[0][2] == "leads" || fired[0][2] == "outbid") << run.out;
        if (anotherBid)
            ASSERT_EQ(Run({"unschedule", second}).status, 0);
    }
}

} // namespace
} // namespace kelo::e2e
