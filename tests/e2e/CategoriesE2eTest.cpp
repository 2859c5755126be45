// The category lists read from the sites by "kelo-cli categories update",
// and the sign-in the member's lists ask for, against sitesim.

#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace kelo::e2e {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

std::string LineCount(const std::string& text) {
    std::size_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    return std::to_string(lines);
}

// Each list the update writes must match, byte for byte, the list sitesim holds for it, and the
// output must give one record per list with its name and line count.
TEST_F(E2eTest, CategoriesUpdateWritesWhatTheSiteNames) {
    // The KeloUser constructor has already copied these lists into the working folder, so they are
    // overwritten with stale text below; otherwise the test could not tell a fresh write from the
    // starting copy.
    const std::string primary = ReadFileBytes(site.ListsFolder() + "/category.lst");
    const std::string secondary = ReadFileBytes(site.ListsFolder() + "/sorel.lst");
    ASSERT_FALSE(primary.empty());
    ASSERT_FALSE(secondary.empty());
    // Stale lists are replaced whole, not merged.
    WriteFileBytes(user.Work("category.lst"), "http://list.vanto.test/old\told\t0\r\n/old/sub\tsub\t1\r\n");
    WriteFileBytes(user.Work("sorel.lst"), "/cat/old/\told\t0\r\n");

    const RunResult update = Run({"categories", "update"});
    ASSERT_EQ(update.status, 0) << update.err;
    EXPECT_EQ(ReadFileBytes(user.Work("category.lst")), primary);
    EXPECT_EQ(ReadFileBytes(user.Work("sorel.lst")), secondary);
    // The counts come from LineCount on sitesim's own lists, so this holds whatever number of
    // categories sitesim writes.
    EXPECT_EQ(Records(update.out),
              (std::vector<std::vector<std::string>>{{"category.lst", LineCount(primary)},
                                                     {"sorel.lst", LineCount(secondary)}}));
    // The stale entries' text must not appear anywhere in the update's output.
    EXPECT_EQ(update.out.find("old"), std::string::npos);
}

TEST_F(E2eTest, CategoriesUpdateThatFailsKeepsTheOldLists) {
    const std::string stale = "/old\told\t0\r\n";
    WriteFileBytes(user.Work("category.lst"), stale);
    WriteFileBytes(user.Work("sorel.lst"), stale);
    // Each case names a sitesim fault kind, the request text the fault matches, and the error code
    // expected on standard error.
    struct Case {
        const char* kind;
        const char* match;
        const char* code;
    } cases[] = {
        // A category page deep in the crawl: nothing half-read is written.
        {"500", "-category.html", "(0D0002)"},
        // A top page without its categories: the primary list, read whole, is written.
        {"empty", "www.sorel.test/", "(0D0004)"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(site.Fault(c.kind, c.match, 0));
        const RunResult update = Run({"categories", "update"});
        EXPECT_EQ(update.status, 1) << c.kind;
        EXPECT_NE(update.err.find(c.code), std::string::npos) << update.err;
        // Only the "(0D0004)" case expects category.lst to be replaced, by sitesim's primary list;
        // in the "(0D0002)" case both lists keep the stale text.
        EXPECT_EQ(ReadFileBytes(user.Work("category.lst")), c.code == std::string("(0D0004)")
                                                                 ? ReadFileBytes(site.ListsFolder() + "/category.lst")
                                                                 : stale)
            << c.kind;
        EXPECT_EQ(ReadFileBytes(user.Work("sorel.lst")), stale) << c.kind;
        // Resetting sitesim clears the fault before the next case, and category.lst is rewritten
        // because the "(0D0004)" case replaced it.
        site.Get("control.sitesim.test", "/reset");
        WriteFileBytes(user.Work("category.lst"), stale);
    }
}

// Signed out, "mylist 2" fails with status 1, and its error asks for a sign-in rather than showing
// the code 011004; after SignIn the same command succeeds.
TEST_F(E2eTest, MemberListWithoutSignInAsksForTheSignIn) {
    const RunResult list = Run({"mylist", "2"});
    EXPECT_EQ(list.status, 1);
    EXPECT_NE(list.err.find(U8("ｻｲﾝｲﾝしてから")), std::string::npos) << list.err;
    EXPECT_EQ(list.err.find("011004"), std::string::npos) << list.err;
    SignIn();
    EXPECT_EQ(Run({"mylist", "2"}).status, 0);
}

} // namespace
} // namespace kelo::e2e
