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
// A front end calls FireDue from a timer (every 100 ms or so), whatever runs:
// the exchange holds the network operation when it is free, and runs nested
// inside a listing's fetch when the waiter's pump fires the timer there (the
// listing's transfer pauses meanwhile). The user's own commands keep being
// refused while either runs.

#include "item/ItemPageState.h"
#include "net/AtomicFile.h"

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

    long long FireAtMs() const { return endMs - static_cast<long long>(leadSeconds) * 1000; }
};

// How late after its moment a bid may still leave: beyond it, it is missed.
inline constexpr long long SCHEDULED_BID_GRACE_MS = 1000;

const char* ScheduledBidStateName(ScheduledBidState state);

// UserDataFolder()/scheduled-bids.txt
std::string ScheduledBidsPath();

class ScheduledBids {
public:
    explicit ScheduledBids(std::string path = ScheduledBidsPath());

    // Reads the file; at siteNowMs, a pending bid past its moment and grace
    // becomes missed and one in flight failed (interrupted), and the file is
    // written back; those it changed are added to reported, for the user.
    // False when the file exists but cannot be read.
    bool Load(long long siteNowMs, std::vector<ScheduledBid>* reported = nullptr);
    const std::vector<ScheduledBid>& Bids() const { return bids_; }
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
    std::vector<ScheduledBid> FireDue(std::string_view password, std::string_view onlyUrl = {});
    // The earliest moment of a pending bid, -1 when none is pending.
    long long NextFireAtMs() const;

private:
    bool Reload();
    bool Write(Durability durability = Durability::Disk) const;
    ScheduledBid* FindMutable(std::string_view url);
    ScheduledBid Fire(const std::string& url, std::string_view password);

    std::string path_;
    std::vector<ScheduledBid> bids_;
};

} // namespace kelo
