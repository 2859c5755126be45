#pragma once
// One run of a saved search: its listing read a page at a time, so that a
// run in the background gives the network back between pages and a page the
// user's command interrupted can be read again. The rows are kept here, not
// in the result list; black titles are left out as a listing leaves them.

#include "collections/Blacklist.h"
#include "listing/ListingRow.h"
#include "listing/SavedSearches.h"
#include "listing/SeenListings.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kelo {

class SavedSearchRun {
public:
    enum class Step {
        More,      // a page was read and another follows
        Done,      // the last page was read
        Failed,    // the page failed; Failure() says why
        Cancelled, // the fetch was called off; the same page is read by the next call
    };

    SavedSearchRun(const SavedSearch& search, const Blacklist& blacklist);

    // Fetches and reads the next page. The caller holds the network.
    Step ReadNextPage();
    // The rows read so far, in the site's order.
    const std::vector<ListingRow>& Rows() const { return rows_; }
    // The failure message (Shift_JIS, with its code), once a page failed.
    const std::string& Failure() const { return failure_; }
    int PagesRead() const { return pagesRead_; }
    const SavedSearch& Search() const { return search_; }

private:
    Step ReadPrimaryPage();
    Step ReadSorelPage();
    void Locate(std::string_view url, bool continuation);
    Step Fail(const char* message);

    const SavedSearch search_;
    const Blacklist& blacklist_;
    std::string server_;
    std::string object_;
    std::set<std::pair<std::string, std::string>> visited_;
    std::vector<ListingRow> rows_;
    std::string failure_;
    int pagesRead_ = 0;
};

// What a complete run leaves: the rows no earlier run saw, in the site's
// order. saved is false when the files could not be written; nothing
// changed then, and the next run finds the same listings new.
struct RecordedRun {
    bool saved = false;
    std::vector<ListingRow> fresh;
};

// Makes the run's rows what the search has seen (its file replaced whole)
// and notes the run's time, nowMs on the site's clock.
RecordedRun RecordSavedSearchRun(SavedSearches& searches, const SavedSearchRun& run, long long nowMs);

// Reads every page of the search at once, holding the network (or refused
// with the busy message): for the terminal. True when the last page was read.
bool RunSavedSearchNow(SavedSearchRun& run);

} // namespace kelo
