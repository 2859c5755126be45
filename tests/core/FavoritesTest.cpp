// The favourites folder: shortcut files written whole under safe names,
// listed, opened, deleted, the add flow and the site's watch list.

#include "ItemFakes.h"
#include "collections/Favorites.h"
#include "net/Unicode.h"
#include "net/WorkingFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace kelo {
namespace {

namespace fs = std::filesystem;
using test::ItemHarness;

// The last path part, x123, is the fallback favourite name and the aID sent to the watch list.
constexpr const char* ITEM_URL = "http://page3.vanto.test/jp/auction/x123";

// Keeps every list of names that Favorites pushes to its view, so a test can check each refresh
// and the latest one.
class RecordingFavoritesView : public FavoritesView {
public:
    void ShowFavorites(const std::vector<std::string>& names) override { shown.push_back(names); }
    std::vector<std::vector<std::string>> shown;
};

std::string Shortcut(const std::string& url) {
    // This is the exact shortcut body the tests compare files with byte for byte: the address
    // under both sections, with CRLF line ends.
    return "[DEFAULT]\r\nBASEURL=" + url + "\r\n[InternetShortcut]\r\nURL=" + url + "\r\n";
}

// A favourite's shortcut file: the name in UTF-8, as the file system takes it.
std::string FileOf(const std::string& folder, const std::string& name) {
    // Names in the tests are Shift_JIS bytes, while file names on disk are UTF-8, so the name is
    // converted before building the path.
    return folder + "/" + SjisToUtf8(name) + ".url";
}

std::vector<std::string> FileNames(const std::string& folder) {
    std::vector<std::string> names;
    // The names are sorted afterwards so comparisons do not depend on directory iteration order.
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class FavoritesTest : public ::testing::Test {
protected:
    // Points Favorites at a folder inside the harness's work directory, and clears the override
    // when the fixture is destroyed.
    FavoritesTest() { Favorites::SetFavoritesDirForTests(folder); }
    ~FavoritesTest() override { Favorites::SetFavoritesDirForTests(""); }

    void ServeItemPage() {
        // The harness serves the item page as EUC-JP. Opening a favourite fetches this page and
        // caches it under the item's id, x123.
        h.server.SetPage("page3.vanto.test", "/jp/auction/x123",
                         test::SjisToEucJp("<font><a>Q&A</a>\n</font><br>\n<p>時計</p>\n"
                                           "<HR><SMALL>Copyright (C) 2026 Vanto<BR>\n"));
    }

    ItemHarness h;
    // Members are built in declaration order. h must exist before folder reads h.work, and view
    // before favorites takes its address.
    std::string folder = h.work / "Favorites/Kelo";
    RecordingFavoritesView view;
    Favorites favorites{&view};
};

TEST_F(FavoritesTest, ShortcutsAreWrittenWholeListedAndReplaced) {
    // SaveFavorite returns the name it used. Saving again under an existing name overwrites that
    // shortcut.
    EXPECT_EQ(favorites.SaveFavorite(ITEM_URL, "古い時計"), "古い時計");
    EXPECT_EQ(test::ReadFileBytes(FileOf(folder, "古い時計")), Shortcut(ITEM_URL));
    EXPECT_EQ(favorites.SaveFavorite("http://page.vanto.test/jp/auction/a1", "ソファ"), "ソファ");

    const std::string newer = "http://page.vanto.test/jp/auction/x124";
    EXPECT_EQ(favorites.SaveFavorite(newer, "古い時計"), "古い時計");
    EXPECT_EQ(test::ReadFileBytes(FileOf(folder, "古い時計")), Shortcut(newer));
    // Only the shortcuts themselves: no temporary file stays behind.
    EXPECT_EQ(FileNames(folder), (std::vector<std::string>{SjisToUtf8("ソファ.url"), SjisToUtf8("古い時計.url")}));
    // There is one view refresh per successful save, three so far.
    ASSERT_EQ(view.shown.size(), 3u);
    EXPECT_EQ(view.shown.back(), (std::vector<std::string>{"ソファ", "古い時計"}));
    EXPECT_EQ(favorites.ReadFavoriteUrl("古い時計"), newer);
    // A line break in an address cannot add keys of its own.
    favorites.SaveFavorite("http://page.vanto.test/jp/auction/x1\r\nURL=http://elsewhere/", "改行");
    EXPECT_EQ(favorites.ReadFavoriteUrl("改行"), "http://page.vanto.test/jp/auction/x1URL=http://elsewhere/");

    // A shortcut that cannot take the place of what is there leaves no trace.
    fs::create_directory(FileOf(folder, "塞ぐ"));
    const std::vector<std::string> before = FileNames(folder);
    EXPECT_EQ(favorites.SaveFavorite(ITEM_URL, "塞ぐ"), "");
    EXPECT_EQ(FileNames(folder), before);
    EXPECT_EQ(view.shown.back(), (std::vector<std::string>{"ソファ", "改行", "古い時計"}));
    EXPECT_TRUE(h.messages.shown.empty());
}

TEST_F(FavoritesTest, NamesNeverLeaveTheFolder) {
    const std::string longName(300, 'a');
    std::string wide = "x";
    for (int i = 0; i < 150; ++i)
        wide += "漢";
    struct Case {
        std::string name;
        std::string url;
        std::string used;
    };
    // Slashes, backslashes, tabs and newlines become "_", and surrounding spaces are trimmed. A
    // name that is empty, blank, "." or ".." falls back to the address's last part, and to お気に入り
    // when that is ".." too. ソ and 表 have a second byte equal to a backslash, and they stay
    // unchanged.
    const Case cases[] = {
        {"a/b", ITEM_URL, "a_b"},
        {"../../escape", ITEM_URL, ".._.._escape"},
        {"..\\..\\escape", ITEM_URL, ".._.._escape"},
        {"..", ITEM_URL, "x123"},
        {".", ITEM_URL, "x123"},
        {"  \t ", ITEM_URL, "x123"},
        {"", ITEM_URL, "x123"},
        {"", "http://page.vanto.test/..", "お気に入り"},
        {" 時計 ", ITEM_URL, "時計"},
        {"ソフト表示", ITEM_URL, "ソフト表示"}, // trail bytes that look like "\" stay
        {"a\tb\nc", ITEM_URL, "a_b_c"},
        {longName, ITEM_URL, std::string(244, 'a')},
        // Cut to the file name's 244 bytes: 81 kanji of three bytes in UTF-8.
        {wide, ITEM_URL, wide.substr(0, 1 + 81 * 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.used);
        const std::string used = favorites.SaveFavorite(c.url, c.name);
        EXPECT_EQ(used, c.used);
        EXPECT_EQ(test::ReadFileBytes(FileOf(folder, used)), Shortcut(c.url));
    }
    // Nothing beside the folder or above it.
    EXPECT_EQ(FileNames(h.work / "Favorites"), std::vector<std::string>{"Kelo"});
    EXPECT_FALSE(test::FileExists(h.work / "escape.url"));
}

// The first call is cancelled: the dialog was offered the address, the name and an unchecked watch
// list. The second call has an empty address, so it returns "" without opening the dialog. The
// renamed ".." falls back to x123. With the watch list ticked, the remember request goes to edit3
// to match page3, and its response is dumped.
TEST_F(FavoritesTest, AddFlowSavesTheNameUsedAndPutsTheItemOnTheWatchList) {
    test::ScriptedAddFavoriteDialog dialog;
    dialog.ok = false;
    EXPECT_EQ(favorites.AddToFavorites(ITEM_URL, "古い時計", dialog), "");
    EXPECT_EQ(favorites.AddToFavorites("", "古い時計", dialog), "");
    ASSERT_EQ(dialog.offered.size(), 1u);
    EXPECT_EQ(dialog.offered[0].url, ITEM_URL);
    EXPECT_EQ(dialog.offered[0].name, "古い時計");
    EXPECT_FALSE(dialog.offered[0].watchList);
    EXPECT_TRUE(favorites.ListFavorites().empty());

    h.server.SetPage("edit3.vanto.test", "/jp/config/remember?aID=x123", "<html>added</html>\n");
    dialog.ok = true;
    dialog.rename = true;
    dialog.name = "..";
    dialog.watchList = true;
    EXPECT_EQ(favorites.AddToFavorites(ITEM_URL, "古い時計", dialog), "x123");
    EXPECT_EQ(view.shown.back(), std::vector<std::string>{"x123"});
    EXPECT_EQ(h.server.Targets("edit3.vanto.test"), std::vector<std::string>{"/jp/config/remember?aID=x123"});
    EXPECT_EQ(h.Dump(DUMP_ADDMYAUCTION), "<html>added</html>\n");
}

// The edit host takes the page host's number: page gives edit, page9 gives edit9. Hosts that are
// not "page" hosts get no request at all. No page is served for edit9, so that request fails.
TEST_F(FavoritesTest, WatchListAddGoesToTheEditHostOfThePageHostOnly) {
    h.server.SetPage("edit.vanto.test", "/jp/config/remember?aID=a1", "dot host\n");
    EXPECT_TRUE(RememberItem("http://page.vanto.test/jp/auction/a1"));
    EXPECT_EQ(h.Dump(DUMP_ADDMYAUCTION), "dot host\n");

    // Not an item of a "page" host: nothing is sent at all.
    h.server.ClearRequests();
    EXPECT_FALSE(RememberItem("http://www.sorel.test/auction/b2"));
    EXPECT_FALSE(RememberItem("http://search.vanto.test/jp/auction/c3"));
    EXPECT_TRUE(h.server.Requests().empty());

    // A failed request writes nothing and shows nothing.
    fs::remove(h.work / DUMP_ADDMYAUCTION);
    EXPECT_FALSE(RememberItem("http://page9.vanto.test/jp/auction/gone"));
    EXPECT_EQ(h.server.Targets("edit9.vanto.test"), std::vector<std::string>{"/jp/config/remember?aID=gone"});
    EXPECT_FALSE(test::FileExists(h.work / DUMP_ADDMYAUCTION));
    EXPECT_TRUE(h.messages.shown.empty());
}

TEST_F(FavoritesTest, OpeningFromTheMenuAndFromTheTree) {
    ServeItemPage();
    favorites.SaveFavorite(ITEM_URL, "古い時計");
    // Written by another program: other letters, spaces, other sections.
    test::WriteFileBytes(folder + "/外部.URL",
                         "[Other]\nURL=http://wrong/\n[internetshortcut]\r\nIconIndex=0\r\n url = " +
                             std::string(ITEM_URL) + " \r\n");
    test::WriteFileBytes(folder + "/空.url", "[InternetShortcut]\r\nIconFile=x\r\n");
    // In byte order of their Shift_JIS names.
    EXPECT_EQ(favorites.ListFavorites(), (std::vector<std::string>{"外部", "空", "古い時計"}));
    EXPECT_EQ(favorites.ReadFavoriteUrl("外部"), ITEM_URL);

    test::RecordingButtonBar bar;
    test::FakeBrowser browser;
    bar.SetCurrentItem("http://page.vanto.test/jp/auction/before", "前");
    // From the menu, a favourite without an address changes nothing and shows no message.
    favorites.OpenFavoriteFromMenu("空", bar, browser);
    EXPECT_EQ(bar.CurrentItemUrl(), "http://page.vanto.test/jp/auction/before");
    // Shown from the menu, the favourite is what the bid button aims at.
    favorites.OpenFavoriteFromMenu("外部", bar, browser);
    ASSERT_EQ(browser.shown.size(), 1u);
    // The browser shows the cached copy named after the item id, not the remote page.
    EXPECT_EQ(browser.shown[0], GetCacheFolder() + "/x123");
    EXPECT_EQ(bar.CurrentItemUrl(), ITEM_URL);
    EXPECT_EQ(bar.Title(), "外部");
    EXPECT_TRUE(h.messages.shown.empty());

    favorites.OpenFavoriteFromTree("古い時計", bar, browser);
    EXPECT_EQ(bar.CurrentItemUrl(), ITEM_URL);
    EXPECT_EQ(bar.Title(), "古い時計");
    // From the tree, both the favourite without an address and the missing one show the same
    // error, one message each.
    favorites.OpenFavoriteFromTree("空", bar, browser);
    favorites.OpenFavoriteFromTree("無い", bar, browser);
    EXPECT_EQ(browser.shown.size(), 2u);
    EXPECT_EQ(h.MessageTexts(), (std::vector<std::string>{"お気に入り情報の取得に失敗しました(002001)",
                                                          "お気に入り情報の取得に失敗しました(002001)"}));
}

// DeleteFavorite returns false for a name already gone and for a name that would leave the folder,
// and the file outside survives.
TEST_F(FavoritesTest, DeletingRemovesOnlyAShortcutInTheFolder) {
    favorites.SaveFavorite(ITEM_URL, "古い時計");
    favorites.SaveFavorite(ITEM_URL, "残す");
    test::WriteFileBytes(h.work / "outside.url", Shortcut(ITEM_URL));

    EXPECT_TRUE(favorites.DeleteFavorite("古い時計"));
    EXPECT_EQ(view.shown.back(), std::vector<std::string>{"残す"});
    EXPECT_FALSE(favorites.DeleteFavorite("古い時計"));
    EXPECT_FALSE(favorites.DeleteFavorite("../../outside"));
    EXPECT_TRUE(test::FileExists(h.work / "outside.url"));
    EXPECT_EQ(favorites.ListFavorites(), std::vector<std::string>{"残す"});
}

TEST_F(FavoritesTest, NamesAnOlderVersionWroteInShiftJisStillCount) {
    fs::create_directories(folder);
    // The Shift_JIS bytes of the name as the file name, as older versions wrote it.
    test::WriteFileBytes(folder + "/古い時計.url", Shortcut(ITEM_URL));
    EXPECT_EQ(favorites.ListFavorites(), std::vector<std::string>{"古い時計"});
    EXPECT_EQ(favorites.ReadFavoriteUrl("古い時計"), ITEM_URL);

    // Saved again: its UTF-8 file beside the old one, still one favourite.
    const std::string newer = "http://page.vanto.test/jp/auction/x124";
    // The old Shift_JIS-named file and the new UTF-8 one coexist, but they list as one favourite,
    // and reading gives the UTF-8 file's address.
    EXPECT_EQ(favorites.SaveFavorite(newer, "古い時計"), "古い時計");
    EXPECT_TRUE(test::FileExists(FileOf(folder, "古い時計")));
    EXPECT_EQ(favorites.ListFavorites(), std::vector<std::string>{"古い時計"});
    EXPECT_EQ(favorites.ReadFavoriteUrl("古い時計"), newer);
    // Deleted, neither file brings it back.
    EXPECT_TRUE(favorites.DeleteFavorite("古い時計"));
    EXPECT_TRUE(FileNames(folder).empty());
}

class ScopedEnvironment {
public:
    // Sets or unsets the variable for one scope, and the destructor restores the old value or its
    // absence. name_ is kept as a pointer, so it must outlive the object, as a string literal
    // does.
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// USERPROFILE wins when it is set, and HOME is used otherwise. The Favorites/Kelo folder is
// created under whichever is chosen.
TEST(FavoritesFolderTest, MadeUnderTheUserProfileElseHome) {
    test::TempDir profile;
    test::TempDir home;
    test::RecordingMessageBox messages;
    {
        ScopedEnvironment user("USERPROFILE", profile.path().c_str());
        ScopedEnvironment homeVar("HOME", home.path().c_str());
        EXPECT_EQ(Favorites::GetFavoritesDir(), profile / "Favorites/Kelo");
        EXPECT_TRUE(fs::is_directory(profile / "Favorites/Kelo"));
    }
    {
        ScopedEnvironment user("USERPROFILE", nullptr);
        ScopedEnvironment homeVar("HOME", home.path().c_str());
        EXPECT_EQ(Favorites::GetFavoritesDir(), home / "Favorites/Kelo");
        EXPECT_TRUE(fs::is_directory(home / "Favorites/Kelo"));
    }
    EXPECT_TRUE(messages.shown.empty());

    // A plain file where the folder should be made.
    test::WriteFileBytes(home / "blocker", "x");
    Favorites::SetFavoritesDirForTests(home / "blocker/Kelo");
    Favorites favorites;
    // A plain file blocks making the folder, so the save returns "" and one OK-only message box is
    // shown.
    EXPECT_EQ(favorites.SaveFavorite(ITEM_URL, "x"), "");
    Favorites::SetFavoritesDirForTests("");
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown[0].text, "お気に入りﾃﾞｨﾚｸﾄﾘの作成に失敗しました(001004)");
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::Ok);
}

} // namespace
} // namespace kelo
