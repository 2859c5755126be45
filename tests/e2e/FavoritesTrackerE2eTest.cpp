// The favourites as a watch list through kelo-cli against sitesim: the check
// follows an auction to its end and notices a page that is gone, the import
// takes the member's watch list once, and the export reads back as CSV.

#include "E2eSupport.h"

#include "net/JString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>

namespace kelo::e2e {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// A CSV reader after RFC 4180, kept apart from the writer it checks: quoted
// fields may hold commas, doubled quotes and line breaks; records end in CR LF.
Rows ReadCsv(std::string_view text) {
    Rows rows(1);
    std::string field;
    bool quoted = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (quoted) {
            if (c == '"' && at + 1 < text.size() && text[at + 1] == '"') {
                field += '"';
                ++at;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(std::move(field));
            field.clear();
        } else if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
            rows.back().push_back(std::move(field));
            field.clear();
            rows.emplace_back();
            ++at;
        } else {
            field += c;
        }
    }
    if (!field.empty() || !rows.back().empty())
        rows.back().push_back(std::move(field));
    if (rows.back().empty())
        rows.pop_back();
    return rows;
}

std::map<std::string, std::vector<std::string>> ByName(const Rows& rows) {
    std::map<std::string, std::vector<std::string>> named;
    for (const auto& row : rows)
        named[row.at(0)] = row;
    return named;
}

TEST_F(E2eTest, CheckFollowsAnAuctionToItsEndAndNoticesAPageThatIsGone) {
    SignIn();
    // Auctions of this lot never end within the first hour.
    const Rows listed = Listing({"search", U8("管理00番")});
    ASSERT_GE(listed.size(), 2u);
    const std::string watched = listed[0][5];
    const std::string ending = listed[1][5];
    const std::string gone = "http://page.vanto.test/jp/auction/b999999999";
    ASSERT_EQ(Run({"favorites", "add", watched, U8("時計")}).status, 0);
    ASSERT_EQ(Run({"favorites", "add", ending, U8("終わる壺")}).status, 0);
    ASSERT_EQ(Run({"favorites", "add", gone, U8("消えた")}).status, 0);

    const RunResult first = Run({"favorites", "check"});
    EXPECT_EQ(first.status, 0) << first.err;
    auto checked = ByName(Records(first.out));
    ASSERT_EQ(checked.size(), 3u) << first.out;
    const std::vector<std::string>& running = checked[U8("時計")];
    ASSERT_EQ(running.size(), 7u);
    EXPECT_EQ(running[1], watched);
    EXPECT_EQ(running[2], listed[0][2]); // the price as the site writes it
    EXPECT_TRUE(std::regex_match(running[4], std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d)"))) << running[4];
    EXPECT_FALSE(running[5].empty());
    EXPECT_EQ(running[6], "running");
    EXPECT_EQ(checked[U8("終わる壺")][6], "running");
    EXPECT_EQ(checked[U8("消えた")][6], "gone");
    EXPECT_TRUE(test::FileExists(user.FavoritesFolder() + "-values.txt"));

    // The auction ends while it is a favourite.
    site.Get("control.sitesim.test", "/end?aID=" + ItemIdFromUrl(ending) + "&seconds=0");
    const RunResult second = Run({"favorites", "check"});
    EXPECT_EQ(second.status, 0) << second.err;
    checked = ByName(Records(second.out));
    EXPECT_EQ(checked[U8("終わる壺")][6], "ended");
    EXPECT_EQ(checked[U8("終わる壺")][5], U8("終了"));
    EXPECT_EQ(checked[U8("時計")][6], "running");
    // The list of favourites stays as it was.
    EXPECT_EQ(Records(Run({"favorites"}).out).size(), 3u);
}

TEST_F(E2eTest, ImportTakesTheWatchListOnceAndAsksForASignInFirst) {
    const RunResult signedOut = Run({"favorites", "import"});
    EXPECT_EQ(signedOut.status, 1);
    const std::vector<std::string> messages = Messages(signedOut.err);
    ASSERT_EQ(messages.size(), 1u) << signedOut.err;
    EXPECT_NE(messages[0].find(U8("ﾛｸﾞｲﾝが必要です")), std::string::npos) << messages[0];
    EXPECT_TRUE(Records(Run({"favorites"}).out).empty());

    SignIn();
    std::set<std::string> watchList;
    for (const auto& row : Listing({"mylist", "0"}))
        watchList.insert(row[5]);
    ASSERT_FALSE(watchList.empty());
    const RunResult first = Run({"favorites", "import"});
    ASSERT_EQ(first.status, 0) << first.err;
    std::set<std::string> added;
    for (const auto& row : Records(first.out))
        added.insert(row.at(1));
    EXPECT_EQ(added, watchList);

    const RunResult again = Run({"favorites", "import"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(Records(Run({"favorites"}).out).size(), watchList.size());
}

TEST_F(E2eTest, ExportWithJapaneseNamesReadsBackAsCsv) {
    const Rows listed = Listing({"search", U8("管理00番")});
    ASSERT_GE(listed.size(), 2u);
    // A comma, and characters whose second byte in Shift_JIS is "\".
    const std::string commaName = U8("ソファ, 表札");
    ASSERT_EQ(Run({"favorites", "add", listed[0][5], commaName}).status, 0);
    ASSERT_EQ(Run({"favorites", "add", listed[1][5], U8("予約の十能")}).status, 0);
    ASSERT_EQ(Run({"favorites", "check"}).status, 0);

    const std::string path = user.Work("favorites.csv");
    const RunResult exported = Run({"favorites", "export", path});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::string text = test::ReadFileBytes(path);
    ASSERT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u);
    const Rows rows = ReadCsv(std::string_view(text).substr(3));
    ASSERT_EQ(rows.size(), 3u) << text;
    EXPECT_EQ(rows[0], (std::vector<std::string>{U8("名前"), "URL", U8("現在価格"), U8("入札件数"), U8("終了日時"),
                                                U8("状態"), U8("調査日時")}));
    auto named = ByName(Rows(rows.begin() + 1, rows.end()));
    ASSERT_EQ(named.count(commaName), 1u) << text;
    EXPECT_EQ(named[commaName][1], listed[0][5]);
    EXPECT_EQ(named[commaName][2], listed[0][2]);
    EXPECT_EQ(named[commaName][5], U8("開催中"));
    EXPECT_EQ(named[U8("予約の十能")][1], listed[1][5]);

    // A page for printing, and a clear failure where nothing can be written.
    ASSERT_EQ(Run({"favorites", "export", user.Work("favorites.html")}).status, 0);
    EXPECT_NE(test::ReadFileBytes(user.Work("favorites.html")).find(commaName), std::string::npos);
    const RunResult refused = Run({"favorites", "export", user.Work("no/such/folder.csv")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("could not be written"), std::string::npos);
}

} // namespace
} // namespace kelo::e2e
