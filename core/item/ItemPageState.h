#pragma once
// What an item page says of an auction's state right now: its end, price,
// bid count and highest bidder while it runs, and once it has ended whether
// the member won it. The battle window and the scheduled bids read it; the
// button bar's summary keeps its own fields.

#include <string>
#include <string_view>

namespace kelo {

enum class AuctionOutcome {
    Running, // the page offers the bid form
    Won,     // ended, the member won it
    Lost,    // ended, the member bid and did not win
    Ended,   // ended, with no word for the member (never bid, or signed out)
};

struct ItemPageState {
    long long endMs = -1;   // site clock; -1 when the page names no end
    std::string price;      // Shift_JIS, as on the page: digits and commas
    std::string bids;       // the bid count, digits
    std::string highBidder; // the highest bidder's ID, "-" when nobody bid
    std::string member;     // the signed-in member the page greets, empty for a guest
    AuctionOutcome outcome = AuctionOutcome::Running;

    bool Ended() const { return outcome != AuctionOutcome::Running; }
    bool MemberLeads() const { return !member.empty() && highBidder == member; }
};

// The end of the auction on an item page (Shift_JIS), in milliseconds since
// the epoch: the page gives the minute, and the auction ends at its start.
// -1 when the page names no end.
long long ItemPageEndMs(std::string_view page);

// Reads a Shift_JIS item page. A field the page lacks stays empty.
ItemPageState ReadItemPageState(std::string_view page);

// Fetches the item page, which also sets the site's clock, and reads it; the
// end is the site's exact one when the answer names it (X-Auction-End-Ms).
// False when the URL is not a page of the site or the page could not be
// fetched (FetchWasCancelled tells a cancel).
bool FetchItemPageState(std::string_view url, ItemPageState& state);

// The end alone: -1 when the page names no end (ended, or no item page), -2
// when it could not be fetched.
long long FetchItemEndMs(std::string_view url);

} // namespace kelo
