/*
 * Clears the result list and puts the bid-count heading back in column 3, since another listing
 * may have replaced it. It then appends one row per favourite record, in the records' order.
 */
#include "listing/FavoritesListing.h"

#include "listing/ResultList.h"
#include "net/SiteRequests.h"

namespace kelo {

void ShowFavoritesListing(ResultList& list, const std::vector<FavoriteRecord>& records, long long nowMs) {
    list.ClearListing();
    list.ReplaceColumn3(BidCountHeading());
    for (const FavoriteRecord& record : records) {
        const FavoriteValues& values = record.values;
        const std::string timeLeft =
            values.state == FavoriteState::Gone ? FavoriteStateText(values.state) : FavoriteTimeLeft(values, nowMs);
        // The address alone picks the icon: any address containing the secondary host gets the
        // secondary icon.
        const unsigned icon =
            values.url.find(SECONDARY_HOST) != std::string::npos ? ROW_ICON_SECONDARY : ROW_ICON_PRIMARY;
        InsertListingRow(list, icon, list.RowCount(), record.name, values.price, values.bids, timeLeft,
                         values.url);
    }
}

} // namespace kelo
