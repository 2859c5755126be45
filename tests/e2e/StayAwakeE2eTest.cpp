// The headless scheduler keeps the machine from sleeping while a bid waits:
// through a logind on the system bus (a fake one on a bus of the test's own)
// it holds one lock from the time a bid waits until its outcome is known;
// with no bus it says so once and still bids.

#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <thread>

namespace kelo::e2e {
namespace {

class StayAwakeE2eTest : public E2eTest {
protected:
    // A bid of lead 1 s scheduled on a running auction that nobody bid on and
    // has no reserve, moved to end in the given seconds: it leads at its
    // moment and is won at the end.
    std::string ScheduleEndingIn(int seconds) {
        for (const auto& row : Listing({"search", U8("カメラ")})) {
            const std::string& url = row[5];
            if (row[3] != "-" || HasReserve(url))
                continue;
            const std::string id = url.substr(url.rfind('/') + 1);
            EXPECT_FALSE(site.Get("control.sitesim.test", "/end?aID=" + id + "&seconds=" + std::to_string(seconds))
                             .empty());
            const RunResult scheduled = Run({"schedule", url, "900000", "--lead", "1"});
            EXPECT_EQ(scheduled.status, 0) << scheduled.err;
            return url;
        }
        ADD_FAILURE() << "no auction without bids and reserve";
        return {};
    }
    bool HasReserve(const std::string& url) const {
        for (const auto& field : Records(Run({"item", url}).out))
            if (field.size() >= 2 && field[0] == "reserve")
                return !field[1].empty();
        return true;
    }
    int MemberBids(const std::string& url) const {
        int count = 0;
        std::istringstream lines(site.Get("control.sitesim.test", "/bidlog?aID=" + url.substr(url.rfind('/') + 1)));
        for (std::string line; std::getline(lines, line);)
            count += line.find("\tdemo\t") != std::string::npos;
        return count;
    }
    // The scheduler's events, in order, of those named.
    static std::vector<std::string> Events(const RunResult& run, const std::vector<std::string>& named) {
        std::vector<std::string> events;
        for (const auto& record : Records(run.out))
            if (record.size() >= 2 && std::find(named.begin(), named.end(), record[1]) != named.end())
                events.push_back(record[1]);
        return events;
    }
};

TEST_F(StayAwakeE2eTest, TheLockIsHeldFromTheWaitingBidUntilItsOutcome) {
    SignIn();
    const std::string url = ScheduleEndingIn(8);
    ASSERT_FALSE(url.empty());
    test::PrivateSystemBus bus;
    ASSERT_FALSE(bus.Address().empty());
    user.UseSystemBus(bus.Address());

    // Watched while the scheduler runs: what logind saw up to the moment the
    // bid reached the site, and whether the lock went while it still ran
    // (its end would close the descriptor anyway). Stopped then with Ctrl+C.
    std::vector<std::string> beforeTheBid;
    bool releasedWhileRunning = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const RunResult run = user.Interrupted(
        {"scheduler", "--password", "demo"},
        [&] {
            const std::vector<std::string> events = bus.LogindEvents();
            if (MemberBids(url) == 0)
                beforeTheBid = events;
            releasedWhileRunning = std::find(events.begin(), events.end(), "released") != events.end();
            return releasedWhileRunning || std::chrono::steady_clock::now() > giveUp;
        },
        nullptr);

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(beforeTheBid.size(), 1u) << run.out;
    EXPECT_EQ(beforeTheBid[0].rfind("inhibit\tsleep:idle\tKelo\t", 0), 0u) << beforeTheBid[0];
    EXPECT_TRUE(beforeTheBid[0].ends_with("\tblock")) << beforeTheBid[0];
    EXPECT_TRUE(releasedWhileRunning) << run.out;
    EXPECT_EQ(bus.LogindEvents().size(), 2u) << "taken once, released once";
    EXPECT_EQ(Events(run, {"stay-awake", "fired", "outcome", "may-sleep", "stay-awake-refused"}),
              (std::vector<std::string>{"stay-awake", "fired", "outcome", "may-sleep"}))
        << run.out;
}

TEST_F(StayAwakeE2eTest, WithoutASystemBusTheRefusalIsToldOnceAndTheBidStillGoes) {
    SignIn();
    const std::string url = ScheduleEndingIn(6);
    ASSERT_FALSE(url.empty());
    const RunResult run = Run({"scheduler", "--until-idle", "--password", "demo"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Events(run, {"stay-awake", "fired", "may-sleep", "stay-awake-refused"}),
              (std::vector<std::string>{"stay-awake-refused", "fired"}))
        << run.out;
    EXPECT_EQ(MemberBids(url), 1);
}

} // namespace
} // namespace kelo::e2e
