// The cookie file that the fetch and the browser pane share: what the pane
// stores goes out with the next request, what a site sets shows to the pane,
// and neither side's write loses the other's cookies.

#include "PageServer.h"
#include "RecordingFetchWait.h"
#include "TestSupport.h"
#include "net/PageFetch.h"
#include "net/SharedCookies.h"

#include <gtest/gtest.h>

#include <ctime>
#include <thread>

namespace kelo {
namespace {

using namespace std::chrono_literals;

constexpr const char* USER_HOST = "user.vanto.test";
// A year ahead of the real clock keeps these cookies unexpired for the whole run, while LONG_AGO
// lies in the past and so counts as an expiry that removes a cookie.
const std::int64_t NEXT_YEAR = static_cast<std::int64_t>(std::time(nullptr)) + 365 * 24 * 3600;
constexpr std::int64_t LONG_AGO = 1000000000;

SharedCookie Cookie(std::string domain, std::string name, std::string value, std::string path = "/") {
    SharedCookie cookie;
    cookie.domain = std::move(domain);
    // A leading dot sets the subdomain flag, which the file stores as its TRUE or FALSE column.
    cookie.includeSubdomains = cookie.domain.starts_with(".");
    cookie.path = std::move(path);
    cookie.expires = NEXT_YEAR;
    cookie.name = std::move(name);
    cookie.value = std::move(value);
    return cookie;
}

// Flattens each cookie to "domain+path name=value", so one vector comparison checks both contents
// and order. For example, .vanto.test, /, A and 1 become ".vanto.test/ A=1".
std::vector<std::string> Names(const std::vector<SharedCookie>& cookies) {
    std::vector<std::string> names;
    for (const SharedCookie& cookie : cookies)
        names.push_back(cookie.domain + cookie.path + " " + cookie.name + "=" + cookie.value);
    return names;
}

class SharedCookiesTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so server and profile already exist when fetch_,
    // declared last, is built from server.
    SharedCookiesTest() : fetch_(server) {}
    std::string File() const { return fetch_.cookieFile(); }
    // The Cookie header the next request of the user host carries.
    std::string SentCookies() {
        // Clearing first makes back() the request of this fetch alone.
        server.ClearRequests();
        std::string page;
        EXPECT_TRUE(FetchPage(USER_HOST, "/jp/show/mystatus", page));
        const auto requests = server.Requests();
        // The sentinel lets a missing request fail the comparison instead of passing as an empty
        // Cookie header.
        return requests.empty() ? std::string("(no request)") : requests.back().cookie;
    }

    test::PageServer server;
    test::ScopedProfile profile;

private:
    test::ScopedFetchToServer fetch_;
};

TEST_F(SharedCookiesTest, StoredCookiesReadBackWithEveryFieldAndPrivateFile) {
    SharedCookie session = Cookie("user.vanto.test", "VSESSION", "s1");
    // An expiry of 0 marks a session cookie, and it is written to the file as 0.
    session.expires = 0;
    session.httpOnly = true;
    SharedCookie secure = Cookie(".vanto.test", "PREF", "a=b;c", "/jp");
    secure.secure = true;
    ASSERT_TRUE(StoreSharedCookie(session));
    ASSERT_TRUE(StoreSharedCookie(secure));

    const std::vector<SharedCookie> read = ReadSharedCookies();
    ASSERT_EQ(read.size(), 2u);
    // Cookies read back in the order they were stored.
    EXPECT_EQ(read[0].domain, "user.vanto.test");
    EXPECT_FALSE(read[0].includeSubdomains);
    EXPECT_TRUE(read[0].httpOnly);
    EXPECT_EQ(read[0].expires, 0);
    EXPECT_EQ(read[0].value, "s1");
    EXPECT_EQ(read[1].domain, ".vanto.test");
    EXPECT_TRUE(read[1].includeSubdomains);
    EXPECT_TRUE(read[1].secure);
    EXPECT_EQ(read[1].path, "/jp");
    EXPECT_EQ(read[1].expires, NEXT_YEAR);
    EXPECT_EQ(read[1].value, "a=b;c");
    // The file must be readable by its owner only, mode 0600.
    EXPECT_EQ(test::FileMode(File()), 0600u);
    // An HttpOnly cookie is written with "#HttpOnly_" before its domain, followed by the
    // tab-separated fields.
    EXPECT_NE(test::ReadFileBytes(File()).find("#HttpOnly_user.vanto.test\tFALSE\t/\tFALSE\t0\tVSESSION\ts1\n"),
              std::string::npos);
}

TEST_F(SharedCookiesTest, FileWrittenByAnotherProgramIsReadLineByLine) {
    const std::string future = std::to_string(NEXT_YEAR);
    test::WriteFileBytes(File(), "# Netscape HTTP Cookie File\r\n"
                                 "# a comment\tWITH\ttabs\tthat\tlook\tlike\tfields\n"
                                 "\n"
                                 "#HttpOnly_.vanto.test\tTRUE\t/\tFALSE\t" + future + "\tA\t1\r\n"
                                 ".vanto.test\tTRUE\t/\tFALSE\t" + std::to_string(LONG_AGO) + "\tEXPIRED\t2\n"
                                 "page.vanto.test\tFALSE\t/\tFALSE\t0\tEMPTY\n"
                                 "broken line without tabs\n"
                                 "page.vanto.test\tFALSE\t/\tFALSE\tsoon\tBADTIME\t3\n"
                                 "page.vanto.test\tFALSE\t/\tFALSE\t0\tA\tfirst\n"
                                 "page.vanto.test\tFALSE\t/\tFALSE\t0\tA\tsecond\n");
    // The parse accepts CRLF endings, skips comment and blank lines, and drops the expired line,
    // the line without tabs and the line whose expiry is not a number. A six-field line gives an
    // empty value. Of two lines with the same domain, path and name the later wins, so A=second
    // remains, while .vanto.test's A stays because its domain differs.
    EXPECT_EQ(Names(ReadSharedCookies()),
              (std::vector<std::string>{".vanto.test/ A=1", "page.vanto.test/ EMPTY=", "page.vanto.test/ A=second"}));
    // The "#HttpOnly_" prefix becomes the flag instead of making the line a comment.
    EXPECT_TRUE(ReadSharedCookies().front().httpOnly);

    test::WriteFileBytes(File(), "");
    // An empty file reads as no cookies.
    EXPECT_TRUE(ReadSharedCookies().empty());
}

TEST_F(SharedCookiesTest, SameDomainPathAndNameReplacesAndAPastExpiryRemoves) {
    ASSERT_TRUE(StoreSharedCookie(Cookie(".vanto.test", "ID", "old")));
    ASSERT_TRUE(StoreSharedCookie(Cookie(".vanto.test", "ID", "root", "/jp")));
    ASSERT_TRUE(StoreSharedCookie(Cookie("page.vanto.test", "ID", "host")));
    ASSERT_TRUE(StoreSharedCookie(Cookie(".VANTO.test", "ID", "new")));
    // Path and domain both form part of the key, so the /jp and host-only cookies survive.
    // ".VANTO.test" replaced ".vanto.test/ ID", which shows the domain is compared without case.
    // The replacement keeps its new spelling and goes to the end of the file.
    EXPECT_EQ(Names(ReadSharedCookies()),
              (std::vector<std::string>{".vanto.test/jp ID=root", "page.vanto.test/ ID=host", ".VANTO.test/ ID=new"}));

    SharedCookie gone = Cookie("page.vanto.test", "ID", "");
    gone.expires = LONG_AGO;
    // Storing with a past expiry removes the matching cookie and stores nothing in its place.
    ASSERT_TRUE(StoreSharedCookie(gone));
    EXPECT_EQ(Names(ReadSharedCookies()), (std::vector<std::string>{".vanto.test/jp ID=root", ".VANTO.test/ ID=new"}));
}

// A tab or line break would let a value write a cookie line of its own.
TEST_F(SharedCookiesTest, CookieThatWouldBreakTheFileIsRefused) {
    ASSERT_TRUE(StoreSharedCookie(Cookie(".vanto.test", "KEEP", "1")));
    const std::string before = test::ReadFileBytes(File());
    // The list also refuses a name with a tab, an empty domain, a domain starting with '#' (which
    // would read as a comment line) and an empty name.
    for (const SharedCookie& bad :
         {Cookie(".vanto.test", "X", "1\n.vanto.test\tTRUE\t/\tFALSE\t0\tADMIN\t1"), Cookie(".vanto.test", "X\tY", "1"),
          Cookie("", "X", "1"), Cookie("#comment", "X", "1"), Cookie(".vanto.test", "", "1")})
        EXPECT_FALSE(StoreSharedCookie(bad)) << bad.name << "=" << bad.value;
    // The file must be unchanged byte for byte after every refusal.
    EXPECT_EQ(test::ReadFileBytes(File()), before);
}

TEST_F(SharedCookiesTest, FetchSendsWhatThePaneStoredAndDropsWhatItRemoved) {
    server.SetPage(USER_HOST, "/jp/show/mystatus", "ok");
    // With no cookie stored, the request carries an empty Cookie header.
    EXPECT_EQ(SentCookies(), "");

    // The fetch has read the file once already: it must notice the change.
    ASSERT_TRUE(StoreSharedCookie(Cookie(".vanto.test", "VSESSION", "pane")));
    EXPECT_EQ(SentCookies(), "VSESSION=pane");
    ASSERT_TRUE(StoreSharedCookie(Cookie(".vanto.test", "VSESSION", "again")));
    EXPECT_EQ(SentCookies(), "VSESSION=again");

    SharedCookie signedOut = Cookie(".vanto.test", "VSESSION", "");
    signedOut.expires = LONG_AGO;
    ASSERT_TRUE(StoreSharedCookie(signedOut));
    // Once the cookie is removed from the file, the next request sends none.
    EXPECT_EQ(SentCookies(), "");
}

TEST_F(SharedCookiesTest, SiteCookiesReachThePaneAndNeitherSideLosesTheOthers) {
    server.SetResponder("login.vanto.test", "/jp/signin/auth", [](const test::PageServer::Request&) {
        // Slow enough that the pane stores its cookie while the page is on its way.
        std::this_thread::sleep_for(300ms);
        return test::PageServer::Reply{200, "ok", {{"Set-Cookie", "VSESSION=site; Domain=.vanto.test; Path=/"}}};
    });
    server.SetPage(USER_HOST, "/jp/show/mystatus", "ok");
    test::RecordingFetchWait wait;
    // The wait's second call falls while the slow reply is still pending, so the pane's store
    // happens between the fetch's read of the file and its write.
    wait.onCall = [](int call) {
        if (call == 2)
            StoreSharedCookie(Cookie("page.vanto.test", "PANE", "1"));
    };
    std::string page;
    ASSERT_TRUE(FetchPage("login.vanto.test", "/jp/signin/auth", page));
    ASSERT_GE(wait.calls.size(), 2u);

    // Both cookies must be present, the pane's first. The fetch's write therefore merged with the
    // file instead of overwriting it.
    EXPECT_EQ(Names(ReadSharedCookies()), (std::vector<std::string>{"page.vanto.test/ PANE=1", ".vanto.test/ VSESSION=site"}));
    // The fetch's rewrite keeps the owner-only mode.
    EXPECT_EQ(test::FileMode(File()), 0600u);
    // The Domain=.vanto.test cookie the site set goes out on a request to the user host.
    EXPECT_EQ(SentCookies(), "VSESSION=site");

    // A site's sign-out (an expiry in the past) takes the cookie from the file too.
    server.SetResponder("login.vanto.test", "/jp/signout", [](const test::PageServer::Request&) {
        return test::PageServer::Reply{
            200, "bye", {{"Set-Cookie", "VSESSION=; Domain=.vanto.test; Path=/; Expires=Thu, 01 Jan 1970 00:00:01 GMT"}}};
    });
    // The query string does not stop the Set-Cookie from being applied.
    ASSERT_TRUE(FetchPage("login.vanto.test", "/jp/signout?x=1", page));
    EXPECT_EQ(Names(ReadSharedCookies()), std::vector<std::string>{"page.vanto.test/ PANE=1"});
}

} // namespace
} // namespace kelo
