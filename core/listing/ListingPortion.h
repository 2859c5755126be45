#pragma once
// A listing loaded in portions: where it paused after its portion of pages,
// so that the next portion goes on as if it had never stopped.

#include "listing/ListingMode.h"

#include <set>
#include <string>
#include <utility>

namespace kelo {

struct ListingPortion {
    // True while pages are left: server and object name the next one.
    bool pending = false;
    ListingMode mode = LISTING_SEARCH;
    std::string server;
    std::string object;
    // The pages read so far, so that a link back to one of them ends the chain.
    std::set<std::pair<std::string, std::string>> visited;
};

} // namespace kelo
