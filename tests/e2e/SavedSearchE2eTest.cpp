// Saved searches from the terminal against sitesim: what a run prints is
// what no earlier run of that search saw, and a run that fails keeps what
// the search had.

#include "E2eSupport.h"

#include "net/Unicode.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace kelo::e2e {
namespace {

using Rows = std::vector<std::vector<std::string>>;

const std::string LOT = "管理00番";

std::string PercentEncoded(const std::string& bytes) {
    std::string encoded;
    for (unsigned char c : bytes) {
        char escape[4];
        std::snprintf(escape, sizeof escape, "%%%02X", c);
        encoded += escape;
    }
    return encoded;
}

class SavedSearchE2eTest : public E2eTest {
protected:
    // A new auction on the site, its title UTF-8; its id.
    std::string ListNew(const std::string& utf8Title) const {
        std::string id = site.Get("control.sitesim.test", "/list?title=" + PercentEncoded(utf8Title));
        while (!id.empty() && (id.back() == '\n' || id.back() == '\r'))
            id.pop_back();
        return id;
    }
};

TEST_F(SavedSearchE2eTest, FirstRunPrintsEveryRowThenOnlyWhatIsNew) {
    ASSERT_EQ(Run({"saved", "add", U8(LOT), "--name", "lot"}).status, 0);
    const Rows searched = Listing({"search", U8(LOT)});
    ASSERT_EQ(searched.size(), 120u);

    const RunResult first = Run({"saved", "run"});
    ASSERT_EQ(first.status, 0) << first.err;
    const Rows firstRows = Records(first.out);
    ASSERT_EQ(firstRows.size(), searched.size());
    for (std::size_t at = 0; at < firstRows.size(); ++at) {
        // The search's name, then the row as the search prints it.
        ASSERT_EQ(firstRows[at].size(), 7u);
        EXPECT_EQ(firstRows[at][0], "lot");
        EXPECT_EQ(firstRows[at][6], searched[at][5]);
        EXPECT_EQ(firstRows[at][2], searched[at][1]);
    }

    const RunResult nothing = Run({"saved", "run", "lot"});
    EXPECT_EQ(nothing.status, 0) << nothing.err;
    EXPECT_EQ(nothing.out, "");

    const std::string title = U8("新着の掛け軸 ") + U8(LOT);
    const std::string id = ListNew(title);
    ASSERT_FALSE(id.empty());
    const RunResult fresh = Run({"saved", "run"});
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    const Rows freshRows = Records(fresh.out);
    ASSERT_EQ(freshRows.size(), 1u) << fresh.out;
    EXPECT_EQ(freshRows[0][0], "lot");
    EXPECT_EQ(freshRows[0][2], title);
    EXPECT_NE(freshRows[0][6].find(id), std::string::npos);

    // The list and the tree tell the new listing until the next run.
    EXPECT_EQ(Records(Run({"saved"}).out), (Rows{{"lot", "keyword", "60", "1", U8(LOT)}}));
    EXPECT_NE(Run({"tree"}).out.find(U8("保存した検索\n  lot (1)\n")), std::string::npos);
    EXPECT_EQ(Run({"saved", "run"}).out, "");
    EXPECT_EQ(Records(Run({"saved"}).out), (Rows{{"lot", "keyword", "60", "0", U8(LOT)}}));
}

TEST_F(SavedSearchE2eTest, AFailingPageInTheMiddleKeepsWhatTheSearchHad) {
    ASSERT_EQ(Run({"saved", "add", U8(LOT), "--name", "lot"}).status, 0);
    ASSERT_EQ(Run({"saved", "run"}).status, 0);
    const std::string title = U8("途中で失敗 ") + U8(LOT);
    ListNew(title);

    // The second of three pages fails: the run reports it and prints nothing.
    ASSERT_TRUE(site.Fault("500", "b=51"));
    const RunResult failed = Run({"saved", "run"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "");
    const std::vector<std::string> messages = Messages(failed.err);
    ASSERT_EQ(messages.size(), 1u) << failed.err;
    EXPECT_NE(messages[0].find("lot: "), std::string::npos);
    EXPECT_NE(messages[0].find("(010002)"), std::string::npos);

    // Nothing was lost: the next run still finds the new listing new.
    const RunResult again = Run({"saved", "run"});
    ASSERT_EQ(again.status, 0) << again.err;
    const Rows rows = Records(again.out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][2], title);
}

TEST_F(SavedSearchE2eTest, SearchesAreAddedListedRunTogetherAndDeleted) {
    const std::string category = "http://list.vanto.test/jp/list/2084000101-category.html";
    ASSERT_EQ(Run({"saved", "add", "--category", category, "--name", "pc"}).status, 0);
    ASSERT_EQ(Run({"saved", "add", U8(LOT)}).status, 0);
    // A name may be given once only.
    const RunResult taken = Run({"saved", "add", "x", "--name", "pc"});
    EXPECT_EQ(taken.status, 1);
    EXPECT_NE(taken.err.find("kelo-cli: "), std::string::npos);

    EXPECT_EQ(Records(Run({"saved"}).out),
              (Rows{{"pc", "category", "60", "0", category}, {U8(LOT), "keyword", "60", "0", U8(LOT)}}));
    const RunResult both = Run({"saved", "run"});
    ASSERT_EQ(both.status, 0) << both.err;
    std::size_t pc = 0, lot = 0;
    for (const auto& row : Records(both.out))
        (row[0] == "pc" ? pc : lot) += 1;
    EXPECT_GT(pc, 50u);
    EXPECT_EQ(lot, 120u);

    EXPECT_EQ(Run({"saved", "delete", "pc"}).status, 0);
    EXPECT_EQ(Run({"saved", "delete", "pc"}).status, 1);
    EXPECT_EQ(Run({"saved", "run", "pc"}).status, 1);
    EXPECT_EQ(Records(Run({"saved"}).out), (Rows{{U8(LOT), "keyword", "60", "120", U8(LOT)}}));

    // A keyword or a category, one of the two.
    EXPECT_EQ(Run({"saved", "add"}).status, 2);
    EXPECT_EQ(Run({"saved", "add", "x", "--category", category}).status, 2);
}

} // namespace
} // namespace kelo::e2e
