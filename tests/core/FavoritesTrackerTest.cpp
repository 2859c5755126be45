// The favourites as a watch list: each favourite's item page read into its
// values, the values file beside the folder, the periodic check's turns, the
// export, the import of the watch list and the favourites in the result list.

#include "ItemFakes.h"
#include "ListingFakes.h"
#include "collections/FavoriteReading.h"
#include "collections/Favorites.h"
#include "collections/FavoritesCheck.h"
#include "collections/FavoritesExport.h"
#include "listing/FavoritesListing.h"
#include "listing/MemoryResultList.h"
#include "listing/WatchListImport.h"
#include "net/SiteRequests.h"
#include "net/Unicode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <map>
#include <set>

namespace kelo {
namespace {

namespace fs = std::filesystem;
using test::ItemHarness;

constexpr const char* RUNNING_URL = "http://page.vanto.test/jp/auction/r1";
constexpr const char* WON_URL = "http://page2.vanto.test/jp/auction/w2";
constexpr const char* GONE_URL = "http://page.vanto.test/jp/auction/g3";
constexpr const char* BROKEN_URL = "http://page.vanto.test/jp/auction/b4";
constexpr const char* SOREL_URL = "http://www.sorel.test/item/s5.html";

// Builds a primary-site item page from the row labels the reader looks for. price and end are
// placed into their rows, and the end value gets a trailing 分, so "5月23日 21時30" reads as 21:30 on
// 23 May. extra goes after the table, which is where the cases below put the won, lost and ended
// notices.
std::string VantoItemPage(const std::string& price, const std::string& end, const std::string& extra = "") {
    return "<html><body>ようこそ、<b>demo</b>さん\n<table>\n"
           "<TR><TD>現在の価格：</TD><TD><b>" + price + " 円</b></TD></TR>\n"
           "<TR><TD>入札件数：</TD><TD>3 （<a href=\"x\">履歴</a>）</TD></TR>\n"
           "<TR><TD>最高額入札者：</TD><TD>rival_7</TD></TR>\n"
           "<TR><TD>終了日時：</TD><TD>" + end + "分</TD></TR>\n</table>\n" + extra + "</body></html>\n";
}

// Builds a second-site item page in which only the remaining-time text of the end-time row varies.
// The cases pass "1日" for a running auction and "終了" for an ended one, and the price 3,400 and bid
// count 2 are the same in both.
std::string SorelItemPage(const std::string& left) {
    return "<h3>椅子</h3>\n<table>\n"
           "<tr><td><font size=\"2\">現在価格</font></td><td><font size=\"2\">3,400円</font></td></tr>\n"
           "<tr><td><font size=\"2\">終了日時</font></td><td><font size=\"2\">5/24  9:05（残り" + left +
           "）</font></td></tr>\n"
           "<tr><td><font size=\"2\">入札数</font></td><td><font size=\"2\">2</font></td></tr>\n</table>\n";
}

// Each test gets its own favourites folder inside the harness's work directory, so no test writes
// to the default folder.
class FavoritesTracker : public ::testing::Test {
protected:
    // The constructor body runs after all members are built, so folder already holds the path
    // derived from h.work. The destructor passes an empty string to take the override away again.
    FavoritesTracker() { Favorites::SetFavoritesDirForTests(folder); }
    ~FavoritesTracker() override { Favorites::SetFavoritesDirForTests(""); }

    // Serves the pages the check reads. The primary-site pages are stored after SjisToEucJp, while
    // the second-site page is stored as written. GONE_URL gets no page at all, and BROKEN_URL gets
    // an error status with a body that is not an item page.
    void ServeSites() {
        h.server.SetPage("page.vanto.test", "/jp/auction/r1", test::SjisToEucJp(VantoItemPage("1,200", "5月23日 21時30")));
        h.server.SetPage("page2.vanto.test", "/jp/auction/w2",
                         test::SjisToEucJp(VantoItemPage("8,000", "5月22日 12時00",
                                                         "このオークションは終了しました。<br>あなたが落札しました。")));
        // g3 is unknown to the site: 404. b4 answers 500.
        h.server.SetPage("page.vanto.test", "/jp/auction/b4", "down for maintenance", 500);
        h.server.SetPage("www.sorel.test", "/item/s5.html", SorelItemPage("1日"));
    }

    // Declared before folder on purpose, because folder is initialised from h.work and members are
    // built in declaration order.
    ItemHarness h;
    std::string folder = h.work / "Favorites/Kelo";
    Favorites favorites;
};

// Table test of the two page readers. Each case gives whether the reader should recognise an
// auction, and the state, price and bid count it should leave in FavoriteValues. A page with no
// auction must return false and leave the defaults: Unchecked and empty strings.
TEST_F(FavoritesTracker, PagesReadIntoValuesOfEachState) {
    struct Case {
        const char* name;
        bool vanto;
        std::string page;
        bool understood;
        FavoriteState state;
        const char* price;
        const char* bids;
    };
    const Case cases[] = {
        {"running", true, VantoItemPage("1,200", "5月23日 21時30"), true, FavoriteState::Running, "1,200", "3"},
        {"won", true, VantoItemPage("8,000", "5月22日 12時00", "このオークションは終了しました。あなたが落札しました。"), true,
         FavoriteState::Won, "8,000", "3"},
        {"lost", true, VantoItemPage("8,000", "5月22日 12時00", "このオークションは終了しました。あなたは落札できませんでした。"),
         true, FavoriteState::Lost, "8,000", "3"},
        {"ended", true, VantoItemPage("8,000", "5月22日 12時00", "このオークションは終了しました。"), true,
         FavoriteState::Ended, "8,000", "3"},
        // An error page, a maintenance notice: no auction on it.
        {"no auction", true, "<html>ただいまメンテナンス中です</html>", false, FavoriteState::Unchecked, "", ""},
        {"sorel running", false, SorelItemPage("1日"), true, FavoriteState::Running, "3,400", "2"},
        {"sorel ended", false, SorelItemPage("終了"), true, FavoriteState::Ended, "3,400", "2"},
        {"sorel no auction", false, "<p>お探しのページは見つかりませんでした。</p>", false, FavoriteState::Unchecked, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FavoriteValues values;
        // Both readers fill the same kind of FavoriteValues. Their return value says whether the
        // page was understood, and the case's vanto flag picks which reader runs.
        EXPECT_EQ(c.vanto ? ReadVantoFavoritePage(c.page, values) : ReadSorelFavoritePage(c.page, values), c.understood);
        EXPECT_EQ(values.state, c.state);
        EXPECT_EQ(values.price, c.price);
        EXPECT_EQ(values.bids, c.bids);
        // Only an understood page must give an end time; for the others endMs is not checked.
        if (c.understood)
            EXPECT_GT(values.endMs, 0);
    }
    FavoriteValues vanto;
    ReadVantoFavoritePage(VantoItemPage("1,200", "5月23日 21時30"), vanto);
    // The page carries no year, and the expected end is 2026-05-23 21:30 local time in
    // milliseconds. High bidder "rival_7" comes from the 最高額入札者 row.
    EXPECT_EQ(vanto.endMs, static_cast<long long>(test::LocalTime(2026, 5, 23, 21, 30)) * 1000);
    EXPECT_EQ(vanto.highBidder, "rival_7");
    FavoriteValues sorel;
    ReadSorelFavoritePage(SorelItemPage("1日"), sorel);
    // The second-site end "5/24  9:05", with two spaces before the hour, is read as 09:05 on 24
    // May of the same year.
    EXPECT_EQ(sorel.endMs, static_cast<long long>(test::LocalTime(2026, 5, 24, 9, 5)) * 1000);
}

// Runs one full check over five favourites, one of each kind of answer, and then looks at what was
// kept on disk and what the check reports as newly over.
TEST_F(FavoritesTracker, CheckKeepsValuesBesideTheFolderAndTellsWhatIsNewlyOver) {
    ServeSites();
    favorites.SaveFavorite(RUNNING_URL, "時計");
    favorites.SaveFavorite(WON_URL, "ソファ");
    favorites.SaveFavorite(GONE_URL, "消えた");
    favorites.SaveFavorite(BROKEN_URL, "壊れた");
    favorites.SaveFavorite(SOREL_URL, "椅子");

    FavoritesCheck check(favorites);
    // BeginAll queues every favourite, and Total counts them before any is read. ReadNext then
    // handles one favourite per call until Running turns false, so a caller can spread the work
    // over several turns.
    check.BeginAll();
    ASSERT_EQ(check.Total(), 5u);
    std::map<std::string, FavoriteStep> steps;
    while (check.Running()) {
        const FavoriteStep step = check.ReadNext();
        // LastName names the favourite the step just handled, so the map links each title to its
        // outcome.
        steps[check.LastName()] = step;
    }
    // Once the queue is empty, a further ReadNext reports Done instead of reading again.
    EXPECT_EQ(check.ReadNext(), FavoriteStep::Done);
    // The item the site does not know counts as Read, because it becomes Gone below. The error
    // status is the only Failed step, so a missing page is treated as an answer and a failing
    // server is not.
    EXPECT_EQ(steps, (std::map<std::string, FavoriteStep>{{"ソファ", FavoriteStep::Read},
                                                         {"壊れた", FavoriteStep::Failed},
                                                         {"時計", FavoriteStep::Read},
                                                         {"椅子", FavoriteStep::Read},
                                                         {"消えた", FavoriteStep::Read}}));
    EXPECT_EQ(check.FailedCount(), 1);
    // The values file was written, and the one failed read raised no message for the user.
    EXPECT_TRUE(check.Saved());
    EXPECT_TRUE(h.messages.shown.empty());

    // The values file sits beside the folder; the shortcuts are untouched.
    const std::string path = FavoriteValuesStore::ValuesPath();
    // ValuesPath adds "-values.txt" to the folder path, so ".../Favorites/Kelo" gives
    // ".../Favorites/Kelo-values.txt". The file is therefore a sibling of the folder, not an entry
    // in it.
    EXPECT_EQ(path, folder + "-values.txt");
    for (const auto& entry : fs::directory_iterator(h.work / "Favorites"))
        EXPECT_TRUE(entry.path().filename() == "Kelo" || entry.path().filename() == "Kelo-values.txt")
            << entry.path();
    // Each favourite is an Internet shortcut file named by its title in UTF-8. It has CR LF lines
    // and carries the URL both as BASEURL and as URL.
    EXPECT_EQ(test::ReadFileBytes(folder + "/" + SjisToUtf8("時計") + ".url"),
              std::string("[DEFAULT]\r\nBASEURL=") + RUNNING_URL + "\r\n[InternetShortcut]\r\nURL=" + RUNNING_URL + "\r\n");

    FavoriteValuesStore store;
    store.Load();
    // Only four entries exist because the failed read stored no values, which is why Find for
    // BROKEN_URL returns null.
    ASSERT_EQ(store.All().size(), 4u);
    EXPECT_EQ(store.Find(RUNNING_URL)->state, FavoriteState::Running);
    EXPECT_EQ(store.Find(RUNNING_URL)->price, "1,200");
    EXPECT_GT(store.Find(RUNNING_URL)->checkedMs, 0);
    EXPECT_EQ(store.Find(WON_URL)->state, FavoriteState::Won);
    EXPECT_EQ(store.Find(GONE_URL)->state, FavoriteState::Gone);
    EXPECT_EQ(store.Find(SOREL_URL)->price, "3,400");
    EXPECT_EQ(store.Find(BROKEN_URL), nullptr);

    // NewlyOver holds only the favourites whose state turned final during this check: the won item
    // and the gone one. The two running items are not in it.
    std::set<std::string> told;
    for (const FavoriteOutcome& outcome : check.NewlyOver())
        told.insert(outcome.name);
    EXPECT_EQ(told, (std::set<std::string>{"ソファ", "消えた"}));

    // A second check tells nothing new; the ended ones go when asked, the
    // gone one stays for the user to see, and its values with it.
    check.BeginAll();
    while (check.Running())
        check.ReadNext();
    EXPECT_TRUE(check.NewlyOver().empty());
    // DropEnded returns the titles it removed. Only the Won item goes; the Gone item is kept, and
    // so is the item that failed to read, since it never got a state.
    EXPECT_EQ(check.DropEnded(), std::vector<std::string>{"ソファ"});
    const std::vector<std::string> left = favorites.ListFavorites();
    EXPECT_EQ(std::set<std::string>(left.begin(), left.end()), (std::set<std::string>{"壊れた", "時計", "椅子", "消えた"}));
}

TEST_F(FavoritesTracker, ValuesFileKeepsWhatItCanReadAndNothingElse) {
    fs::create_directories(folder);
    // The fields are tab-separated and each line ends in CR LF: URL, state word, price, bids, high
    // bidder, end ms and checked ms. Three lines are rejected: one has no tabs, one has a state
    // word the reader does not know, and one has an end field that is not a number.
    test::WriteFileBytes(folder + "-values.txt",
                         std::string(RUNNING_URL) + "\trunning\t1,200\t3\trival_7\t1800000000000\t1790000000000\r\n"
                         "garbage line\r\n" +
                         std::string(WON_URL) + "\tsomething\t1\t1\t-\t1\t1\r\n" +
                         std::string(SOREL_URL) + "\tended\t3,400\t2\t\tnot-a-number\t1\r\n");
    FavoriteValuesStore store;
    store.Load();
    ASSERT_EQ(store.All().size(), 1u);
    // The one surviving line keeps its numeric end time and its bidder exactly as written.
    EXPECT_EQ(store.All()[0].endMs, 1800000000000LL);
    EXPECT_EQ(store.All()[0].highBidder, "rival_7");

    // A field with the file's separators in it cannot break its line.
    FavoriteValues odd;
    odd.url = WON_URL;
    odd.state = FavoriteState::Lost;
    // Tab, CR and LF are each written as a space. "a\tb\r\nc" therefore reads back as "a b  c",
    // with two spaces where the CR LF was.
    odd.highBidder = "a\tb\r\nc";
    store.Put(odd);
    // Save is given the URLs that are still favourites, and it writes only entries for those URLs.
    ASSERT_TRUE(store.Save({RUNNING_URL, WON_URL}));
    FavoriteValuesStore again;
    again.Load();
    ASSERT_EQ(again.All().size(), 2u);
    EXPECT_EQ(again.Find(WON_URL)->highBidder, "a b  c");
    // Values of items that are no longer favourites go at the next save.
    ASSERT_TRUE(again.Save({WON_URL}));
    again.Load();
    EXPECT_EQ(again.All().size(), 1u);
}

// DueFavorites decides, at a given time, which favourites a periodic check should read, from each
// one's stored state, end time and last check time.
TEST_F(FavoritesTracker, PeriodicCheckReadsWhatIsDue) {
    ServeSites();
    favorites.SaveFavorite(RUNNING_URL, "a-running");
    favorites.SaveFavorite(WON_URL, "b-won");
    favorites.SaveFavorite(SOREL_URL, "c-never");
    FavoriteValuesStore store;
    // now is fixed so the rules are tested against the given end and check times rather than
    // against the clock.
    const long long now = 1'800'000'000'000LL;
    const long long minute = 60'000;
    // Each put saves straight away, so the values file holds the case's readings before
    // DueFavorites is asked.
    auto put = [&](const char* url, FavoriteState state, long long endMs, long long checkedMs) {
        FavoriteValues values;
        values.url = url;
        values.state = state;
        values.endMs = endMs;
        values.checkedMs = checkedMs;
        store.Put(values);
        ASSERT_TRUE(store.Save({RUNNING_URL, WON_URL, SOREL_URL}));
    };
    FavoritesCheck check(favorites);
    struct Case {
        long long endIn;
        long long checkedAgo;
        bool due;
    };
    // With three hours left, a favourite becomes due 30 minutes after its last check. With 59
    // minutes left, it becomes due after 5 minutes. A favourite past its end that was still
    // Running when last read is due.
    const Case cases[] = {
        {3 * 60 * minute, 29 * minute, false},
        {3 * 60 * minute, 30 * minute, true},
        {59 * minute, 4 * minute, false},
        {59 * minute, 5 * minute, true},
        {-minute, 5 * minute, true}, // past its end, still running at the last reading
    };
    for (const Case& c : cases) {
        put(RUNNING_URL, FavoriteState::Running, now + c.endIn, now - c.checkedAgo);
        // The Won item ended a minute ago and was last checked a day ago, yet it is never listed,
        // because its state is final.
        put(WON_URL, FavoriteState::Won, now - minute, now - 24 * 60 * minute);
        std::vector<std::string> expected;
        if (c.due)
            expected.push_back("a-running");
        // c-never has no entry in the values file, so it appears in every case, after a-running
        // when that one is due.
        expected.push_back("c-never"); // never read: due at once
        EXPECT_EQ(check.DueFavorites(now), expected) << c.endIn << " " << c.checkedAgo;
    }
}

// RenameFavorite returns the name it actually used, or an empty string when nothing was renamed.
TEST_F(FavoritesTracker, RenameKeepsTheValuesAndNeverReplacesAnother) {
    favorites.SaveFavorite(RUNNING_URL, "時計");
    favorites.SaveFavorite(WON_URL, "ソファ");
    // Characters not allowed in a file name become '_', so "古い: 時計?" turns into "古い_ 時計_".
    EXPECT_EQ(favorites.RenameFavorite("時計", "古い: 時計?"), "古い_ 時計_");
    EXPECT_EQ(favorites.ReadFavoriteUrl("古い_ 時計_"), RUNNING_URL);
    // Renaming onto an existing favourite's name, or renaming a favourite that does not exist,
    // returns an empty string and leaves both shortcuts as they were.
    EXPECT_EQ(favorites.RenameFavorite("古い_ 時計_", "ソファ"), "");
    EXPECT_EQ(favorites.RenameFavorite("ない", "何か"), "");
    EXPECT_EQ(favorites.ListFavorites(), (std::vector<std::string>{"ソファ", "古い_ 時計_"}));
    EXPECT_EQ(favorites.ReadFavoriteUrl("ソファ"), WON_URL);
}

// ExportFavorites picks the format from the extension: ".csv" gives CSV, and ".HTML" in capitals
// still gives HTML.
TEST_F(FavoritesTracker, ExportWritesCsvAndHtml) {
    favorites.SaveFavorite(RUNNING_URL, "時計, 金");
    favorites.SaveFavorite(WON_URL, "=1+1");
    FavoriteValuesStore store;
    FavoriteValues values;
    values.url = RUNNING_URL;
    values.state = FavoriteState::Running;
    values.price = "1,200";
    values.bids = "3";
    values.endMs = static_cast<long long>(test::LocalTime(2026, 5, 23, 21, 30)) * 1000;
    // The 5000 ms added makes the check time export as 18:30:05, while the end time is exported
    // only to the minute.
    values.checkedMs = static_cast<long long>(test::LocalTime(2026, 5, 22, 18, 30)) * 1000 + 5000;
    store.Put(values);
    ASSERT_TRUE(store.Save({RUNNING_URL, WON_URL}));

    const std::string csvPath = h.work / "out.csv";
    // WON_URL has no stored values, so its price, bids, end and check-time fields are empty. The
    // name containing a comma and the price "1,200" are quoted, and "=1+1" gets a leading
    // apostrophe.
    ASSERT_TRUE(ExportFavorites(csvPath, favorites));
    // UTF-8 with its mark, CR LF lines; the formula-like name stays text.
    EXPECT_EQ(test::ReadFileBytes(csvPath),
              "\xEF\xBB\xBF"
              "\xE5\x90\x8D\xE5\x89\x8D,URL,\xE7\x8F\xBE\xE5\x9C\xA8\xE4\xBE\xA1\xE6\xA0\xBC,"
              "\xE5\x85\xA5\xE6\x9C\xAD\xE4\xBB\xB6\xE6\x95\xB0,\xE7\xB5\x82\xE4\xBA\x86\xE6\x97\xA5\xE6\x99\x82,"
              "\xE7\x8A\xB6\xE6\x85\x8B,\xE8\xAA\xBF\xE6\x9F\xBB\xE6\x97\xA5\xE6\x99\x82\r\n"
              "'=1+1," + std::string(WON_URL) + ",,,,\xE6\x9C\xAA\xE8\xAA\xBF\xE6\x9F\xBB,\r\n"
              "\"\xE6\x99\x82\xE8\xA8\x88, \xE9\x87\x91\"," + RUNNING_URL +
              ",\"1,200\",3,2026/05/23 21:30,\xE9\x96\x8B\xE5\x82\xAC\xE4\xB8\xAD,2026/05/22 18:30:05\r\n");

    const std::string htmlPath = h.work / "out.HTML";
    ASSERT_TRUE(ExportFavorites(htmlPath, favorites));
    const std::string html = test::ReadFileBytes(htmlPath);
    EXPECT_NE(html.find("<meta charset=\"UTF-8\">"), std::string::npos);
    EXPECT_NE(html.find("<a href=\"" + std::string(RUNNING_URL) + "\">\xE6\x99\x82\xE8\xA8\x88, \xE9\x87\x91</a>"),
              std::string::npos);
    // The apostrophe guard belongs only to the CSV form; the HTML cells hold the name as it is.
    EXPECT_EQ(html.find("<td>'"), std::string::npos);
    // Readable as the user's other new files are, for sharing.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(static_cast<unsigned>(fs::status(csvPath).permissions()) & 0777u, 0666u & ~mask);
    // A file that cannot be made is reported, not claimed written.
    EXPECT_FALSE(ExportFavorites(h.work / "missing/folder/out.csv", favorites));
}

// ImportWatchList reads the watch list from PRIMARY_USER_HOST at MyStatusObject(0). It returns 1
// when the list was read and 0 when it was not, and it fills added with the names it created.
TEST_F(FavoritesTracker, ImportTakesTheWatchListOnceAndNeverReplacesAFavourite) {
    // The list has three rows: RUNNING_URL, which is already a favourite; n6, titled 時計; and n7,
    // whose URL ends in a slash and whose title contains '/'.
    const std::string watchList =
        "<b>残り時間</font></nobr></b></td></tr>\n"
        "<tr><td><a href=\"" + std::string(RUNNING_URL) + "\">時計</a></td><td><b>1,200 円</b></td>"
        "<td align=center>rival_7</td><td align=right>2日</td></tr>\n"
        "<tr><td><a href=\"http://page3.vanto.test/jp/auction/n6\">時計</a></td><td><b>500 円</b></td>"
        "<td align=center>-</td><td align=right>5時間</td></tr>\n"
        "<tr><td><a href=\"http://page3.vanto.test/jp/auction/n7/\">壺/花瓶</a></td><td><b>900 円</b></td>"
        "<td align=center>-</td><td align=right>1日</td></tr>\n</table>\n";
    h.server.SetPage(PRIMARY_USER_HOST, MyStatusObject(0), test::SjisToEucJp(watchList));
    // Already a favourite under another name, and with its host in capitals.
    favorites.SaveFavorite("http://PAGE.vanto.test/jp/auction/r1/", "もう持っている");

    std::vector<std::string> added;
    ASSERT_EQ(ImportWatchList(favorites, added), 1);
    // The '/' in "壺/花瓶" becomes '_' in the favourite's name.
    EXPECT_EQ(added, (std::vector<std::string>{"時計", "壺_花瓶"}));
    EXPECT_EQ(favorites.ReadFavoriteUrl("時計"), "http://page3.vanto.test/jp/auction/n6");
    added.clear();
    // A second import still succeeds, but it adds nothing, because every URL on the list is now a
    // favourite.
    ASSERT_EQ(ImportWatchList(favorites, added), 1);
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(favorites.ListFavorites().size(), 3u);

    // An item whose title another favourite already has gets a number.
    favorites.DeleteFavorite("時計");
    // Deleting 時計 frees n6 for import again, but its title is now held by a favourite with another
    // URL.
    favorites.SaveFavorite("http://page.vanto.test/jp/auction/other", "時計");
    ASSERT_EQ(ImportWatchList(favorites, added), 1);
    // The clash is settled by appending " (2)", and the existing 時計 keeps its own URL.
    EXPECT_EQ(added, std::vector<std::string>{"時計 (2)"});
    EXPECT_EQ(favorites.ReadFavoriteUrl("時計"), "http://page.vanto.test/jp/auction/other");
    EXPECT_TRUE(h.messages.shown.empty());

    // Signed out, the site answers its sign-in form: the user is told to sign in.
    h.server.SetPage(PRIMARY_USER_HOST, MyStatusObject(0),
                     test::SjisToEucJp("<form method=get action=\"http://login.vanto.test/jp/signin/auth\">"
                                       "<input name=login></form>"));
    added.clear();
    // A sign-in form instead of the list makes the import return 0 and add nothing.
    EXPECT_EQ(ImportWatchList(favorites, added), 0);
    ASSERT_EQ(h.MessageTexts().size(), 1u);
    EXPECT_NE(h.MessageTexts()[0].find("ﾛｸﾞｲﾝが必要です"), std::string::npos);
    EXPECT_NE(h.MessageTexts()[0].find("(011005)"), std::string::npos);
}

// ShowFavoritesListing fills the result list from records at the given time, one row per record,
// in the records' order.
TEST_F(FavoritesTracker, TheFavouritesListingShowsTheValues) {
    std::vector<FavoriteRecord> records(3);
    records[0].name = "時計";
    records[0].values.url = RUNNING_URL;
    records[0].values.state = FavoriteState::Running;
    records[0].values.price = "1,200";
    records[0].values.bids = "3";
    // 90 minutes before the end shows as "1時間": the time left is cut to whole hours.
    records[0].values.endMs = 1'800'000'000'000LL + 90 * 60'000;
    records[1].name = "椅子";
    records[1].values.url = SOREL_URL;
    records[1].values.state = FavoriteState::Won;
    records[2].name = "消えた";
    records[2].values.url = GONE_URL;
    records[2].values.state = FavoriteState::Gone;
    MemoryResultList list;
    // This stale row must be gone afterwards, since the listing replaces whatever rows the list
    // held.
    InsertListingRow(list, 0, 0, "stale", "", "", "", "");
    ShowFavoritesListing(list, records, 1'800'000'000'000LL);
    ASSERT_EQ(list.RowCount(), 3);
    EXPECT_EQ(list.Row(0), (ListingRow{ROW_ICON_PRIMARY, "時計", "1,200", "3", "1時間", RUNNING_URL}));
    // A Won record gets the secondary icon, empty price and bid cells, and "終了" as its time left.
    // A Gone record shows "削除" there.
    EXPECT_EQ(list.Row(1), (ListingRow{ROW_ICON_SECONDARY, "椅子", "", "", "終了", SOREL_URL}));
    EXPECT_EQ(list.Row(2).timeLeft, "削除");
}

} // namespace
} // namespace kelo
