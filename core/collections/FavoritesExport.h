#pragma once
// The favourites with their latest values, for the user to keep elsewhere: a
// CSV file for spreadsheet programs and an HTML page for printing or sharing.

#include "collections/FavoriteValues.h"

#include <string>
#include <vector>

namespace kelo {

class Favorites;

struct FavoriteRecord {
    std::string name;      // the display name (Shift_JIS)
    FavoriteValues values; // url always set; unchecked when never read
};

// Every favourite in listing order, with its values from the store.
std::vector<FavoriteRecord> CollectFavoriteRecords(Favorites& favorites, const FavoriteValuesStore& store);

// UTF-8 with a byte-order mark (spreadsheet programs on Windows then read the
// Japanese right), CR LF lines, a header row, then one row per favourite:
// name, URL, price, bids, end, state, checked at. Fields are quoted as the
// CSV rules ask.
std::string FavoritesCsv(const std::vector<FavoriteRecord>& records);
// A UTF-8 page with the same columns as a table, the names linked to the items.
std::string FavoritesHtml(const std::vector<FavoriteRecord>& records, long long nowMs);

// Writes the favourites to path, whole or not at all: HTML when the name ends
// in ".htm" or ".html", CSV otherwise. False when it could not be written.
bool ExportFavorites(const std::string& path, Favorites& favorites);

} // namespace kelo
