// The small list files: category lists, the history and the blacklist.

#include "base/SettingsTable.h"
#include "collections/Blacklist.h"
#include "collections/CategoryLists.h"
#include "collections/History.h"
#include "net/WorkingFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace kelo {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

// The file has six lines. "no tabs here" is dropped. The music row's depth "x" has no digits and
// reads as 0. The empty line stops reading, so "after" is never loaded and three rows remain.
// IsFolder is checked only after MarkCategoryFolders, which marks books because comics, the next
// row, is one level deeper.
TEST(CategoryListTest, RowsInTreeOrderUntilTheFirstEmptyLine) {
    test::TempDir dir;
    WriteFileBytes(dir / "category.lst",
                   "/jp/cat/books\t本\t0\r\n"
                   "http://list.vanto.test/jp/cat/comics\tコミック\t1\r\n"
                   "no tabs here\r\n"
                   "/jp/cat/music\t音楽\tx\r\n"
                   "\r\n"
                   "/jp/cat/after\t後\t0\r\n");
    CategoryList list = LoadCategoryList(dir / "category.lst");
    MarkCategoryFolders(list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Url, "/jp/cat/books");
    EXPECT_EQ(list[0].Name, "本");
    EXPECT_TRUE(list[0].IsFolder);
    EXPECT_EQ(list[1].Url, "http://list.vanto.test/jp/cat/comics");
    EXPECT_EQ(list[1].Level, 1);
    EXPECT_FALSE(list[1].IsFolder);
    EXPECT_EQ(list[2].Name, "音楽");
    EXPECT_EQ(list[2].Level, 0); // no digits: depth 0
}

// Of the four rows, the 100-byte name is rejected as overlong, and the final "D" row has no line
// end and is not kept either, leaving A and C. A missing file gives an empty list rather than an
// error.
TEST(CategoryListTest, LastLineWithoutLineEndOverlongRowsAndMissingFile) {
    test::TempDir dir;
    const std::string longName(100, 'n');
    WriteFileBytes(dir / "sorel.lst", "/c/1\tA\t0\n/c/2\t" + longName + "\t0\n/c/3\tC\t1\n/c/4\tD\t0");
    const CategoryList sorel = LoadSorelCategories(dir / "sorel.lst");
    ASSERT_EQ(sorel.size(), 2u);
    EXPECT_EQ(sorel[0].Name, "A");
    EXPECT_EQ(sorel[1].Name, "C");
    EXPECT_TRUE(LoadCategoryList(dir / "missing.lst").empty());
}

// The fixture points the program path into the temporary folder, where the tests expect
// History::FilePath() to lie, and clears it in TearDown so later tests start without it. Limit
// writes the history cap into the scoped profile's settings store.
class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override { SetProgramPathForTests(dir_ / "kelo"); }
    void TearDown() override { SetProgramPathForTests({}); }
    void Limit(int entries) { WriteIntSetting(profile_.store(), Setting::HistoryLimit, entries); }

    // Nodes stands in for the tree. It records titles in the order history appends and removes
    // them, so a test can compare them with the file.
    struct Nodes : HistoryNodes {
        void AppendHistoryNode(std::string_view title) override { titles.emplace_back(title); }
        void RemoveHistoryNode(std::size_t index) override { titles.erase(titles.begin() + static_cast<long>(index)); }
        std::vector<std::string> titles;
    };

    test::TempDir dir_;
    test::ScopedProfile profile_;
};

// With a limit of 3, adding D evicts A from both the node list and the file. Each saved line is
// title, tab, address, CRLF. FindHistoryUrl counts from the oldest kept entry: 1 is C, and 3 is
// past the end and gives an empty string.
TEST_F(HistoryTest, KeepsTheNewestUpToTheLimitInTreeAndFile) {
    Limit(3);
    History history;
    Nodes nodes;
    history.SetNodes(&nodes);
    for (const char* item : {"A", "B", "C", "D"}) {
        history.AddHistory(std::string("http://page.vanto.test/jp/auction/") + item, item);
        ASSERT_TRUE(history.SaveHistory());
    }
    EXPECT_EQ(nodes.titles, (std::vector<std::string>{"B", "C", "D"}));
    EXPECT_EQ(ReadFileBytes(History::FilePath()), "B\thttp://page.vanto.test/jp/auction/B\r\n"
                                                  "C\thttp://page.vanto.test/jp/auction/C\r\n"
                                                  "D\thttp://page.vanto.test/jp/auction/D\r\n");
    EXPECT_EQ(history.FindHistoryUrl(1), "http://page.vanto.test/jp/auction/C");
    EXPECT_EQ(history.FindHistoryUrl(3), "");

    // A limit of 0 keeps nothing: adding E empties the nodes, and the saved file exists but is
    // empty.
    Limit(0);
    history.AddHistory("http://page.vanto.test/jp/auction/E", "E");
    ASSERT_TRUE(history.SaveHistory());
    EXPECT_TRUE(nodes.titles.empty());
    EXPECT_EQ(ReadFileBytes(History::FilePath()), "");
}

// There are 40 good lines, then a line without a tab, a 250-byte title too long for the reader, a
// kanji line, and a last line without CRLF. The three bad lines are skipped, so 41 usable lines
// remain. The newest 30 are kept: title11 to title39, then 表示.
TEST_F(HistoryTest, FileRoundTripKeepsLastEntriesAndSkipsBadLines) {
    std::string file;
    for (int i = 0; i < 40; ++i)
        file += "title" + std::to_string(i) + "\thttp://page.vanto.test/jp/auction/a" + std::to_string(i) + "\r\n";
    file += "no tab on this line\r\n" + std::string(250, 'x') + "\tlong\r\n";
    file += "表示\thttp://page.vanto.test/jp/auction/z\r\n";
    file += "last line without its line end\thttp://x";
    WriteFileBytes(History::FilePath(), file);

    History history;
    history.LoadHistory();
    ASSERT_EQ(history.Entries().size(), 30u);
    EXPECT_EQ(history.Entries().front().title, "title11");
    EXPECT_EQ(history.Entries().back().title, "表示");
    EXPECT_EQ(history.Entries().back().url, "http://page.vanto.test/jp/auction/z");
    // Loading must neither rewrite nor trim the file, even though it keeps only 30 entries.
    EXPECT_EQ(ReadFileBytes(History::FilePath()), file); // loading writes nothing
}

// A tab inside the title would split the saved line at the wrong field, so saving turns it into a
// space.
TEST_F(HistoryTest, TitleWithTabReadsBackAsShown) {
    History history;
    history.AddHistory("http://page.vanto.test/jp/auction/t1", "left\tright");
    ASSERT_TRUE(history.SaveHistory());
    History again;
    again.LoadHistory();
    ASSERT_EQ(again.Entries().size(), 1u);
    EXPECT_EQ(again.Entries()[0].title, "left right");
    EXPECT_EQ(again.Entries()[0].url, "http://page.vanto.test/jp/auction/t1");
}

TEST_F(HistoryTest, LongTitleIsCutToTheLineAndStaysAfterARestart) {
    const std::string url = "http://page3.vanto.test/jp/auction/b100000123";
    // One byte of "A" first, so that a cut by bytes alone would split a kanji.
    std::string title = "A";
    for (int i = 0; i < 120; ++i)
        title += "漢";
    History history;
    history.AddHistory(url, title);
    history.AddHistory("http://page.vanto.test/jp/auction/short", "short");
    ASSERT_TRUE(history.SaveHistory());

    History again;
    again.LoadHistory();
    ASSERT_EQ(again.Entries().size(), 2u);
    const std::string& kept = again.Entries()[0].title;
    // The line, its tab and its line feed take the reader's 199 bytes at most,
    // and the title keeps whole characters from its start.
    EXPECT_LE(kept.size() + 1 + url.size() + 1, 199u);
    EXPECT_GE(kept.size() + 1 + url.size() + 1, 198u);
    EXPECT_EQ(kept, title.substr(0, kept.size()));
    // The address takes 45 bytes, so the checks above leave the title 151 or 152 bytes (199 - 45 -
    // tab - line feed = 152). Kanji are two bytes here, so whole characters after the one-byte "A"
    // give an odd size. That means 151: "A" plus 75 kanji.
    EXPECT_EQ(kept.size() % 2, 1u);
    EXPECT_EQ(again.Entries()[0].url, url);
    EXPECT_EQ(again.Entries()[1].title, "short");
}

// A title matches when it appears anywhere inside a line, with case counted. "ABCDEFG" is longer
// than any line, so it is not found. The lone backslash occurs only as the second byte of 表, and a
// match there is refused. An empty title never matches.
TEST(BlacklistTest, TitleIsLookedForInsideEachLine) {
    test::TempDir dir;
    // "表" is 95 5C in Shift_JIS: its second byte is a backslash.
    WriteFileBytes(dir / "black.lst", "ABCDEF\r\n表示\r\n");
    Blacklist blacklist;
    blacklist.Load(dir / "black.lst");
    struct {
        const char* title;
        bool black;
    } cases[] = {
        {"ABCDEF", true}, {"BCD", true},   {"F", true},     {"ABCDEFG", false},
        {"ABCDEf", false}, {"表示", true}, {"\\", false}, // never matched on a trail byte
        {"示", true},     {"", false},     // an unreadable title stays visible
    };
    for (const auto& c : cases)
        EXPECT_EQ(blacklist.IsBlackTitle(c.title), c.black) << c.title;
}

// A missing file leaves the list empty. The 257-byte line is read in pieces, and the remainder
// "bbb\n" becomes a second entry that keeps its line feed. A title spanning the break, such as
// "abbb", lies in neither piece.
TEST(BlacklistTest, MissingFileHidesNothingAndLongLinesSplit) {
    test::TempDir dir;
    Blacklist blacklist;
    blacklist.Load(dir / "black.lst");
    EXPECT_FALSE(blacklist.IsBlackTitle("anything"));

    WriteFileBytes(dir / "black.lst", std::string(254, 'a') + "bbb\n");
    blacklist.Load(dir / "black.lst");
    ASSERT_EQ(blacklist.Entries().size(), 2u);
    EXPECT_EQ(blacklist.Entries()[1], "bbb\n");
    EXPECT_FALSE(blacklist.IsBlackTitle("abbb")); // the pieces are separate entries
}

// Titles() drops the empty line and both CRLF and LF endings.
TEST(BlacklistTest, EditedListIsWrittenWholeAndUsedAtOnce) {
    test::TempDir dir;
    WriteFileBytes(dir / "black.lst", "old one\r\n\r\n時計\n");
    Blacklist blacklist;
    blacklist.Load(dir / "black.lst");
    EXPECT_EQ(blacklist.Titles(), (std::vector<std::string>{"old one", "時計"}));

    // A line break typed into a title must not split it; empty titles go.
    ASSERT_TRUE(blacklist.SaveTitles({"時計", "new\rtitle", ""}));
    // SaveTitles replaces the whole file and the list in memory together: the CR is removed from
    // inside a title and the empty title is left out.
    EXPECT_EQ(ReadFileBytes(dir / "black.lst"), "時計\r\nnewtitle\r\n");
    EXPECT_FALSE(blacklist.IsBlackTitle("old one"));
    EXPECT_TRUE(blacklist.IsBlackTitle("newtitle"));

    // AddTitle appends one line to the file. A title already listed still returns true but is not
    // written again, while an empty title is refused.
    ASSERT_TRUE(blacklist.AddTitle("追加の題"));
    ASSERT_TRUE(blacklist.AddTitle("時計")); // already listed: not twice
    EXPECT_FALSE(blacklist.AddTitle(""));
    EXPECT_EQ(ReadFileBytes(dir / "black.lst"), "時計\r\nnewtitle\r\n追加の題\r\n");
    EXPECT_TRUE(blacklist.IsBlackTitle("追加の題"));

    // With the list disabled nothing matches, though its entries stay loaded.
    blacklist.SetEnabled(false);
    EXPECT_FALSE(blacklist.IsBlackTitle("追加の題"));

    Blacklist reread;
    reread.Load(dir / "black.lst");
    EXPECT_EQ(reread.Titles(), (std::vector<std::string>{"時計", "newtitle", "追加の題"}));

    // A file that cannot be replaced leaves list and file as they were.
    Blacklist unwritable;
    // The folder does not exist, so the replacement file cannot be written and SaveTitles reports
    // false.
    unwritable.Load(dir / "missing-folder/black.lst");
    EXPECT_FALSE(unwritable.SaveTitles({"x"}));
    EXPECT_TRUE(unwritable.Titles().empty());
}

} // namespace
} // namespace kelo
