#pragma once
// Scheduled bids: a maximum amount placed by itself a few seconds before an
// auction ends, counted on the site's clock. They live in a file of their own
// in the user's data folder, replaced whole at every change and read again
// before each change, so that a kill at any moment loses none and two Kelo
// processes do not undo each other's changes.
//
// A bid is marked in flight and the mark written before its first request
// leaves, with the sending process; a bid found in flight when the file is
// read, its process gone, has been sent or perhaps not, and is reported as
// interrupted, never sent again. A bid whose
// moment passed while no Kelo ran is reported as missed, never sent late.
//
// About half a minute before its moment a bid is prepared: its item page and
// confirmation are read then (again when the site moves the end), so that
// at the moment only the bid request leaves. A bid that could not be
// prepared runs its whole exchange at the moment. Bids due together leave
// together, each on a connection of its own.
//
// A front end calls Prepare and FireDue from a timer (every 100 ms or so), whatever runs:
// the exchange holds the network operation when it is free, and runs nested
// inside a listing's fetch when the waiter's pump fires the timer there (the
// listing's transfer pauses meanwhile). The user's own commands keep being
// refused while either runs.

#include "item/ItemPageState.h"
#include "net/AtomicFile.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelo {

enum class ScheduledBidState {
    Pending,  // waits for its moment; can still be changed or cancelled
    InFlight, // the exchange runs (or ran when Kelo was killed)
    Leads,    // the site named the bid the highest
    Outbid,   // the amount needed to lead passed the maximum
    Failed,   // the exchange failed; outcome says why
    Missed,   // its moment passed without the bid being sent
    Won,      // it led and the ended auction was the member's
    Lost,     // it led at its moment and the auction ended with another leader
    Skipped,  // not sent: another bid of its group won or may have won
};

struct ScheduledBid {
    std::string url;   // the item page, Shift_JIS as the rest of the core
    std::string title; // Shift_JIS, for the user's eyes only
    int maxAmount = 0;
    int quantity = 1;
    int leadSeconds = 8;
    long long endMs = 0; // the auction's end on the site's clock
    ScheduledBidState state = ScheduledBidState::Pending;
    std::string outcome; // Shift_JIS: what happened, once it happened
    std::string group;   // Shift_JIS: "win one of these"; empty for a bid of its own

    long long FireAtMs() const { return endMs - static_cast<long long>(leadSeconds) * 1000; }
    bool operator==(const ScheduledBid&) const = default;
};

// How late after its moment a bid may still leave: beyond it, it is missed.
inline constexpr long long SCHEDULED_BID_GRACE_MS = 1000;

const char* ScheduledBidStateName(ScheduledBidState state);

// The outcome of a bid whose request never left: it cannot have bought the
// item, which its group must know.
std::string NotSentOutcome(std::string_view why);
bool BidNeverLeft(const ScheduledBid& bid);
// The outcome of a won bid names the price the ended page showed.
std::string WonOutcome(std::string_view price);
// That price; empty when the outcome names none.
std::string WonPrice(const ScheduledBid& bid);

// How long before its moment a bid is prepared, and the last moment a
// preparation is tried before the whole exchange is left for the moment.
inline constexpr long long PREPARE_AHEAD_MS = 30'000;
inline constexpr long long PREPARE_CUTOFF_MS = 3'000;

// What preparing a bid found, for the user.
struct PrepareNotice {
    enum class Kind {
        Prepared,
        NoMember, // the item page greets no member: sign in again
        Failed,   // tried again shortly; outcome holds the reason
        EndMoved, // the site moved the end; the bid follows
    };
    Kind kind = Kind::Prepared;
    ScheduledBid bid;
    std::string text;
};

class ArmedBid;

// UserDataFolder()/scheduled-bids.txt
std::string ScheduledBidsPath();

class ScheduledBids {
public:
    explicit ScheduledBids(std::string path = ScheduledBidsPath());
    ~ScheduledBids();
    ScheduledBids(ScheduledBids&&) noexcept;
    ScheduledBids& operator=(ScheduledBids&&) noexcept;

    // Reads the file; at siteNowMs, a pending bid past its moment and grace
    // becomes missed and one in flight failed (interrupted), and the file is
    // written back; those it changed are added to reported, for the user.
    // False when the file exists but cannot be read.
    bool Load(long long siteNowMs, std::vector<ScheduledBid>* reported = nullptr);
    const std::vector<ScheduledBid>& Bids() const { return bids_; }
    // Reads the file again, to follow what other Kelo processes did since
    // this one last read it (bids scheduled, sent, settled or cancelled);
    // true when anything changed, and the bids that are new or whose state
    // changed are added to changed. Does nothing while this process fires
    // or prepares bids: those read the file themselves.
    bool Refresh(std::vector<ScheduledBid>* changed = nullptr);
    const ScheduledBid* Find(std::string_view url) const;

    // Adds the bid, or replaces the pending one for the same item. False with
    // the reason when the values make no bid, the item's bid has already
    // fired, or the file cannot be written.
    bool Schedule(const ScheduledBid& bid, std::string& refusal);
    // Only a pending bid can be cancelled; a finished one is removed.
    bool Remove(std::string_view url, std::string& refusal);
    // The site moved the auction's end: a pending bid follows it. False when
    // the item has no pending bid or the file cannot be written.
    bool Move(std::string_view url, long long endMs);

    // Fires every pending bid whose moment has come, each at most once,
    // with the member's password; the bids that fired or were missed. With
    // onlyUrl, only that item's bid (a process that waits for one bid).
    // Bids due together leave together; a group's bids go one at a time
    // and never after another of the group won or may have won (those are
    // skipped, with the reason).
    std::vector<ScheduledBid> FireDue(std::string_view password, std::string_view onlyUrl = {});
    // The earliest moment of a pending bid, -1 when none is pending.
    long long NextFireAtMs() const;

    // Reads item page and confirmation of every pending bid whose moment is
    // within PREPARE_AHEAD_MS (not within PREPARE_CUTOFF_MS); a failed one
    // is tried again a few seconds later. With onlyUrl, only that bid.
    std::vector<PrepareNotice> Prepare(std::string_view password, std::string_view onlyUrl = {});
    bool IsPrepared(std::string_view url) const;
    // The member signed in again: the confirmations read before belong to
    // the old session and the site would refuse them with the new one's
    // cookie. Every pending bid is prepared again at the next call.
    void ForgetPreparations();

    // Reads the ended page (and, when it does not say, the member's won
    // list) of each bid that led once its auction has ended; a bid whose
    // outcome is known becomes won or lost, and a win skips the rest of its
    // group. The bids it changed.
    std::vector<ScheduledBid> SettleOutcomes();
    // True while a bid that led waits for its outcome to be read.
    bool AwaitsOutcome() const;
    // Nothing waits, is on its way or waits for its outcome.
    bool Idle() const;
    // The machine must stay awake: a bid waits for its moment or its outcome.
    bool WantsAwake() const;

private:
    bool Reload();
    bool Write(Durability durability = Durability::Disk) const;
    ScheduledBid* FindMutable(std::string_view url);
    // Marks the due bids in flight (or missed, failed, skipped) in one write;
    // the bids to send, and those finished without a request.
    std::vector<std::string> MarkDue(std::string_view password, std::string_view onlyUrl,
                                     std::vector<ScheduledBid>& finished);
    // Reads the item page of a prepared bid once more halfway to its moment;
    // an end the site moved is followed and the preparation made again, and
    // a session the site ended is told (NoMember) and the preparation dropped.
    void RecheckPreparedBids(std::vector<PrepareNotice>& notices);
    std::vector<ScheduledBid> Volley(const std::vector<std::string>& urls, std::string_view password);
    void Record(const ScheduledBid& bid);
    void SkipRestOfGroup(const ScheduledBid& won, std::vector<ScheduledBid>& changed);

    std::string path_;
    std::vector<ScheduledBid> bids_;
    // In this process only: the prepared exchanges, when a preparation was
    // last tried, and the readings of outcomes.
    std::map<std::string, std::unique_ptr<ArmedBid>> prepared_;
    std::map<std::string, long long> prepareTriedAt_;
    std::map<std::string, long long> recheckAt_;
    std::map<std::string, long long> outcomeReadAt_;
    std::map<std::string, int> outcomeReadings_;
};

} // namespace kelo
