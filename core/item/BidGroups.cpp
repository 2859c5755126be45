#include "item/BidGroups.h"

#include <algorithm>

namespace kelo {
namespace {

// Earlier in the group's order: the earlier end, then the earlier moment,
// then the URL, so that every process sees the same order.
bool GoesBefore(const ScheduledBid& a, const ScheduledBid& b) {
    if (a.endMs != b.endMs)
        return a.endMs < b.endMs;
    if (a.FireAtMs() != b.FireAtMs())
        return a.FireAtMs() < b.FireAtMs();
    return a.url < b.url;
}

std::string Named(const ScheduledBid& bid) { return bid.title.empty() ? bid.url : bid.title; }

} // namespace

std::string GroupWonOutcome(const ScheduledBid& won) {
    return NotSentOutcome("ｸﾞﾙｰﾌﾟ「" + won.group + "」は「" + Named(won) + "」で落札しました");
}

bool MayHaveWon(const ScheduledBid& bid) {
    switch (bid.state) {
    case ScheduledBidState::Leads:
    case ScheduledBidState::InFlight:
    case ScheduledBidState::Won: return true;
    case ScheduledBidState::Failed: return !BidNeverLeft(bid);
    default: return false;
    }
}

GroupVerdict JudgeGroupTurn(const std::vector<ScheduledBid>& bids, const ScheduledBid& bid,
                            const std::vector<std::string>& firingNow) {
    GroupVerdict verdict;
    if (bid.group.empty())
        return verdict;
    // Any bid of the group that may have won blocks this one, whichever ends
    // first: with different leads, a later end can come to its moment first.
    for (const ScheduledBid& other : bids) {
        if (other.group != bid.group || other.url == bid.url)
            continue;
        if (other.state == ScheduledBidState::Won)
            return {GroupTurn::Cancel, GroupWonOutcome(other)};
        if (std::find(firingNow.begin(), firingNow.end(), other.url) != firingNow.end()) {
            if (GoesBefore(other, bid))
                verdict = {GroupTurn::Wait, {}};
            continue;
        }
        if (MayHaveWon(other))
            return {GroupTurn::Stop, NotSentOutcome("ｸﾞﾙｰﾌﾟ「" + bid.group + "」はここで止めます。「" + Named(other) +
                                                    "」を落札したかもしれず、その結果がまだわかりません")};
    }
    return verdict;
}

std::vector<ScheduledBid> GroupEndsTooClose(const std::vector<ScheduledBid>& bids, const ScheduledBid& bid) {
    std::vector<ScheduledBid> close;
    if (bid.group.empty())
        return close;
    for (const ScheduledBid& other : bids)
        if (other.group == bid.group && other.url != bid.url && other.state == ScheduledBidState::Pending &&
            std::llabs(other.endMs - bid.endMs) < GROUP_OUTCOME_MARGIN_MS)
            close.push_back(other);
    return close;
}

std::vector<std::string> GroupNames(const std::vector<ScheduledBid>& bids) {
    std::vector<std::string> names;
    for (const ScheduledBid& bid : bids)
        if (!bid.group.empty() && std::find(names.begin(), names.end(), bid.group) == names.end())
            names.push_back(bid.group);
    return names;
}

} // namespace kelo
