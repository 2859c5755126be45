// The scheduled-bid commands of kelo-cli: schedule, scheduled, unschedule,
// and the headless scheduler that fires the store's bids as the window does.

#include "KeloCli.h"
#include "TerminalInterrupt.h"
#include "TerminalOutput.h"

#include "app/SignIn.h"
#include "base/SettingsTable.h"
#include "base/SleepInhibitor.h"
#include "item/BidDialog.h"
#include "item/BidEntryCheck.h"
#include "item/BidGroups.h"
#include "item/ScheduledBids.h"
#include "net/SiteClock.h"
#include "net/Unicode.h"

#include "LogindSleepInhibitor.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <set>
#include <thread>

namespace kelo::cli {
namespace {

// The longest sleep of the scheduler between two looks at the store: a bid
// scheduled from the window meanwhile is seen within it.
constexpr long long SCHEDULER_TICK_MS = 100;

// Local date and time to the second, as a person reads a moment.
std::string LocalTime(long long ms, bool millis = false) {
    // Whole seconds go to localtime_r and the remainder is kept for the fraction; for example,
    // 1234567 ms gives second 1234 and ".567".
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[48];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    std::string out = text;
    if (millis) {
        char fraction[8];
        // %03lld pads the remainder to three digits, so 5 ms prints as ".005".
        std::snprintf(fraction, sizeof fraction, ".%03lld", ms % 1000);
        out += fraction;
    }
    return out;
}

// An empty group prints as "-" so that every record keeps the same number of columns.
std::string GroupField(const ScheduledBid& bid) { return bid.group.empty() ? "-" : bid.group; }

// state, group, moment, maximum, quantity, lead, URL, title, outcome
void PrintBid(const ScheduledBid& bid) {
    TerminalOutput::Record({ScheduledBidStateName(bid.state), GroupField(bid), LocalTime(bid.FireAtMs()),
                            std::to_string(bid.maxAmount), std::to_string(bid.quantity),
                            std::to_string(bid.leadSeconds), bid.url, bid.title, bid.outcome});
}

// time, event, state, group, URL, what happened; each line leaves at once,
// so that a service's journal, or whatever reads the pipe, follows them as they happen.
void PrintEvent(std::string_view event, const ScheduledBid& bid, std::string_view text) {
    // Times carry milliseconds and come from the site's clock, so events line up with the moments
    // the bids are fired at.
    TerminalOutput::Record({LocalTime(SiteNowMs(), true), event, ScheduledBidStateName(bid.state), GroupField(bid),
                            bid.url, text});
    std::fflush(stdout);
}

// The same columns for what concerns the machine rather than one bid.
void PrintSystemEvent(std::string_view event, std::string_view text) {
    TerminalOutput::Record({LocalTime(SiteNowMs(), true), event, "-", "-", "-", text});
    std::fflush(stdout);
}

// Holds the machine awake exactly while wanted, one line when the lock is
// taken, one when it goes, one the first time the system refuses it.
void FollowAwake(StayAwake& awake, bool wanted) {
    // The state is read before Follow so that a change it makes can be told apart: a lock newly
    // taken or newly let go.
    const bool held = awake.Held();
    if (awake.Follow(wanted, "a scheduled bid waits for its moment"))
        PrintSystemEvent("stay-awake-refused", "the system cannot be kept from sleeping (no logind on the system "
                                               "bus, or it refused); no bid is sent while the machine sleeps");
    else if (!held && awake.Held())
        PrintSystemEvent("stay-awake", "the system is kept from sleeping while a bid waits");
    else if (held && !awake.Held())
        PrintSystemEvent("may-sleep", "no bid waits; the system may sleep");
}

bool WholeSeconds(const std::string& text, int limit, int& seconds) {
    // At most six digits keeps std::stoi from overflowing; "0090" passes as 90, while "3601" fails
    // the limit even though seconds has already been written.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    seconds = std::stoi(text);
    return seconds <= limit;
}

} // namespace

int KeloCli::Schedule(const CommandLine& line) {
    const std::string url = Utf8ToSjis(line.operands[0]);
    BidEntry entry;
    entry.amount = Utf8ToSjis(line.operands[1]);
    entry.quantity = Utf8ToSjis(line.quantity.value_or("1"));
    ScheduledBid bid;
    std::string refusal;
    // The amount and quantity are checked before any page is fetched, so a bad entry costs no
    // network round trip.
    if (!CheckBidEntry(entry, bid.maxAmount, bid.quantity, refusal))
        return UsageError(SjisToUtf8(refusal));
    if (line.lead && !WholeSeconds(*line.lead, 3600, bid.leadSeconds))
        return UsageError("--lead takes whole seconds from 0 to 3600");
    if (line.group) {
        bid.group = Utf8ToSjis(*line.group);
        // A name that converts to nothing is refused as well as one holding tabs or line breaks.
        if (bid.group.empty() || bid.group.find_first_of("\t\r\n") != std::string::npos)
            return UsageError("--group takes a name without tabs or line breaks");
    }
    // Reading the item page also sets the site's clock, so the check of the time left that follows
    // uses the site's time.
    if (ReadScheduledEnd(line.operands[0], url, bid.endMs) != EXIT_DONE)
        return EXIT_FAILED;
    // The bid fires at FireAtMs, which comes from the end and the lead; once that moment has
    // passed, scheduling is refused.
    if (SiteNowMs() > bid.FireAtMs()) {
        TerminalOutput::Error("kelo-cli: less than " + std::to_string(bid.leadSeconds) +
                              " s are left before the end\n");
        return EXIT_FAILED;
    }
    // History is loaded first because KnownTitle takes the title from the item's latest history
    // entry.
    commands_.GetHistory().LoadHistory();
    bid.url = url;
    bid.title = KnownTitle(url);
    ScheduledBids bids;
    if (!bids.Load(SiteNowMs())) {
        TerminalOutput::Error("kelo-cli: " + ScheduledBidsPath() + " cannot be read\n");
        return EXIT_FAILED;
    }
    if (!bids.Schedule(bid, refusal)) {
        TerminalOutput::Error("kelo-cli: " + SjisToUtf8(refusal) + "\n");
        return EXIT_FAILED;
    }
    // Only a warning: the bid stays scheduled, and each other bid of the group ending too close to
    // it is named.
    for (const ScheduledBid& close : GroupEndsTooClose(bids.Bids(), bid))
        TerminalOutput::Error("kelo-cli: warning: " + SjisToUtf8(close.title) + " of the group ends within " +
                              std::to_string(GROUP_OUTCOME_MARGIN_MS / 1000) +
                              " s of this one; its outcome cannot be known in time, so the group stops there\n");
    // The stored entry is printed when it can be found; otherwise the bid as built here is
    // printed.
    const ScheduledBid* added = bids.Find(url);
    PrintBid(added ? *added : bid);
    return Status(true);
}

int KeloCli::Scheduled() {
    ScheduledBids bids;
    std::vector<ScheduledBid> reported;
    if (!bids.Load(SiteNowMs(), &reported)) {
        TerminalOutput::Error("kelo-cli: " + ScheduledBidsPath() + " cannot be read\n");
        return EXIT_FAILED;
    }
    std::vector<ScheduledBid> sorted = bids.Bids();
    // A stable sort keeps bids that share a moment in the store's order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ScheduledBid& a, const ScheduledBid& b) { return a.FireAtMs() < b.FireAtMs(); });
    for (const ScheduledBid& bid : sorted)
        PrintBid(bid);
    return Status(true);
}

int KeloCli::Unschedule(const CommandLine& line) {
    ScheduledBids bids;
    std::string refusal;
    // Remove only runs once Load has succeeded, so an empty refusal means the store could not be
    // read.
    if (!bids.Load(SiteNowMs()) || !bids.Remove(Utf8ToSjis(line.operands[0]), refusal)) {
        TerminalOutput::Error("kelo-cli: " + (refusal.empty() ? ScheduledBidsPath() + " cannot be read"
                                                             : SjisToUtf8(refusal)) +
                              "\n");
        return EXIT_FAILED;
    }
    return Status(true);
}

int KeloCli::RunScheduler(const CommandLine& line) {
    // The password comes from --password, then from the options, and last from the terminal
    // prompt.
    std::string password = line.password ? Utf8ToSjis(*line.password)
                                         : ReadStringSetting(Profile(), Setting::VantoPassword);
    if (password.empty() && !Password(line, password))
        return UsageError("--password is needed when the options hold none and no terminal is there to type it");
    ScheduledBids bids;
    std::vector<ScheduledBid> reported;
    if (!bids.Load(SiteNowMs(), &reported)) {
        TerminalOutput::Error("kelo-cli: " + ScheduledBidsPath() + " cannot be read\n");
        return EXIT_FAILED;
    }
    // Bids the load reported are logged as found before the loop starts.
    for (const ScheduledBid& bid : reported)
        PrintEvent("found", bid, bid.outcome);
    // An earlier Ctrl+C is cleared, and this catch then lasts the whole loop: the first Ctrl+C
    // ends the loop and releases the stay-awake lock, and a second one kills the program.
    ClearInterrupt();
    InterruptCatch stopping;
    LogindSleepInhibitor logind;
    StayAwake awake(logind);
    // Per bid: a sign-in tried (a refused one would be refused again at
    // every try), and the user told that none could be made.
    std::set<std::string> signInTried;
    std::set<std::string> signInTold;
    while (!InterruptRequested()) {
        for (const PrepareNotice& notice : bids.Prepare(password)) {
            switch (notice.kind) {
            case PrepareNotice::Kind::Prepared: PrintEvent("prepared", notice.bid, "item page and confirmation read"); break;
            case PrepareNotice::Kind::Failed: PrintEvent("prepare-failed", notice.bid, notice.text); break;
            case PrepareNotice::Kind::EndMoved:
                PrintEvent("end-moved", notice.bid, "the site moved the end to " + LocalTime(notice.bid.endMs));
                break;
            case PrepareNotice::Kind::NoMember: {
                const std::string id = ReadStringSetting(Profile(), Setting::VantoId);
                // A sign-in is tried at most once per item URL, and only when an ID is set; on
                // success, the preparations made so far are dropped.
                if (!id.empty() && signInTried.insert(notice.bid.url).second && kelo::SignIn(id, password)) {
                    bids.ForgetPreparations();
                    PrintEvent("signed-in", notice.bid, "signed in again as " + id);
                } else if (signInTold.insert(notice.bid.url).second) {
                    PrintEvent("sign-in-needed", notice.bid,
                               id.empty() ? "no member is signed in; run kelo-cli signin, or set the ID in the options"
                                          : "no member is signed in and signing in again as " + id +
                                                " failed; run kelo-cli signin");
                }
                break;
            }
            }
        }
        // Bids are fired only once the earliest moment has been reached on the site's clock.
        const long long next = bids.NextFireAtMs();
        if (next >= 0 && SiteNowMs() >= next)
            for (const ScheduledBid& bid : bids.FireDue(password))
                PrintEvent(bid.state == ScheduledBidState::Skipped ? "skipped" : "fired", bid, bid.outcome);
        for (const ScheduledBid& bid : bids.SettleOutcomes())
            PrintEvent(bid.state == ScheduledBidState::Skipped ? "skipped" : "outcome", bid, bid.outcome);
        // The machine is kept awake only while the store says a bid needs it.
        FollowAwake(awake, bids.WantsAwake());
        // With the until-idle option, the loop ends once the store reports it is idle rather than
        // waiting for Ctrl+C.
        if (line.untilIdle && bids.Idle())
            break;
        // The moment itself is slept to, not rounded up to the next tick.
        const long long upcoming = bids.NextFireAtMs();
        // The next moment is read again after firing; a bid due in 40 ms sleeps 40 ms, one already
        // due sleeps 0, and no bid at all sleeps the full 100 ms tick.
        const long long wait = upcoming < 0 ? SCHEDULER_TICK_MS
                                            : std::clamp(upcoming - SiteNowMs(), 0LL, SCHEDULER_TICK_MS);
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
    // Releasing the lock on the way out also prints may-sleep if it was held.
    FollowAwake(awake, false);
    return EXIT_DONE;
}

} // namespace kelo::cli
