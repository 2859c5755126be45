// Ctrl+C while sitesim hangs in the middle of a page: kelo-cli stops at once,
// reports nothing, writes no failure dump and exits with 1; a listing still
// prints the rows it had.

#include "E2eSupport.h"

#include "net/JString.h"
#include "net/SiteRequests.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace kelo::e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The local port of a client connection to port that is established now, or
// 0. Only kelo-cli talks to this test's sitesim while it runs.
int ClientPortTo(int port) {
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream lines(table);
        std::string line;
        std::getline(lines, line); // headings
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            const std::size_t localColon = local.rfind(':');
            const std::size_t remoteColon = remote.rfind(':');
            if (state != "01" || localColon == std::string::npos || remoteColon == std::string::npos)
                continue;
            if (std::stoi(remote.substr(remoteColon + 1), nullptr, 16) == port)
                return std::stoi(local.substr(localColon + 1), nullptr, 16);
        }
    }
    return 0;
}

// True once one connection has stayed open for a while: the request that
// hangs, not an earlier page on its quick way through.
class HangingRequest {
public:
    explicit HangingRequest(int port) : port_(port) {}
    bool operator()() {
        const int client = ClientPortTo(port_);
        if (client == 0 || client != client_) {
            client_ = client;
            since_ = Clock::now();
            return false;
        }
        return Clock::now() - since_ > 500ms;
    }

private:
    int port_;
    int client_ = 0;
    Clock::time_point since_;
};

TEST_F(E2eTest, CtrlCStopsAHangingPageAtOnce) {
    const std::string keyword = "ノート";
    const auto all = Listing({"search", U8(keyword)});
    ASSERT_GT(all.size(), 100u);
    std::string first = site.Get(PRIMARY_SEARCH_HOST, KeywordSearchObject(EncodeKeyword(keyword)));
    ConvertEucToSjis(first);
    std::string next = ExtractBetween(ExtractBetween(first, "前の50件", "次の50件", 0).value, "<a href=\"", "\">", 0).value;
    ASSERT_FALSE(next.empty());
    if (const std::size_t scheme = next.find("://"); scheme != std::string::npos)
        next = next.substr(next.find('/', scheme + 3));

    struct Case {
        std::vector<std::string> args;
        std::string match;
        std::size_t rows; // printed before the exit
    } cases[] = {
        {{"item", all[0][5]}, "/jp/auction/", 0},
        {{"search", U8(keyword)}, next, 50},
    };
    const char* dumps[] = {"getdata.txt", "ERR_010003.txt", "ERR_070004.txt"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        for (const char* dump : dumps)
            std::remove(user.Work(dump).c_str());
        ASSERT_TRUE(site.Fault("stall", c.match));

        long signalToExitMs = -1;
        const RunResult run = user.Interrupted(c.args, HangingRequest(site.Port()), &signalToExitMs);

        ASSERT_GE(signalToExitMs, 0) << "kelo-cli ended before its page hung: " << run.err;
        EXPECT_LT(signalToExitMs, 3000); // the page would hang for two minutes
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(Messages(run.err).empty()) << run.err;
        EXPECT_EQ(Records(run.out).size(), c.rows);
        EXPECT_FALSE(test::FileExists(user.Work("ERR_010003.txt")));
        EXPECT_FALSE(test::FileExists(user.Work("ERR_070004.txt")));
        if (c.rows == 0) {
            EXPECT_FALSE(test::FileExists(user.Work("getdata.txt")));
        }
    }
}

} // namespace
} // namespace kelo::e2e
