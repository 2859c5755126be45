#pragma once
// "Win one of these": the scheduled bids that name the same group are fired
// in the order of their auctions' ends, and a later one goes only once every
// earlier one is known not to have won. A win cancels the rest; an outcome
// still unknown at a later bid's moment stops the group there, since that
// bid could buy a second item.

#include "item/ScheduledBids.h"

#include <string>
#include <vector>

namespace kelo {

// Ends closer than this leave too little time to learn the first outcome
// (the ended page is read a second or two after the end, perhaps again).
inline constexpr long long GROUP_OUTCOME_MARGIN_MS = 30'000;

enum class GroupTurn {
    Go,     // no earlier bid of the group can have won
    Wait,   // an earlier bid of the group goes first, in this same round
    Stop,   // an earlier bid may have won and its outcome is not known
    Cancel, // an earlier bid of the group won
};

struct GroupVerdict {
    GroupTurn turn = GroupTurn::Go;
    std::string reason; // Shift_JIS, for the outcome of a stopped or cancelled bid
};

// Whether bid may be sent now, given every bid of the store. firingNow names
// the bids chosen to go in the same round.
GroupVerdict JudgeGroupTurn(const std::vector<ScheduledBid>& bids, const ScheduledBid& bid,
                            const std::vector<std::string>& firingNow = {});

// True when the bid, had it gone, may have bought its item: it leads with
// no outcome read yet, is on its way, or failed after its request left.
bool MayHaveWon(const ScheduledBid& bid);

// The other bids of bid's group whose ends lie within GROUP_OUTCOME_MARGIN_MS
// of its end; empty without a group.
std::vector<ScheduledBid> GroupEndsTooClose(const std::vector<ScheduledBid>& bids, const ScheduledBid& bid);

// The outcome of a bid not sent because won, of its group, was won.
std::string GroupWonOutcome(const ScheduledBid& won);

// The group names the store holds, in the order first seen.
std::vector<std::string> GroupNames(const std::vector<ScheduledBid>& bids);

} // namespace kelo
