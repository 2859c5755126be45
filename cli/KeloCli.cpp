/*
 * Carries out a parsed CommandLine. Run picks one method per command, and each method drives
 * commands_, the shared core built over the terminal-side ports list_, progress_, pump_, browser_
 * and buttonBar_, then prints its results as records through TerminalOutput. Text goes into the
 * core converted to Shift_JIS and comes back through SjisToUtf8; file paths are passed as given.
 * Status turns the outcome, any message box shown and any Ctrl+C into EXIT_DONE or EXIT_FAILED,
 * while UsageError gives EXIT_USAGE. Snipe puts its bid in the scheduled-bid store, counts down on
 * the site's clock, fires the bid and then waits for the outcome.
 */
#include "KeloCli.h"

#include "TerminalAddFavoriteDialog.h"
#include "TerminalBidPlaceDialog.h"
#include "TerminalOutput.h"

#include "app/CategoryListUpdate.h"
#include "app/SignIn.h"
#include "base/MessageBox.h"
#include "collections/FavoritesCheck.h"
#include "collections/FavoritesExport.h"
#include "listing/WatchListImport.h"
#include "base/NetworkOperation.h"
#include "base/SettingsTable.h"
#include "item/BidDialog.h"
#include "item/BidEntryCheck.h"
#include "item/BidExchange.h"
#include "item/ItemPageState.h"
#include "item/ItemOpening.h"
#include "item/ItemPageUrls.h"
#include "item/ItemSummary.h"
#include "item/ScheduledBids.h"
#include "listing/SavedSearchRun.h"
#include "listing/SavedSearches.h"
#include "listing/SeenListings.h"
#include "net/JString.h"
#include "net/PageFetch.h"
#include "net/SiteClock.h"
#include "net/SiteRequests.h"
#include "net/Unicode.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>

namespace kelo::cli {

// Installs messages_ as the message box port, so that boxes raised by the core are counted and
// Status can read how many were shown.
KeloCli::KeloCli() : commands_(KeloPorts{list_, progress_, pump_, browser_, buttonBar_}) {
    SetMessageBoxPort(messages_);
}

// Undoes the constructor's SetMessageBoxPort.
KeloCli::~KeloCli() { ResetMessageBoxPort(); }

// Each string must match a name in CommandLine's COMMANDS table. Parse already refuses any other
// name, so the last line is reached only by a CommandLine built some other way.
int KeloCli::Run(const CommandLine& line) {
    const std::string& command = line.command;
    if (command == "search")
        return Search(line);
    if (command == "category")
        return Category(line);
    if (command == "mylist")
        return MyList(line);
    if (command == "sorel")
        return Sorel(line);
    if (command == "item")
        return Item(line);
    if (command == "bid")
        return Bid(line);
    if (command == "signin")
        return SignIn(line);
    if (command == "snipe")
        return Snipe(line);
    if (command == "battle")
        return Battle(line);
    if (command == "schedule")
        return Schedule(line);
    if (command == "scheduled")
        return Scheduled();
    if (command == "unschedule")
        return Unschedule(line);
    if (command == "scheduler")
        return RunScheduler(line);
    if (command == "favorites")
        return ListFavorites();
    if (command == "favorites add")
        return AddFavorite(line);
    if (command == "favorites delete")
        return DeleteFavorite(line);
    if (command == "favorites check")
        return CheckFavorites();
    if (command == "favorites import")
        return ImportFavorites();
    if (command == "favorites export")
        return ExportFavorites(line);
    if (command == "history")
        return ListHistory();
    if (command == "tree")
        return PrintTree();
    if (command == "categories update")
        return UpdateCategories();
    if (command == "saved")
        return ListSavedSearches();
    if (command == "saved add")
        return AddSavedSearch(line);
    if (command == "saved delete")
        return DeleteSavedSearch(line);
    if (command == "saved run")
        return RunSavedSearches(line);
    return UsageError("unknown command " + command);
}

// Any message box shown fails the command even when the step itself succeeded. Example: a search
// that returns 1 but raised an error box exits EXIT_FAILED.
int KeloCli::Status(bool succeeded) const {
    // A command stopped with Ctrl+C did not do all it was asked to.
    return succeeded && messages_.Shown() == 0 && !WasInterrupted() ? EXIT_DONE : EXIT_FAILED;
}

int KeloCli::UsageError(const std::string& reason) const {
    TerminalOutput::Error("kelo-cli: " + reason + "\n" + CommandLine::Usage());
    return EXIT_USAGE;
}

// A loaded value of 1 is success; anything else fails, yet whatever rows the list holds are still
// printed, in the order flags, title, price, bids, time left, URL.
int KeloCli::ListingDone(int loaded) {
    // The rows loaded before a failure or a cancel are printed too.
    for (const ListingRow& row : list_.Rows())
        TerminalOutput::Record({std::to_string(row.flags), row.title, row.price, row.bids, row.timeLeft, row.url});
    return Status(loaded == 1);
}

int KeloCli::Search(const CommandLine& line) {
    return ListingDone(commands_.OnSearchTarget(SEARCH_TARGET_ALL, Utf8ToSjis(line.operands[0])));
}

int KeloCli::Category(const CommandLine& line) {
    return ListingDone(commands_.LoadCategoryListing(Utf8ToSjis(line.operands[0])));
}

int KeloCli::MyList(const CommandLine& line) {
    // Parse allows only a single character from '0' to '3', so this yields the list number from 0
    // to 3. Example: "2" gives 2.
    return ListingDone(commands_.LoadMyAuctionList(line.operands[0][0] - '0'));
}

int KeloCli::Sorel(const CommandLine& line) {
    return ListingDone(commands_.LoadSecondaryList(Utf8ToSjis(line.operands[0])));
}

// Walks the history from its newest entry, so the most recent title recorded for the URL wins;
// with no entry it falls back to the item id from the URL. Callers load the history first.
std::string KeloCli::KnownTitle(const std::string& url) {
    const auto& entries = commands_.GetHistory().Entries();
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        if (entry->url == url)
            return entry->title;
    return ItemIdFromUrl(url);
}

// --page defaults to the item page. Only that page is opened through the core and goes into the
// history; bids and qanda are shown from URLs built from the item URL.
int KeloCli::Item(const CommandLine& line) {
    const std::string url = Utf8ToSjis(line.operands[0]);
    const std::string page = line.page.value_or("item");
    std::string path;
    if (page == "item") {
        if (IsSecondaryItemUrl(url)) {
            TerminalOutput::Error("kelo-cli: " + line.operands[0] + " is a Sorel item, which has no summary\n");
            return EXIT_FAILED;
        }
        // Opened as from the result list: it goes into the history.
        commands_.GetHistory().LoadHistory();
        if (commands_.OpenItem(url, KnownTitle(url)))
            path = browser_.Shown();
    } else {
        ItemPageUrls urls;
        if (!BuildItemPageUrls(url, url, urls)) {
            TerminalOutput::Error("kelo-cli: " + line.operands[0] + " is not an item page of Vanto\n");
            return EXIT_FAILED;
        }
        path = page == "bids" ? ShowItemSummary(urls.bidHistory, SUMMARY_BID_HISTORY, buttonBar_)
                              : ShowItemSummary(urls.questions, SUMMARY_QANDA, buttonBar_);
    }
    // An empty path means the page was not shown, whichever branch ran.
    if (path.empty())
        return EXIT_FAILED;
    const ItemSummaryFields& fields = buttonBar_.SummaryFields();
    // The bar shows a space where the reserve is reached; a script wants nothing there.
    const std::string reserve = fields.reserve == " " ? "" : fields.reserve;
    // One label-and-value record per summary field, then the saved page's path on a line of its
    // own.
    TerminalOutput::Record({"quantity", fields.quantity});
    TerminalOutput::Record({"price", fields.price});
    TerminalOutput::Record({"desired", fields.desired});
    TerminalOutput::Record({"reserve", reserve});
    TerminalOutput::Record({"end", fields.end});
    // A path is the file system's bytes, not the core's Shift_JIS text.
    TerminalOutput::Out("file\t" + path + "\n");
    return Status(true);
}

// --password wins over typing. If ReadPassword fails this returns false, and callers report that
// --password is needed.
bool KeloCli::Password(const CommandLine& line, std::string& password) const {
    if (line.password) {
        password = Utf8ToSjis(*line.password);
        return true;
    }
    std::string typed;
    if (!TerminalOutput::ReadPassword("Password: ", typed))
        return false;
    password = Utf8ToSjis(typed);
    return true;
}

// CheckBidEntry turns the typed amount and quantity (quantity defaults to "1") into numbers, or
// gives a refusal, which is printed as a usage error. Only a PlaceBid result of 1 counts as
// placed.
int KeloCli::Bid(const CommandLine& line) {
    const std::string url = Utf8ToSjis(line.operands[0]);
    BidEntry entry;
    entry.amount = Utf8ToSjis(line.operands[1]);
    entry.quantity = Utf8ToSjis(line.quantity.value_or("1"));
    int amount = 0;
    int quantity = 0;
    std::string refusal;
    if (!CheckBidEntry(entry, amount, quantity, refusal))
        return UsageError(SjisToUtf8(refusal));
    if (!Password(line, entry.password))
        return UsageError("--password is needed when no terminal is there to type it");
    TerminalBidPlaceDialog dialog;
    const bool placed = PlaceBid(url, amount, quantity, entry.password, entry.comment, dialog) == 1;
    // The site wanted a member: the user is told to sign in first.
    commands_.SignInWhenAsked();
    return Status(placed);
}

// The lists are written to the current folder, then read back so that each file is printed with
// its number of categories.
int KeloCli::UpdateCategories() {
    CategoryListUpdate update(progress_, pump_);
    if (!update.UpdateAll("."))
        return Status(false);
    TerminalOutput::Record({"category.lst", std::to_string(LoadCategoryList("category.lst").size())});
    TerminalOutput::Record({"sorel.lst", std::to_string(LoadSorelCategories("sorel.lst").size())});
    return Status(true);
}

int KeloCli::SignIn(const CommandLine& line) {
    std::string password;
    if (!Password(line, password))
        return UsageError("--password is needed when no terminal is there to type it");
    // Qualified so that it calls the namespace function and not this member of the same name.
    return Status(kelo::SignIn(Utf8ToSjis(line.operands[0]), password));
}

namespace {

// "1:02:03" or "2:03": a countdown a person reads at a glance.
std::string Clock(long long ms) {
    // Rounds up to whole seconds, and treats negative times as 0. Example: 61001 ms gives 62 s,
    // printed "1:02"; 3723000 ms prints "1:02:03".
    const long long seconds = ms < 0 ? 0 : (ms + 999) / 1000;
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

// The site closes its books a moment after the end; the ended page is read
// this long after it, and again a few times while it still shows the form.
constexpr long long OUTCOME_AFTER_END_MS = 1'000;
constexpr int OUTCOME_READINGS = 3;

// One record per bid: state name, outcome text, URL.
void ReportBid(const ScheduledBid& bid) {
    TerminalOutput::Record({ScheduledBidStateName(bid.state), bid.outcome, bid.url});
}

// Waits for the end of an auction the member leads and prints what the ended
// page says: won, lost, or ended without a word for the member. Ctrl+C stops
// the wait; the bid stands. Exit 0 unless the page says the member lost.
int AwaitOutcome(const std::string& url, long long endMs, bool countdown) {
    InterruptCatch waiting;
    for (;;) {
        const long long left = endMs + OUTCOME_AFTER_END_MS - SiteNowMs();
        if (left <= 0)
            break;
        if (InterruptRequested()) {
            if (countdown)
                TerminalOutput::Error("\n");
            return EXIT_DONE;
        }
        if (countdown)
            TerminalOutput::Error("\rleading; ends in " + Clock(endMs - SiteNowMs()) + "   ");
        // Sleeps at most 100 ms, or only what is left, so the loop wakes close to the moment.
        // Example: with 40 ms left it sleeps 40.
        std::this_thread::sleep_for(std::chrono::milliseconds(left < 100 ? left : 100));
    }
    if (countdown)
        TerminalOutput::Error("\n");
    ItemPageState state;
    for (int reading = 0; reading < OUTCOME_READINGS && !InterruptRequested(); ++reading) {
        // Scoped to one fetch at a time.
        NetworkOperation operation;
        if (!FetchItemPageState(url, state))
            break;
        if (state.Ended())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(OUTCOME_AFTER_END_MS));
    }
    switch (state.outcome) {
    case AuctionOutcome::Won:
        TerminalOutput::Record({"won", "the auction ended with the member as the winner", url});
        return EXIT_DONE;
    case AuctionOutcome::Lost:
        TerminalOutput::Record({"lost", "the auction ended with another winner", url});
        return EXIT_FAILED;
    case AuctionOutcome::Ended:
        TerminalOutput::Record({"ended", "the ended page names no winner for the member", url});
        return EXIT_DONE;
    case AuctionOutcome::Running:
        break;
    }
    TerminalOutput::Error("kelo-cli: the item page did not tell the outcome after the end\n");
    return EXIT_DONE;
}

// Whole seconds from 0 to limit, as typed.
bool SecondsOption(const std::string& text, int limit, int& seconds) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    seconds = std::stoi(text);
    return seconds <= limit;
}

} // namespace

// Checks that the URL parses and names an item id before fetching. FetchItemEndMs gives -2 when
// the fetch failed, printed only if it was not cancelled, and any other negative value when the
// page names no end. Only a value of 0 or more passes.
int KeloCli::ReadScheduledEnd(const std::string& operand, const std::string& url, long long& endMs) {
    // The item page gives the end and sets the site's clock.
    std::string server;
    std::string object;
    if (!ParseUrl(url, server, object) || ItemIdFromUrl(object).empty()) {
        TerminalOutput::Error("kelo-cli: " + operand + " is not an item page of Vanto\n");
        return EXIT_FAILED;
    }
    {
        // The braces confine the NetworkOperation to the fetch.
        NetworkOperation operation;
        endMs = FetchItemEndMs(url);
    }
    if (endMs == -2) {
        if (!FetchWasCancelled())
            TerminalOutput::Error("kelo-cli: the item page could not be fetched\n");
        return EXIT_FAILED;
    }
    if (endMs < 0) {
        TerminalOutput::Error("kelo-cli: the item page names no end; the auction may have ended\n");
        return EXIT_FAILED;
    }
    return EXIT_DONE;
}

// The steps run in order: check the amount and --lead (default 8 s, 0 to 3600), obtain the
// password, read the end, and store the bid. Then the command counts down, prepares, fires the bid
// and awaits the outcome. The password comes from --password, then from the saved Vanto password,
// and only then from the terminal.
int KeloCli::Snipe(const CommandLine& line) {
    const std::string url = Utf8ToSjis(line.operands[0]);
    BidEntry entry;
    entry.amount = Utf8ToSjis(line.operands[1]);
    entry.quantity = Utf8ToSjis(line.quantity.value_or("1"));
    int amount = 0;
    int quantity = 0;
    std::string refusal;
    if (!CheckBidEntry(entry, amount, quantity, refusal))
        return UsageError(SjisToUtf8(refusal));
    int lead = 8;
    if (line.lead && !SecondsOption(*line.lead, 3600, lead))
        return UsageError("--lead takes whole seconds from 0 to 3600");
    std::string password;
    if (line.password)
        password = Utf8ToSjis(*line.password);
    else
        password = ReadStringSetting(Profile(), Setting::VantoPassword);
    // Asked before the wait, so that nobody has to be there at the moment.
    if (password.empty() && !Password(line, password))
        return UsageError("--password is needed when no terminal is there to type it");

    ScheduledBid bid;
    if (ReadScheduledEnd(line.operands[0], url, bid.endMs) != EXIT_DONE)
        return EXIT_FAILED;
    commands_.GetHistory().LoadHistory();
    bid.url = url;
    bid.title = KnownTitle(url);
    bid.maxAmount = amount;
    bid.quantity = quantity;
    bid.leadSeconds = lead;
    // Refuses when the fire moment has already passed. Example: with lead 8 and 5 s left before
    // the end, the bid is never stored.
    if (SiteNowMs() > bid.FireAtMs()) {
        TerminalOutput::Error("kelo-cli: less than " + std::to_string(lead) + " s are left before the end\n");
        return EXIT_FAILED;
    }

    // Ctrl+C from the moment the bid exists takes it back; the site never saw it.
    ClearInterrupt();
    // Held in an optional so the catch can end, through reset, before the bid is fired.
    std::optional<InterruptCatch> waiting(std::in_place);
    ScheduledBids bids;
    std::vector<ScheduledBid> reported;
    // Load fills reported with earlier bids, and each is printed before this one is added.
    if (!bids.Load(SiteNowMs(), &reported)) {
        TerminalOutput::Error("kelo-cli: " + ScheduledBidsPath() + " cannot be read\n");
        return EXIT_FAILED;
    }
    for (const ScheduledBid& earlier : reported)
        ReportBid(earlier);
    if (!bids.Schedule(bid, refusal)) {
        TerminalOutput::Error("kelo-cli: " + refusal + "\n");
        return EXIT_FAILED;
    }

    const bool countdown = TerminalOutput::ErrorIsTerminal();
    // -1 matches no second, so the first pass always draws the countdown.
    long long shown = -1;
    // Half a minute before the moment the item page and the confirmation
    // are read (the site may have moved the end meanwhile), so that only
    // the bid request is left for the moment.
    bool toldSignIn = false;
    for (;;) {
        const long long left = bid.FireAtMs() - SiteNowMs();
        if (left <= 0)
            break;
        if (left <= PREPARE_AHEAD_MS) {
            // Inside the prepare window each pass may report that the end moved, and the countdown
            // then follows the new end. The no-member warning prints once, because std::exchange
            // returns the old flag while setting it to true.
            for (const PrepareNotice& notice : bids.Prepare(password, url)) {
                if (notice.kind == PrepareNotice::Kind::EndMoved)
                    bid.endMs = notice.bid.endMs;
                if (notice.kind == PrepareNotice::Kind::NoMember && !std::exchange(toldSignIn, true))
                    TerminalOutput::Error("\nkelo-cli: the item page shows no signed-in member; run kelo-cli signin\n");
            }
        }
        if (InterruptRequested()) {
            if (countdown)
                TerminalOutput::Error("\n");
            // Cancelling takes the bid back out of the store; it still fails the command.
            if (!bids.Remove(url, refusal)) {
                TerminalOutput::Error("kelo-cli: " + refusal + "\n");
            } else {
                TerminalOutput::Error("kelo-cli: the scheduled bid was cancelled\n");
            }
            return EXIT_FAILED;
        }
        // Redraws only when the rounded-up second changes, which is the same rounding Clock uses,
        // so the line updates once a second.
        if (countdown && (left + 999) / 1000 != shown) {
            shown = (left + 999) / 1000;
            TerminalOutput::Error("\rbid " + std::to_string(amount) + " in " + Clock(left) + ", ends in " +
                                  Clock(bid.endMs - SiteNowMs()) + "   ");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(left < 100 ? left : 100));
    }
    waiting.reset();
    if (countdown)
        TerminalOutput::Error("\n");

    // FireDue may return other stored bids that were due as well. Each one is printed, but only
    // this URL's bid decides the result: Leads goes on to the wait for the outcome, and any other
    // state fails.
    for (const ScheduledBid& fired : bids.FireDue(password, url)) {
        ReportBid(fired);
        if (fired.url != url)
            continue;
        if (fired.state != ScheduledBidState::Leads || WasInterrupted())
            return EXIT_FAILED;
        return AwaitOutcome(url, fired.endMs, countdown);
    }
    // Reached when this URL's bid was not among those fired, so the store is asked what became of
    // it.
    const ScheduledBid* now = bids.Find(url);
    TerminalOutput::Error(now ? "kelo-cli: the scheduled bid was changed elsewhere and is " +
                                    std::string(ScheduledBidStateName(now->state)) + "\n"
                              : "kelo-cli: the scheduled bid was cancelled elsewhere\n");
    return EXIT_FAILED;
}

// Prints list 0 and then list 2. A URL on both lists is printed once, in the first list's row. The
// scheduled column shows the state and maximum when the store holds a bid for the item. The load
// runs before the && so that list 2 still loads after list 0 failed, while loaded stays false.
bool KeloCli::PrintBattleList() {
    ScheduledBids bids;
    // The store's load result is not checked; without it the scheduled column stays empty.
    bids.Load(SiteNowMs());
    std::set<std::string> seen;
    bool loaded = true;
    // Running watch list, then the items bid on: the auctions still to be fought.
    for (int list : {0, 2}) {
        loaded = commands_.LoadMyAuctionList(list) == 1 && loaded;
        for (const ListingRow& row : list_.Rows()) {
            if (!seen.insert(row.url).second)
                continue;
            const ScheduledBid* bid = bids.Find(row.url);
            std::string scheduled;
            if (bid)
                scheduled = std::string(ScheduledBidStateName(bid->state)) + " " + std::to_string(bid->maxAmount);
            TerminalOutput::Record({row.title, row.price, row.bids, row.timeLeft, scheduled, row.url});
        }
    }
    return loaded;
}

// Without --watch the list prints once. With it, rounds repeat until Ctrl+C, which returns
// EXIT_DONE, and a failed round does not stop them. The wait is checked in 100 ms steps. Example:
// --watch 5 sleeps 50 steps between rounds.
int KeloCli::Battle(const CommandLine& line) {
    int every = 0;
    if (line.everySeconds && (!SecondsOption(*line.everySeconds, 86400, every) || every < 1))
        return UsageError("--watch takes whole seconds from 1 to 86400");
    if (every == 0)
        return Status(PrintBattleList());
    // Rounds until Ctrl+C, which during a fetch stops the round at once.
    ClearInterrupt();
    InterruptCatch waiting;
    for (;;) {
        PrintBattleList();
        TerminalOutput::Out("\n");
        for (int tenth = 0; tenth < every * 10; ++tenth) {
            if (WasInterrupted())
                return EXIT_DONE;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

int KeloCli::ListFavorites() {
    Favorites& favorites = commands_.GetFavorites();
    for (const std::string& name : favorites.ListFavorites())
        TerminalOutput::Record({name, favorites.ReadFavoriteUrl(name)});
    return Status(true);
}

// The dialog receives the requested name and the --watch switch. An empty returned name means
// nothing was written. When the name actually used differs from the one asked for, it is printed
// on standard error.
int KeloCli::AddFavorite(const CommandLine& line) {
    const std::string url = Utf8ToSjis(line.operands[0]);
    std::optional<std::string> name;
    if (line.operands.size() > 1)
        name = Utf8ToSjis(line.operands[1]);
    commands_.GetHistory().LoadHistory();
    TerminalAddFavoriteDialog dialog(name, line.watch);
    const std::string used = commands_.GetFavorites().AddToFavorites(url, KnownTitle(url), dialog);
    if (used.empty()) {
        TerminalOutput::Error("kelo-cli: the favourite could not be written\n");
        return EXIT_FAILED;
    }
    if (name && used != *name)
        TerminalOutput::Error("kelo-cli: saved as " + SjisToUtf8(used) + "\n");
    return Status(true);
}

int KeloCli::DeleteFavorite(const CommandLine& line) {
    if (!commands_.GetFavorites().DeleteFavorite(Utf8ToSjis(line.operands[0]))) {
        TerminalOutput::Error("kelo-cli: no favourite named " + line.operands[0] + "\n");
        return EXIT_FAILED;
    }
    return Status(true);
}

// Reads favourites one by one until Done or Cancelled. An unread page is reported and printed with
// empty values and the state "failed". Success needs no failures, the values saved, and every
// favourite reached, so a cancel that stops early fails.
int KeloCli::CheckFavorites() {
    Favorites& favorites = commands_.GetFavorites();
    FavoritesCheck check(favorites);
    check.BeginAll();
    ClearInterrupt();
    for (;;) {
        const FavoriteStep step = check.ReadNext();
        if (step == FavoriteStep::Done || step == FavoriteStep::Cancelled)
            break;
        const std::string url = favorites.ReadFavoriteUrl(check.LastName());
        if (step != FavoriteStep::Read) {
            TerminalOutput::Error("kelo-cli: " + SjisToUtf8(check.LastName()) + ": the item page could not be read\n");
            TerminalOutput::Record({check.LastName(), url, "", "", "", "", "failed"});
            continue;
        }
        const FavoriteValues& values = check.LastValues();
        TerminalOutput::Record({check.LastName(), values.url, values.price, values.bids, FormatLocalTime(values.endMs),
                                FavoriteTimeLeft(values, SiteNowMs()), FavoriteStateName(values.state)});
    }
    if (!check.Saved())
        TerminalOutput::Error("kelo-cli: " + FavoriteValuesStore::ValuesPath() + " could not be written\n");
    return Status(check.FailedCount() == 0 && check.Saved() && check.Position() == check.Total());
}

// Only a result of 1 counts; each favourite added is then printed with its URL.
int KeloCli::ImportFavorites() {
    std::vector<std::string> added;
    if (ImportWatchList(commands_.GetFavorites(), added) != 1)
        return EXIT_FAILED;
    for (const std::string& name : added)
        TerminalOutput::Record({name, commands_.GetFavorites().ReadFavoriteUrl(name)});
    return Status(true);
}

int KeloCli::ExportFavorites(const CommandLine& line) {
    // A path is the file system's bytes, as the terminal gave them.
    if (!kelo::ExportFavorites(line.operands[0], commands_.GetFavorites())) {
        TerminalOutput::Error("kelo-cli: " + line.operands[0] + " could not be written\n");
        return EXIT_FAILED;
    }
    return Status(true);
}

int KeloCli::ListHistory() {
    History& history = commands_.GetHistory();
    // Entries print in the order History keeps them.
    history.LoadHistory();
    for (const HistoryEntry& entry : history.Entries())
        TerminalOutput::Record({entry.title, entry.url});
    return Status(true);
}

// OnInitialUpdate builds the tree before the saved searches are set into it. If the saved searches
// cannot be read, the tree shows none and no error is printed. Each node is indented two spaces
// per level of depth.
int KeloCli::PrintTree() {
    commands_.OnInitialUpdate();
    // The saved searches stand in the tree as in the window, with their new counts.
    SavedSearches searches;
    std::vector<CategoryTree::SavedSearchEntry> saved;
    if (searches.Load())
        for (const SavedSearch& search : searches.Searches()) {
            SeenListings seen(searches.SeenPath(search.id));
            seen.Load();
            saved.push_back({search.id, search.name, seen.NewCount()});
        }
    commands_.Tree().SetSavedSearches(saved);
    std::string out;
    commands_.Tree().Walk([&out](const TreeNode& node, int depth) {
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
        out += SjisToUtf8(node.text);
        out += '\n';
    });
    TerminalOutput::Out(out);
    return Status(true);
}

namespace {

// Keyword and any value not named here both print as "keyword".
const char* SavedSearchKindText(SavedSearchKind kind) {
    switch (kind) {
    case SavedSearchKind::Category: return "category";
    case SavedSearchKind::Sorel: return "sorel";
    case SavedSearchKind::Keyword: break;
    }
    return "keyword";
}

bool LoadSavedSearches(SavedSearches& searches) {
    if (searches.Load())
        return true;
    TerminalOutput::Error("kelo-cli: " + SavedSearchesPath() + " cannot be read\n");
    return false;
}

} // namespace

// One record per search: name, kind, minutes between runs, new listings, target.
int KeloCli::ListSavedSearches() {
    SavedSearches searches;
    if (!LoadSavedSearches(searches))
        return EXIT_FAILED;
    for (const SavedSearch& search : searches.Searches()) {
        SeenListings seen(searches.SeenPath(search.id));
        seen.Load();
        TerminalOutput::Record({search.name, SavedSearchKindText(search.kind), std::to_string(search.intervalMinutes),
                                std::to_string(seen.NewCount()), search.target});
    }
    return Status(true);
}

// Parse ensures exactly one of --category or a keyword operand. The name defaults to the target,
// and Add's refusal is printed.
int KeloCli::AddSavedSearch(const CommandLine& line) {
    SavedSearch search;
    if (line.category) {
        search.kind = SavedSearchKind::Category;
        search.target = Utf8ToSjis(*line.category);
    } else {
        search.kind = SavedSearchKind::Keyword;
        search.target = Utf8ToSjis(line.operands[0]);
    }
    search.name = line.name ? Utf8ToSjis(*line.name) : search.target;
    std::string refusal;
    SavedSearches searches;
    if (!searches.Add(search, refusal)) {
        TerminalOutput::Error("kelo-cli: " + SjisToUtf8(refusal) + "\n");
        return EXIT_FAILED;
    }
    return Status(true);
}

// Looks the name up first, so an unknown name and a failed write give different messages.
int KeloCli::DeleteSavedSearch(const CommandLine& line) {
    SavedSearches searches;
    if (!LoadSavedSearches(searches))
        return EXIT_FAILED;
    const SavedSearch* search = searches.FindByName(Utf8ToSjis(line.operands[0]));
    if (!search) {
        TerminalOutput::Error("kelo-cli: no saved search is named " + line.operands[0] + "\n");
        return EXIT_FAILED;
    }
    if (!searches.Remove(search->id)) {
        TerminalOutput::Error("kelo-cli: " + SavedSearchesPath() + " cannot be written\n");
        return EXIT_FAILED;
    }
    return Status(true);
}

// Without a name every search runs, in stored order. A Ctrl+C stops the loop. Any other failure is
// shown in a message box, which also makes Status fail, and the loop goes on. Each listing found
// new is printed after the search's name.
int KeloCli::RunSavedSearches(const CommandLine& line) {
    SavedSearches searches;
    if (!LoadSavedSearches(searches))
        return EXIT_FAILED;
    std::vector<SavedSearch> chosen;
    if (line.operands.empty()) {
        chosen = searches.Searches();
    } else if (const SavedSearch* search = searches.FindByName(Utf8ToSjis(line.operands[0]))) {
        chosen.push_back(*search);
    } else {
        TerminalOutput::Error("kelo-cli: no saved search is named " + line.operands[0] + "\n");
        return EXIT_FAILED;
    }
    bool succeeded = true;
    for (const SavedSearch& search : chosen) {
        SavedSearchRun run(search, commands_.GetBlacklist());
        if (!RunSavedSearchNow(run)) {
            succeeded = false;
            if (WasInterrupted())
                break;
            // One failing search does not keep the others from running.
            if (!run.Failure().empty())
                ShowMessageBox(search.name + ": " + run.Failure(), MessageIcon::Exclamation, MessageButtons::Ok);
            continue;
        }
        const RecordedRun recorded = RecordSavedSearchRun(searches, run, SiteNowMs());
        if (!recorded.saved) {
            TerminalOutput::Error("kelo-cli: what " + SjisToUtf8(search.name) + " found cannot be written\n");
            succeeded = false;
            continue;
        }
        for (const ListingRow& row : recorded.fresh)
            TerminalOutput::Record({search.name, std::to_string(row.flags), row.title, row.price, row.bids,
                                    row.timeLeft, row.url});
    }
    return Status(succeeded);
}

} // namespace kelo::cli
