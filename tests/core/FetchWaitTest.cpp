// The fetch hands control to the front end's waiter while it waits, and a
// cancel stops a transfer that a hanging site would otherwise hold for a
// minute.

#include "PageServer.h"
#include "RecordingFetchWait.h"
#include "TestSupport.h"
#include "net/FetchWait.h"
#include "net/PageFetch.h"

#include <gtest/gtest.h>

#include <thread>

namespace kelo {
namespace {

using namespace std::chrono_literals;
using test::RecordingFetchWait;

constexpr const char* HOST = "page.vanto.test";

class FetchWaitTest : public ::testing::Test {
protected:
    FetchWaitTest() : fetch_(server) {}

    test::PageServer server;
    test::ScopedProfile profile;
    RecordingFetchWait wait;

private:
    test::ScopedFetchToServer fetch_;
};

TEST_F(FetchWaitTest, StalledPageKeepsTheWaiterCalledAndCancelEndsItAtOnce) {
    server.SetStalledPage(HOST, "/hang", std::string(4000, 'x'));
    wait.onCall = [&](int call) {
        if (call == 10)
            wait.Cancel();
    };
    const auto started = RecordingFetchWait::Clock::now();
    std::string page = "stale";

    EXPECT_FALSE(FetchPage(HOST, "/hang", page));

    const auto ended = RecordingFetchWait::Clock::now();
    EXPECT_TRUE(FetchWasCancelled());
    EXPECT_EQ(page, "");
    ASSERT_EQ(wait.calls.size(), 10u);
    // Calls every 50 ms or so; two busy cores may stretch that, not to seconds.
    EXPECT_LT(wait.calls.back() - started, 10 * 200ms);
    EXPECT_LT(ended - wait.cancelledAt, 3s);
    EXPECT_EQ(wait.started, 1);
    EXPECT_EQ(wait.finished, 1);
}

TEST_F(FetchWaitTest, CancelBeforeTheRequestSendsNothingAndAFailureIsNoCancel) {
    server.SetPage(HOST, "/page", "ok");
    wait.Cancel();
    std::string page;
    EXPECT_FALSE(FetchPage(HOST, "/page", page));
    EXPECT_TRUE(FetchWasCancelled());
    EXPECT_TRUE(server.Requests().empty());

    wait.cancel = false;
    EXPECT_TRUE(FetchPage(HOST, "/page", page));
    EXPECT_EQ(page, "ok");
    EXPECT_FALSE(FetchWasCancelled());
    EXPECT_FALSE(FetchPage(HOST, "/missing", page));
    EXPECT_FALSE(FetchWasCancelled());
}

TEST_F(FetchWaitTest, ScopeCancelsLikeTheWaiterAndEndsWithItsLifetime) {
    server.SetStalledPage(HOST, "/hang", std::string(4000, 'x'));
    server.SetPage(HOST, "/page", "ok");
    bool pressed = false;
    wait.onCall = [&](int call) { pressed = call >= 3; };
    std::string page;
    {
        const FetchCancelScope cancel([&] { return pressed; });
        EXPECT_FALSE(FetchPage(HOST, "/hang", page));
        EXPECT_TRUE(FetchWasCancelled());
        EXPECT_EQ(wait.calls.size(), 3u);
    }
    EXPECT_TRUE(FetchPage(HOST, "/page", page)); // pressed, but the scope is gone
}

// What the pump dispatches during a fetch may try to fetch too; it gets a
// failure and the page on its way is not disturbed.
TEST_F(FetchWaitTest, AFetchStartedFromTheWaiterFailsAndTheRunningOneGoesOn) {
    server.SetResponder(HOST, "/slow", [](const test::PageServer::Request&) {
        std::this_thread::sleep_for(300ms);
        return test::PageServer::Reply{200, "slow page", {}};
    });
    server.SetPage(HOST, "/other", "other");
    std::vector<bool> nested;
    wait.onCall = [&](int call) {
        std::string inner;
        if (call == 1)
            nested.push_back(FetchPage(HOST, "/other", inner));
    };
    std::string page;
    EXPECT_TRUE(FetchPage(HOST, "/slow", page));
    EXPECT_EQ(page, "slow page");
    EXPECT_EQ(nested, std::vector<bool>{false});
    EXPECT_EQ(server.Targets(HOST), std::vector<std::string>{"/slow"});
}

} // namespace
} // namespace kelo
