#pragma once
// What one saved search has seen: every listing any of its runs found, with
// the row as last seen, and which of them were new in the latest run. The
// file is replaced whole and atomically at every change, and stays bounded:
// a listing that is no longer listed is forgotten a week after it ended.

#include "listing/ListingRow.h"

#include <string>
#include <string_view>
#include <vector>

namespace kelo {

enum class SeenState {
    New,    // in the latest run's results, seen there first, not opened yet
    Listed, // in the latest run's results
    Gone,   // seen by an earlier run only; kept so that it is not new again
};

struct SeenListing {
    ListingRow row;          // as the latest run that found it gave it
    SeenState state = SeenState::Listed;
    long long lastSeenMs = 0; // site clock
    long long endMs = 0;      // the end as the time left then gave it (site clock)
};

// How long after its end a listing that is gone is still remembered.
inline constexpr long long SEEN_FORGET_AFTER_MS = 7LL * 24 * 60 * 60 * 1000;

class SeenListings {
public:
    explicit SeenListings(std::string path);

    // Reads the file; a missing one is nothing seen. False when it exists
    // but cannot be read.
    bool Load();
    // Replaces the file whole; false when it could not be written (the file
    // then stays as it was).
    bool Save() const;

    // A complete run's rows, in the site's order, at nowMs: a row no run saw
    // before is new, the earlier run's new ones are new no more, what is no
    // longer listed is gone, and what has been gone a week past its end is
    // forgotten. Returns the new rows in the site's order. Nothing is saved.
    std::vector<ListingRow> TakeRun(const std::vector<ListingRow>& rows, long long nowMs);
    // The latest run's results: the new ones first, then the others, each in
    // the site's order.
    std::vector<SeenListing> LastResults() const;
    int NewCount() const;
    // The user opened the listing: new no more. False when it was not new.
    bool MarkOpened(std::string_view url);
    // Every listing still remembered, in the file's order.
    const std::vector<SeenListing>& Listings() const { return listings_; }

private:
    std::string path_;
    std::vector<SeenListing> listings_;
};

} // namespace kelo
