// The fetch against real HTTP servers on loopback: the test's own server as
// origin (through the connect-to seam) or as proxy, and tinyproxy as a real
// proxy in front of it.

#include "base/SettingsTable.h"
#include "net/PageFetch.h"
#include "TestSupport.h"

#include <httplib.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sched.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kelo {
namespace {

using namespace std::chrono_literals;

// An HTTP server on 127.0.0.1 with a free port, answering every path and
// every absolute-form request, as an origin or as a proxy would see them.
class LoopbackServer {
public:
    explicit LoopbackServer(httplib::Server::Handler handler) {
        // The ".*" pattern matches every path, so one handler serves both the plain targets an
        // origin gets and the absolute-form targets a proxy gets.
        server_.Get(".*", std::move(handler));
        port_ = server_.bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks this thread until stop() is called in the destructor.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 200 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(10ms);
    }
    // stop() must come before join(): without it listen_after_bind never returns and the join
    // waits forever.
    ~LoopbackServer() {
        server_.stop();
        thread_.join();
    }
    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    httplib::Server server_;
    // Stays -1 until bind_to_any_port returns.
    int port_ = -1;
    std::thread thread_;
};

// Each test gets its own temporary folder, profile and tuning. The cookie jar goes into that
// folder, and TearDown puts default tuning back so no later test inherits a connect-to target or
// cookie file.
class FetchPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        tuning_.cookieFile = dir_ / "cookies.txt";
        // The tuning is passed by value, so every later change to tuning_ has to be passed again,
        // as SendEveryHostTo does.
        SetFetchTuning(tuning_);
    }
    void TearDown() override { SetFetchTuning({}); }

    // Every host named to FetchPage is connected to the loopback server, so made-up names such as
    // search.vanto.test are never resolved.
    void SendEveryHostTo(const LoopbackServer& server) {
        tuning_.connectToPort = server.address();
        SetFetchTuning(tuning_);
    }

    // A switch value of "1" turns the proxy on; ProxySettingIsReadOnEveryRequest shows "0", "" and
    // "2" all leave it off.
    void UseProxy(const std::string& address, int port) {
        WriteStringSetting(profile_.store(), Setting::ProxySwitch, "1");
        WriteStringSetting(profile_.store(), Setting::ProxyAddress, address);
        WriteStringSetting(profile_.store(), Setting::ProxyPort, std::to_string(port));
    }

    // dir_ is declared first, so it outlives the profile and the tuning that names a file inside
    // it.
    test::TempDir dir_;
    test::ScopedProfile profile_;
    FetchTuning tuning_;
};

// CRs are removed from the body, including one in the middle of a 3000-byte line. An empty body
// stays empty, and high bytes pass through untouched.
TEST_F(FetchPageTest, BodiesArriveWholeWithCarriageReturnsRemoved) {
    const std::string longLine(3000, 'x');
    struct Case {
        const char* path;
        std::string body;
        std::string expected;
    } cases[] = {
        {"/crlf", "<html>\r\n<b>1,000</b>\r\n", "<html>\n<b>1,000</b>\n"},
        {"/long", longLine + "\r\nend", longLine + "\nend"},
        {"/empty", "", ""},
        {"/sjis", "\x95\x5C\x8E\xA6\r\n", "\x95\x5C\x8E\xA6\n"},
    };
    // Paths not in the table get httplib's default answer with no content set.
    LoopbackServer server([&](const httplib::Request& req, httplib::Response& res) {
        for (const Case& c : cases)
            if (req.path == c.path)
                res.set_content(c.body, "text/html");
    });
    SendEveryHostTo(server);
    for (const Case& c : cases) {
        // The "stale" value shows that FetchPage replaces the output rather than appending to it.
        // For /empty the expected "" shows the old text is cleared.
        std::string page = "stale";
        EXPECT_TRUE(FetchPage("search.vanto.test", c.path, page)) << c.path;
        EXPECT_EQ(page, c.expected) << c.path;
    }
}

// A 404 or 500 fails even though each carries an HTML body, and the body is not handed back.
TEST_F(FetchPageTest, FailuresReturnNoPage) {
    LoopbackServer server([](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/missing") {
            res.status = 404;
            res.set_content("<html>not here</html>", "text/html");
        } else if (req.path == "/error") {
            res.status = 500;
            res.set_content("<html>broken</html>", "text/html");
        }
    });
    SendEveryHostTo(server);
    for (const char* path : {"/missing", "/error"}) {
        std::string page = "stale";
        EXPECT_FALSE(FetchPage("search.vanto.test", path, page)) << path;
        EXPECT_TRUE(page.empty()) << path;
    }
}

// The port comes from a server that has already been destroyed at the end of the inner block, so
// nothing listens there and the connection is refused.
TEST_F(FetchPageTest, RefusedConnectionFails) {
    int closedPort;
    {
        LoopbackServer server([](const httplib::Request&, httplib::Response&) {});
        closedPort = server.port();
    }
    // Set directly rather than through SendEveryHostTo, because the LoopbackServer is already
    // gone.
    tuning_.connectToPort = "127.0.0.1:" + std::to_string(closedPort);
    SetFetchTuning(tuning_);
    std::string page;
    EXPECT_FALSE(FetchPage("search.vanto.test", "/", page));
    EXPECT_TRUE(page.empty());
}

// A server that accepts the request and then sends nothing must not hold the
// program forever.
TEST_F(FetchPageTest, StalledServerTimesOut) {
    // The handler holds the request for 4 s before answering, while stallSeconds allows only 1 s
    // of silence.
    LoopbackServer server([](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(4s);
        res.set_content("too late", "text/html");
    });
    SendEveryHostTo(server);
    tuning_.stallSeconds = 1;
    SetFetchTuning(tuning_);
    const auto started = std::chrono::steady_clock::now();
    std::string page;
    EXPECT_FALSE(FetchPage("search.vanto.test", "/stall", page));
    EXPECT_TRUE(page.empty());
    // 3500 ms is below the handler's 4 s sleep, so this passes only if the stall limit ended the
    // fetch.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3500ms);
}

// The cookie is set for .vanto.test by login.vanto.test and must be sent on to user.vanto.test. It
// must also be saved in the jar as a tab-separated name and value, with owner-only mode 0600.
TEST_F(FetchPageTest, CookieFromOneAnswerGoesWithTheNextRequestAndFileIsPrivate) {
    std::string cookieSeen;
    LoopbackServer server([&](const httplib::Request& req, httplib::Response& res) {
        // Only the sign-in path sets the cookie; every other request records the Cookie header it
        // arrived with.
        if (req.path == "/jp/signin/auth")
            res.set_header("Set-Cookie", "VSESSION=abc123; Domain=.vanto.test; Path=/");
        else
            cookieSeen = req.get_header_value("Cookie");
        res.set_content("ok", "text/html");
    });
    SendEveryHostTo(server);
    std::string page;
    ASSERT_TRUE(FetchPage("login.vanto.test", "/jp/signin/auth", page));
    ASSERT_TRUE(FetchPage("user.vanto.test", "/jp/show/mystatus?select=won", page));
    EXPECT_EQ(cookieSeen, "VSESSION=abc123");
    EXPECT_NE(test::ReadFileBytes(tuning_.cookieFile).find("VSESSION\tabc123"), std::string::npos);
    EXPECT_EQ(test::FileMode(tuning_.cookieFile), 0600u);
}

// The handler keeps the headers and raw target of the last request it saw.
TEST_F(FetchPageTest, RequestIsAlwaysFreshAndNamesKelo) {
    httplib::Headers seen;
    std::string target;
    LoopbackServer server([&](const httplib::Request& req, httplib::Response& res) {
        seen = req.headers;
        target = req.target;
        res.set_content("ok", "text/html");
    });
    SendEveryHostTo(server);
    std::string page;
    // A port written with the host is not used, and bytes a URL cannot carry
    // are sent encoded.
    ASSERT_TRUE(FetchPage("list.vanto.test:8080", "/jp/cat 1/\x8E\xA6", page));
    // A space becomes %20, and each byte outside ASCII is sent as %XX.
    EXPECT_EQ(target, "/jp/cat%201/%8E%A6");
    // Returns an empty string for an absent header, so a missing header fails the comparison
    // instead of throwing.
    auto header = [&](const char* name) {
        auto it = seen.find(name);
        return it == seen.end() ? std::string() : it->second;
    };
    EXPECT_EQ(header("User-Agent"), "Kelo");
    EXPECT_EQ(header("Cache-Control"), "no-cache");
    // ":8080" is dropped from the Host header, and connectToPort still decides where the request
    // goes.
    EXPECT_EQ(header("Host"), "list.vanto.test");
}

// No connectToPort is set, so the first fetch reaches the loopback server only because the proxy
// setting sends it there. The server records Host plus path for each request it gets.
TEST_F(FetchPageTest, ProxySettingIsReadOnEveryRequest) {
    std::vector<std::string> proxied;
    LoopbackServer proxy([&](const httplib::Request& req, httplib::Response& res) {
        proxied.push_back(req.get_header_value("Host") + req.path);
        res.set_content("via proxy", "text/html");
    });
    std::string page;
    UseProxy("127.0.0.1", proxy.port());
    ASSERT_TRUE(FetchPage("search.vanto.test", "/search/auc?p=a", page));
    EXPECT_EQ(page, "via proxy");
    ASSERT_EQ(proxied.size(), 1u);
    // Only checks that the host name appears, whatever form of target the proxy request used.
    EXPECT_NE(proxied[0].find("search.vanto.test"), std::string::npos);

    // Switched off (any value but 1) takes effect on the very next request:
    // the direct request then goes to the closed port and fails.
    for (const char* off : {"0", "", "2"}) {
        WriteStringSetting(profile_.store(), Setting::ProxySwitch, off);
        tuning_.connectToPort = "127.0.0.1:1";
        // The direct request is aimed at port 1, where nothing is expected to listen, so a fetch
        // that ignored the switch would fail the same way. The count check below tells the cases
        // apart.
        SetFetchTuning(tuning_);
        EXPECT_FALSE(FetchPage("search.vanto.test", "/", page)) << '"' << off << '"';
    }
    // Still one entry: none of the three switched-off requests went through the proxy.
    EXPECT_EQ(proxied.size(), 1u);
}

// Name resolution runs in a network namespace of its own with nothing but a
// loopback device, so the query cannot leave the machine.
TEST_F(FetchPageTest, UnresolvableHostFailsQuietly) {
    // The namespace change is made in a child, so the test process keeps its network.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // 77 marks "could not unshare"; the parent turns that into a skip rather than a failure.
        if (unshare(CLONE_NEWNET) != 0)
            _exit(77);
        // connectToPort is left empty so FetchPage really resolves the name. The 5 s limits bound
        // how long the child can take.
        SetFetchTuning({.connectTimeoutSeconds = 5, .stallSeconds = 5, .connectToPort = {},
                        .cookieFile = tuning_.cookieFile});
        std::string page;
        // Exits 0 only if the fetch failed and left the page empty. _exit skips the gtest state
        // the child inherited.
        _exit(FetchPage("nowhere.vanto.test", "/", page) || !page.empty() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal is a failure, not a skip.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "cannot make a private network namespace here (needs root)";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A real proxy between Kelo and the site. tinyproxy forwards to the test's
// server as its upstream, so it never has to look a host name up.
class TinyproxyTest : public FetchPageTest {
protected:
    // Returns the first of the two usual install paths that is executable, or an empty string when
    // neither is.
    static std::string TinyproxyPath() {
        for (const char* path : {"/usr/bin/tinyproxy", "/usr/sbin/tinyproxy"})
            if (access(path, X_OK) == 0)
                return path;
        return {};
    }

    // Finds a free port by binding a throwaway server, then writes a config that listens there and
    // sends every request upstream to the test's origin. Returns false only when tinyproxy is not
    // installed.
    bool StartTinyproxy(int upstreamPort) {
        const std::string binary = TinyproxyPath();
        if (binary.empty())
            return false;
        LoopbackServer probe([](const httplib::Request&, httplib::Response&) {});
        // probe is destroyed when this function returns, which frees the port before RunTinyproxy
        // starts the proxy.
        proxyPort_ = probe.port(); // free a moment ago; tinyproxy takes it over
        std::string& config = configPath_ = dir_ / "tinyproxy.conf";
        // The temporary ofstream is flushed and closed at the end of this statement, so the file
        // is complete before tinyproxy reads it.
        std::ofstream(config) << "Port " << proxyPort_ << "\nListen 127.0.0.1\nTimeout 20\n"
                              << "Allow 127.0.0.1\nMaxClients 4\nLogLevel Critical\n"
                              << "Upstream http 127.0.0.1:" << upstreamPort << "\n";
        return true;
    }

    // "-d" keeps tinyproxy in the foreground, so pid_ is the proxy itself and TearDown can stop
    // it. If exec fails, the child exits 127. A failed fork leaves pid_ at -1.
    void RunTinyproxy() {
        pid_ = fork();
        if (pid_ == 0) {
            execl(TinyproxyPath().c_str(), "tinyproxy", "-d", "-c", configPath_.c_str(), nullptr);
            _exit(127);
        }
    }

    // The proxy is stopped and reaped before the base TearDown resets the tuning.
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        FetchPageTest::TearDown();
    }

    int proxyPort_ = 0;
    std::string configPath_;
    // Stays -1 when no proxy was started; TearDown signals only a positive pid.
    pid_t pid_ = -1;
};

TEST_F(TinyproxyTest, PageComesThroughRealProxy) {
    std::string hostSeen;
    LoopbackServer origin([&](const httplib::Request& req, httplib::Response& res) {
        hostSeen = req.get_header_value("Host");
        res.set_content("<html>\r\nthrough tinyproxy\r\n</html>", "text/html");
    });
    if (!StartTinyproxy(origin.port()))
        GTEST_SKIP() << "tinyproxy is not installed (scripts/install-deps installs it)";
    RunTinyproxy();
    UseProxy("127.0.0.1", proxyPort_);

    std::string page;
    bool fetched = false;
    // tinyproxy needs a moment before it listens; retry within a bound.
    for (int attempt = 0; attempt < 50 && !fetched; ++attempt) {
        fetched = FetchPage("search.vanto.test", "/search/auc?p=abc", page);
        if (!fetched)
            std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(fetched);
    // CRs are removed from the body here as on the direct path.
    EXPECT_EQ(page, "<html>\nthrough tinyproxy\n</html>");
    // The origin sees the requested host name, so tinyproxy passed the Host header through
    // unchanged.
    EXPECT_EQ(hostSeen, "search.vanto.test");
}

} // namespace
} // namespace kelo
