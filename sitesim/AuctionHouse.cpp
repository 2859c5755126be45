/*
 * Simulates an auction site's state: a catalogue built from the settings, a log of every bid that
 * arrives, and the items whose rival waits until a set time before the end to bid. Every public
 * method takes mutex_ before it touches the catalogue, the log or the pending list, so callers on
 * several threads see each change whole. The house keeps no clock: each call is given the current
 * time in milliseconds. Timed rivals bid only when FireDueRivals is called at or after their
 * moment, so the caller must keep calling it as its clock advances.
 */
#include "AuctionHouse.h"

#include "BidRules.h"

#include <algorithm>

namespace sitesim {

AuctionHouse::AuctionHouse(const CatalogueSettings& settings)
    : settings_(settings), current_(std::make_unique<Catalogue>(settings))
{
}

void AuctionHouse::Reset()
{
    // The new catalogue is built before the lock is taken, so the lock is held only for the swap.
    auto fresh = std::make_unique<Catalogue>(settings_);
    std::lock_guard lock(mutex_);
    current_ = std::move(fresh);
    bidLog_.clear();
    pendingRivals_.clear();
}

bool AuctionHouse::MoveEnd(const std::string& id, std::int64_t endMs)
{
    std::lock_guard lock(mutex_);
    int index = current_->FindItem(id);
    if (index < 0 || endMs < 0)
        return false;
    AuctionItem& item = current_->Items()[static_cast<size_t>(index)];
    // The end is split into seconds and the remaining milliseconds, e.g. endMs 1234567 gives
    // endTime 1234 and endMillis 567; a negative endMs is refused above because the remainder
    // would then be negative.
    item.endTime = static_cast<std::time_t>(endMs / 1000);
    item.endMillis = static_cast<int>(endMs % 1000);
    return true;
}

bool AuctionHouse::SetRival(const std::string& id, long max, std::int64_t leadMs, bool timed, std::int64_t nowMs)
{
    std::lock_guard lock(mutex_);
    int index = current_->FindItem(id);
    if (index < 0)
        return false;
    AuctionItem& item = current_->Items()[static_cast<size_t>(index)];
    item.rival = RIVAL_NAME;
    item.rivalMax = max;
    // A rivalLeadMs of -1 marks a rival with no timed bid waiting; a negative lead on a timed
    // rival is raised to 0, so it bids at the end itself.
    item.rivalLeadMs = timed ? std::max<std::int64_t>(0, leadMs) : -1;
    if (timed) {
        // An item is queued only once; setting its rival again only rewrites the item's fields,
        // and the queued entry reads them when it fires.
        if (std::find(pendingRivals_.begin(), pendingRivals_.end(), id) == pendingRivals_.end())
            pendingRivals_.push_back(id);
    } else {
        RivalBids(item, nowMs);
    }
    return true;
}

void AuctionHouse::FireDueRivals(std::int64_t nowMs)
{
    std::lock_guard lock(mutex_);
    for (auto it = pendingRivals_.begin(); it != pendingRivals_.end();) {
        int index = current_->FindItem(*it);
        AuctionItem* item = index < 0 ? nullptr : &current_->Items()[static_cast<size_t>(index)];
        // Waits while now is before end minus lead: with an end at 60000 ms and a lead of 2000 ms,
        // the rival bids on the first call at 58000 ms or later.
        if (item && item->rivalLeadMs >= 0 && nowMs < item->EndMs() - item->rivalLeadMs) {
            ++it;
            continue;
        }
        // An entry whose item is gone, or whose lead was set back to -1 by an untimed SetRival, is
        // dropped without a bid.
        if (item && item->rivalLeadMs >= 0) {
            item->rivalLeadMs = -1;
            RivalBids(*item, nowMs);
        }
        it = pendingRivals_.erase(it);
    }
}

// Callers hold mutex_; this method does not take it.
void AuctionHouse::RivalBids(AuctionItem& item, std::int64_t nowMs)
{
    // The rival bids its whole maximum as a proxy bid, under the same rules
    // as the member: an ended auction or a maximum below the minimum is refused.
    bool accepted = false;
    if (!item.EndedAt(nowMs) && item.rivalMax >= BidRules::MinimumBid(item))
        accepted = BidRules::Apply(item, item.rival, item.rivalMax, static_cast<std::time_t>(nowMs / 1000))
                   != BidRules::Outcome::Refused;
    // Refused attempts are logged as well as accepted ones, with the arrival time the caller gave.
    bidLog_.push_back({item.id, item.rival, item.rivalMax, nowMs, accepted});
}

std::string AuctionHouse::ListNew(const std::string& utf8Title, long categoryNumber, std::int64_t nowMs, long seconds)
{
    std::lock_guard lock(mutex_);
    const int index = current_->ListNew(utf8Title, categoryNumber, static_cast<std::time_t>(nowMs / 1000), seconds);
    return current_->Items()[static_cast<size_t>(index)].id;
}

void AuctionHouse::ListAsClockAdvances(std::int64_t everyMs, std::int64_t nowMs)
{
    if (everyMs <= 0)
        return;
    std::lock_guard lock(mutex_);
    // The first call only schedules: the first listing comes one period after that call's time,
    // never at once.
    if (nextListingMs_ < 0)
        nextListingMs_ = nowMs + everyMs;
    // Three days, as a fresh listing commonly runs.
    constexpr long RUNS_SECONDS = 3 * 86400;
    // Catches up on every period passed since the last call, so a clock that jumps 3.5 periods
    // lists three items, all starting at this call's time.
    for (; nowMs >= nextListingMs_; nextListingMs_ += everyMs)
        current_->ListNew({}, 0, static_cast<std::time_t>(nowMs / 1000), RUNS_SECONDS);
}

std::string AuctionHouse::BidLogText(const std::string& id)
{
    std::lock_guard lock(mutex_);
    std::string out;
    // An empty id selects every bid; each bid becomes one tab-separated line of item, bidder,
    // amount, arrival and outcome.
    for (const BidArrival& bid : bidLog_)
        if (id.empty() || bid.id == id)
            out += bid.id + "\t" + bid.bidder + "\t" + std::to_string(bid.amount) + "\t" + std::to_string(bid.arrivalMs)
                   + "\t" + (bid.accepted ? "accepted" : "refused") + "\n";
    return out;
}

} // namespace sitesim
