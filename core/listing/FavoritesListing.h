#pragma once
// The favourites in the result list, with the values of their latest check,
// as a double click on the tree's favourites root shows them.

#include "collections/FavoritesExport.h"

#include <vector>

namespace kelo {

class ResultList;

// One row per favourite: the name as the title, the price, the bid count,
// the time left ("終了" once ended) and the item's address. Sorted and
// coloured like any listing.
void ShowFavoritesListing(ResultList& list, const std::vector<FavoriteRecord>& records, long long nowMs);

} // namespace kelo
