// Saved searches: their definitions file, what each has seen, and a run that
// gives the network back to the user's command that interrupts it.

#include "PageServer.h"
#include "RecordingFetchWait.h"
#include "TestSupport.h"
#include "base/NetworkOperation.h"
#include "listing/SavedSearchRun.h"
#include "listing/SavedSearches.h"
#include "listing/SeenListings.h"
#include "net/FetchWait.h"
#include "net/PageFetch.h"

#include <gtest/gtest.h>

#include <thread>

namespace kelo {
namespace {

using namespace std::chrono_literals;

// The constants are in milliseconds, matching the now values passed to TakeRun.
constexpr long long HOUR_MS = 60LL * 60 * 1000;
constexpr long long DAY_MS = 24 * HOUR_MS;

// Each URL ends in the id, so Urls can recover the id from it. timeLeft defaults to three days.
ListingRow Row(const std::string& id, const std::string& timeLeft = "3日") {
    ListingRow row;
    row.title = "title " + id;
    row.price = "1,000";
    row.bids = "0";
    row.timeLeft = timeLeft;
    row.url = "http://page.vanto.test/jp/auction/" + id;
    return row;
}

// Takes the text after the last '/' of each URL, which is the id given to Row.
std::vector<std::string> Urls(const std::vector<ListingRow>& rows) {
    std::vector<std::string> urls;
    for (const ListingRow& row : rows)
        urls.push_back(row.url.substr(row.url.rfind('/') + 1));
    return urls;
}

std::vector<std::string> Urls(const std::vector<SeenListing>& listings) {
    std::vector<ListingRow> rows;
    for (const SeenListing& seen : listings)
        rows.push_back(seen.row);
    return Urls(rows);
}

// In each run, the listed ids are taken at the current time, giving the fresh ids and the last
// results with new ones first and the rest in listed order. For example, a,d,b with only d new
// gives d,a,b. After each run the state is saved and read back.
TEST(SeenListings, EachRunTellsWhatNoEarlierRunSawAndTheFileKeepsIt) {
    test::TempDir folder;
    const std::string path = folder / "seen.txt";
    SeenListings seen(path);
    // A missing file loads as success with nothing seen.
    ASSERT_TRUE(seen.Load()); // no file: nothing seen

    const long long start = 1'800'000'000'000LL;
    struct RunCase {
        const char* what;
        std::vector<std::string> listed;
        std::vector<std::string> fresh;
        std::vector<std::string> lastResults; // new first, then the others
    };
    const RunCase runs[] = {
        {"the first run finds everything new", {"a", "b", "c"}, {"a", "b", "c"}, {"a", "b", "c"}},
        {"nothing new", {"a", "b", "c"}, {}, {"a", "b", "c"}},
        {"one new among the others, c gone", {"a", "d", "b"}, {"d"}, {"d", "a", "b"}},
        {"c comes back: seen before, not new", {"c", "a"}, {}, {"c", "a"}},
    };
    long long now = start;
    for (const RunCase& run : runs) {
        std::vector<ListingRow> rows;
        for (const std::string& id : run.listed)
            rows.push_back(Row(id));
        EXPECT_EQ(Urls(seen.TakeRun(rows, now)), run.fresh) << run.what;
        EXPECT_EQ(Urls(seen.LastResults()), run.lastResults) << run.what;
        EXPECT_EQ(seen.NewCount(), static_cast<int>(run.fresh.size())) << run.what;
        ASSERT_TRUE(seen.Save());
        // What the next process reads is what this one had.
        SeenListings reread(path);
        ASSERT_TRUE(reread.Load());
        EXPECT_EQ(Urls(reread.LastResults()), run.lastResults) << run.what;
        // Continuing from the reread copy makes each next run depend only on what the file kept.
        seen = reread;
        now += HOUR_MS;
    }
}

// "short" (45 minutes left) ends within the hour and "long" ends after three days. Both drop out
// of the results at the next run but are remembered for a week past their end.
TEST(SeenListings, AListingGoneIsForgottenAWeekAfterItsEndAndOpenedIsNewNoMore) {
    test::TempDir folder;
    SeenListings seen(folder / "seen.txt");
    const long long start = 1'800'000'000'000LL;
    // "short" ends within the hour, "long" in 3 days; both leave the results.
    seen.TakeRun({Row("short", "45分"), Row("long", "3日"), Row("stays")}, start);
    // Only the first MarkOpened of a URL reports a change. After it two of the three listings
    // still count as new.
    EXPECT_TRUE(seen.MarkOpened(Row("stays").url));
    EXPECT_FALSE(seen.MarkOpened(Row("stays").url));
    EXPECT_EQ(seen.NewCount(), 2);

    seen.TakeRun({Row("stays")}, start + HOUR_MS);
    EXPECT_EQ(seen.Listings().size(), 3u);
    // Six days after "short" ended it is still remembered, so it is no news when it shows up again.
    EXPECT_TRUE(seen.TakeRun({Row("stays")}, start + 7 * DAY_MS - HOUR_MS).empty());
    EXPECT_EQ(seen.Listings().size(), 3u);
    // A week past its end it is forgotten; "long" ended later and stays a while.
    seen.TakeRun({Row("stays")}, start + 8 * DAY_MS);
    EXPECT_EQ(Urls(seen.LastResults()), std::vector<std::string>{"stays"});
    ASSERT_EQ(seen.Listings().size(), 2u);
    EXPECT_EQ(Urls(std::vector<SeenListing>{seen.Listings()[1]}), std::vector<std::string>{"long"});
    // At 11 days, more than a week has passed since "long" ended at 3 days, so only "stays"
    // remains.
    seen.TakeRun({Row("stays")}, start + 11 * DAY_MS);
    EXPECT_EQ(seen.Listings().size(), 1u);
}

// The heading is skipped. Then an unknown state, a line one field short, a non-numeric number
// field and a repeat of URL a are each passed over. The first A and the gone line, even with its
// CR, are kept.
TEST(SeenListings, DamagedLinesArePassedOverAndAnUnwritableFileChangesNothing) {
    test::TempDir folder;
    const std::string path = folder / "seen.txt";
    test::WriteFileBytes(path, "# heading\nnew\t1\t2\t0\thttp://x/a\tA\t1\t0\t1日\n"
                               "bogus\t1\t2\t0\thttp://x/b\tB\t1\t0\t1日\n"
                               "listed\t1\t2\t0\thttp://x/c\tC\t1\t0\n"
                               "listed\tx\t2\t0\thttp://x/d\tD\t1\t0\t1日\n"
                               "listed\t1\t2\t0\thttp://x/a\tA again\t1\t0\t1日\n"
                               "gone\t1\t2\t0\thttp://x/e\tE\t1\t0\t1日\r\n");
    SeenListings seen(path);
    ASSERT_TRUE(seen.Load());
    ASSERT_EQ(seen.Listings().size(), 2u);
    EXPECT_EQ(seen.Listings()[0].row.title, "A");
    EXPECT_EQ(seen.Listings()[1].state, SeenState::Gone);

    // TakeRun works in memory, but Save fails because the folder does not exist.
    SeenListings nowhere(folder / "missing-folder/seen.txt");
    nowhere.TakeRun({Row("a")}, 1);
    EXPECT_FALSE(nowhere.Save());
}

// Two stores share one file. The second reads what the first wrote and changes it, and Remove in
// the first must see that change and delete the search's seen file too.
TEST(SavedSearches, NamesAreUniqueTheFileIsSharedAndRemovingTakesTheSeenFile) {
    test::TempDir folder;
    SavedSearches store(folder / "saved-searches.txt");
    ASSERT_TRUE(store.Load());
    std::string refusal;
    SavedSearch camera;
    camera.name = "camera";
    camera.target = "カメラ";
    ASSERT_TRUE(store.Add(camera, refusal)) << refusal;
    SavedSearch category;
    category.kind = SavedSearchKind::Category;
    category.name = "pc";
    category.target = "http://list.vanto.test/jp/list/2084000108-category.html";
    category.intervalMinutes = 15;
    ASSERT_TRUE(store.Add(category, refusal)) << refusal;

    struct Refused {
        const char* what;
        std::string name;
        std::string target;
        int interval;
    };
    // Each of these is refused with a reason: a name already in use, a blank name, an empty
    // target, or an interval of 7.
    for (const Refused& bad : {Refused{"taken name", "pc", "x", 60}, Refused{"empty name", " ", "x", 60},
                               Refused{"no target", "y", "", 60}, Refused{"odd interval", "z", "x", 7}}) {
        SavedSearch search;
        search.name = bad.name;
        search.target = bad.target;
        search.intervalMinutes = bad.interval;
        refusal.clear();
        EXPECT_FALSE(store.Add(search, refusal)) << bad.what;
        EXPECT_FALSE(refusal.empty()) << bad.what;
    }

    // Another program reads what this one wrote, and changes it.
    SavedSearches other(folder / "saved-searches.txt");
    ASSERT_TRUE(other.Load());
    ASSERT_EQ(other.Searches().size(), 2u);
    const SavedSearch* pc = other.FindByName("pc");
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->kind, SavedSearchKind::Category);
    EXPECT_EQ(pc->intervalMinutes, 15);
    // Renaming to "camera" is refused because another search has that name. An interval of 0 is
    // accepted by the next Change.
    EXPECT_FALSE(other.Change(pc->id, "camera", 30, refusal));
    ASSERT_TRUE(other.Change(pc->id, "パソコン", 0, refusal)) << refusal;
    ASSERT_TRUE(other.NoteRun(pc->id, 42));

    const int id = other.FindByName("パソコン")->id;
    test::WriteFileBytes(store.SeenPath(id), "# seen\n");
    // store was loaded before the rename, yet removing by id works and leaves only "camera" in the
    // file.
    ASSERT_TRUE(store.Remove(id)); // reads the other's change first
    EXPECT_FALSE(test::FileExists(store.SeenPath(id)));
    ASSERT_TRUE(other.Load());
    ASSERT_EQ(other.Searches().size(), 1u);
    EXPECT_EQ(other.Searches()[0].name, "camera");
}

TEST(SavedSearches, DueWhenTheIntervalHasPassedAndNeverByHand) {
    const long long now = 1'800'000'000'000LL;
    struct DueCase {
        int interval;
        long long lastRun;
        bool due;
    };
    // The boundary is inclusive: 15 minutes after the last run is due and 14 is not. A last run of
    // 0 is due at once, and an interval of 0 is never due, however old the last run.
    for (const DueCase& c : {DueCase{15, 0, true}, DueCase{15, now - 15 * 60'000, true},
                             DueCase{15, now - 14 * 60'000, false}, DueCase{60, now - 59 * 60'000, false},
                             DueCase{0, 0, false}, DueCase{0, now - 100 * HOUR_MS, false}}) {
        SavedSearch search;
        search.intervalMinutes = c.interval;
        search.lastRunMs = c.lastRun;
        EXPECT_EQ(search.DueAt(now), c.due) << c.interval << " " << c.lastRun;
    }
}

// A results page of the site with rows for the ids, and a link to next when given.
std::string ResultsPage(const std::vector<std::string>& ids, const std::string& next) {
    std::string page = "<table><tr><td><nobr>残り時間</nobr></td></tr>";
    for (const std::string& id : ids)
        page += "<tr><td><a href=\"http://page.vanto.test/jp/auction/" + id + "\">title " + id +
                "</a></td><td align=right><b>1,000 円</b></td><td><b>2</b></td><td align=right>3日</td></tr>";
    page += "</table>前の50件";
    if (!next.empty())
        page += " <a href=\"" + next + "\">次の50件</a>";
    else
        page += " 次の50件";
    return test::SjisToEucJp(page);
}

// server is declared before fetch_, so it exists when the constructor routes fetches to it.
class SavedSearchRunTest : public ::testing::Test {
protected:
    SavedSearchRunTest() : fetch_(server) {
        search.name = "kw";
        search.target = "kw";
    }

    test::PageServer server;
    test::ScopedProfile profile;
    SavedSearch search;
    Blacklist blacklist;

private:
    test::ScopedFetchToServer fetch_;
};

// The first request gets page one with a link to b=51, b=51 gets page two with a link to b=101,
// and b=101 answers 500. Two More steps collect a and b. The third step fails with the message
// code, and PagesRead counts only the two pages that were read.
TEST_F(SavedSearchRunTest, ReadsPageByPageAndAFailingPageEndsTheRunWithItsMessage) {
    server.SetResponder("search.vanto.test", "/search/auc", [](const test::PageServer::Request& request) {
        if (request.target.find("b=51") != std::string::npos)
            return test::PageServer::Reply{200, ResultsPage({"b"}, "/search/auc?p=kw&b=101"), {}};
        if (request.target.find("b=101") != std::string::npos)
            return test::PageServer::Reply{500, "", {}};
        return test::PageServer::Reply{200, ResultsPage({"a"}, "/search/auc?p=kw&b=51"), {}};
    });
    SavedSearchRun run(search, blacklist);
    EXPECT_EQ(run.ReadNextPage(), SavedSearchRun::Step::More);
    EXPECT_EQ(run.ReadNextPage(), SavedSearchRun::Step::More);
    EXPECT_EQ(Urls(run.Rows()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(run.ReadNextPage(), SavedSearchRun::Step::Failed);
    EXPECT_NE(run.Failure().find("(010002)"), std::string::npos);
    EXPECT_EQ(run.PagesRead(), 2);
}

// The user's command that the pump runs while a background page waits goes
// ahead at once; the background page ends cancelled and is read again after.
TEST_F(SavedSearchRunTest, TheUsersFetchOvertakesABackgroundPageWhichIsReadAgain) {
    server.SetResponder("search.vanto.test", "/search/auc", [](const test::PageServer::Request&) {
        // The 300 ms delay keeps the background fetch waiting long enough for the pump to run the
        // user's command.
        std::this_thread::sleep_for(300ms);
        return test::PageServer::Reply{200, ResultsPage({"a"}, ""), {}};
    });
    server.SetPage("page.vanto.test", "/mine", "the user's page");
    test::RecordingFetchWait wait;
    std::vector<std::string> usersPages;
    // Starts true so the test fails if the user's command never runs inside the pump.
    bool refusedMeanwhile = true;
    // Only the first call to the waiter starts the user's command, which must be allowed to start
    // and fetch its page at once.
    wait.onCall = [&](int call) {
        if (call != 1)
            return;
        NetworkOperation users;
        refusedMeanwhile = !users.Started();
        std::string page;
        if (FetchPage("page.vanto.test", "/mine", page))
            usersPages.push_back(page);
    };

    SavedSearchRun run(search, blacklist);
    bool interrupted = false;
    {
        BackgroundOperation operation;
        ASSERT_TRUE(operation.Started());
        // The cancel check always answers false, so the only thing that can end this page as
        // Cancelled is the user's fetch overtaking it.
        const BackgroundFetchScope background([] { return false; });
        EXPECT_EQ(run.ReadNextPage(), SavedSearchRun::Step::Cancelled);
        interrupted = background.Interrupted();
    }
    EXPECT_FALSE(refusedMeanwhile);
    EXPECT_EQ(usersPages, std::vector<std::string>{"the user's page"});
    EXPECT_TRUE(interrupted);
    // The waiter heard of the user's fetch only: the background one is quiet.
    EXPECT_EQ(wait.started, 1);
    // The cancelled page adds no rows; reading it again below yields "a" and Done.
    EXPECT_TRUE(run.Rows().empty());

    wait.onCall = nullptr;
    {
        BackgroundOperation operation;
        const BackgroundFetchScope background([] { return false; });
        EXPECT_EQ(run.ReadNextPage(), SavedSearchRun::Step::Done);
    }
    EXPECT_EQ(Urls(run.Rows()), std::vector<std::string>{"a"});
    // While a background page is on its way, nothing else of the program starts.
    EXPECT_FALSE(NetworkOperation::Busy());
}

} // namespace
} // namespace kelo
