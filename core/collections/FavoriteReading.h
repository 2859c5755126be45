#pragma once
// One favourite's item page read for its values: a Vanto item page (the same
// reading the battle window makes) or a Sorel item page.

#include "collections/FavoriteValues.h"

#include <string_view>

namespace kelo {

enum class FavoriteReadingResult {
    Read,      // values holds what the page says now (Gone when the site has no such page)
    Failed,    // the page could not be had or read; values as they were
    Cancelled, // the user stopped the fetch
};

// Reads the favourite's page and updates values (its url is set to url).
// The caller holds the network operation.
FavoriteReadingResult ReadFavoritePage(std::string_view url, FavoriteValues& values);

// The values on a page already in hand (Shift_JIS), for the site the URL
// names; false when the page holds no auction.
bool ReadVantoFavoritePage(std::string_view page, FavoriteValues& values);
bool ReadSorelFavoritePage(std::string_view page, FavoriteValues& values);

} // namespace kelo
