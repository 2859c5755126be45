#pragma once
// The sites' state for one run: the catalogue as bids and watch-list adds
// change it, behind one lock, and the way back to the starting state. Also
// what tests steer through the control host: moved ends, rivals, and the
// record of every bid's arrival.

#include "Catalogue.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sitesim {

struct BidArrival {
    std::string id;
    std::string bidder;
    long amount = 0;
    std::int64_t arrivalMs = 0;
    bool accepted = false;
};

class AuctionHouse {
public:
    explicit AuctionHouse(const CatalogueSettings& settings);

    std::mutex& Mutex() { return mutex_; }
    // Only while holding Mutex().
    Catalogue& Current() { return *current_; }
    // Only while holding Mutex().
    void LogBid(BidArrival arrival) { bidLog_.push_back(std::move(arrival)); }
    // Back to the catalogue as it was generated at start; the bid log and
    // pending rivals go with it.
    void Reset();

    // The rest lock the house themselves.

    // The auction ends exactly at endMs. False when there is no such auction.
    bool MoveEnd(const std::string& id, std::int64_t endMs);
    // A hidden automatic bidder with maximum max. Without a lead it bids at
    // once; with one, it bids leadMs before the end (at once when that time
    // has passed). False when there is no such auction.
    bool SetRival(const std::string& id, long max, std::int64_t leadMs, bool timed, std::int64_t nowMs);
    // Places the timed rival bids that are due by nowMs.
    void FireDueRivals(std::int64_t nowMs);
    // A new auction listed at nowMs (Catalogue::ListNew); its id.
    std::string ListNew(const std::string& utf8Title, long categoryNumber, std::int64_t nowMs, long seconds);
    // Lists a generated auction each everyMs while the clock advances
    // (every call from nowMs on); 0 lists none.
    void ListAsClockAdvances(std::int64_t everyMs, std::int64_t nowMs);

    // Lines "id TAB bidder TAB amount TAB arrival ms TAB accepted|refused",
    // oldest first; only the auction's when id is not empty.
    std::string BidLogText(const std::string& id);

    static constexpr const char* RIVAL_NAME = "rival_7";

private:
    // Called with the house locked.
    void RivalBids(AuctionItem& item, std::int64_t nowMs);

    CatalogueSettings settings_;
    std::mutex mutex_;
    std::unique_ptr<Catalogue> current_;
    std::vector<BidArrival> bidLog_;
    std::vector<std::string> pendingRivals_;
    std::int64_t nextListingMs_ = -1;
};

} // namespace sitesim
