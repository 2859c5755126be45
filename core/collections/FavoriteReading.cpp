/*
 * Fetches one favourite's item page and turns it into FavoriteValues. A 404 or 410 answer marks
 * the favourite Gone. Any other fetched page goes to the Sorel reader when the host is
 * SECONDARY_HOST, or else to the Vanto reader after conversion from EUC to Shift_JIS. A successful
 * reading is stamped with the site clock's time.
 */
#include "collections/FavoriteReading.h"

#include "base/SettingsTable.h"
#include "item/ItemPageState.h"
#include "net/FetchWait.h"
#include "net/JString.h"
#include "net/PageFetch.h"
#include "net/SiteClock.h"
#include "net/SiteRequests.h"
#include "net/TimeLeft.h"

#include <string>

namespace kelo {
namespace {

constexpr int HTTP_NOT_FOUND = 404;
constexpr int HTTP_GONE = 410;

constexpr std::string_view SOREL_CELL_END = "</font></td>";
constexpr std::string_view SOREL_YEN = "円";

FavoriteState StateOf(AuctionOutcome outcome) {
    switch (outcome) {
    case AuctionOutcome::Running: return FavoriteState::Running;
    case AuctionOutcome::Won: return FavoriteState::Won;
    case AuctionOutcome::Lost: return FavoriteState::Lost;
    case AuctionOutcome::Ended: return FavoriteState::Ended;
    }
    return FavoriteState::Running;
}

// The value is the cell right after the label's cell, matched on this exact markup; a page whose
// markup differs in any byte, such as another font size, does not match.
std::string SorelCell(std::string_view page, std::string_view label) {
    return ValueBetween(page, std::string(label) + "</font></td><td><font size=\"2\">", SOREL_CELL_END);
}

// "12/13  21:30" as the Sorel pages write an end; -1 when it makes no date.
long long SorelEndMs(std::string_view text) {
    const std::size_t slash = text.find('/');
    const std::size_t colon = text.find(':');
    if (slash == std::string_view::npos || colon == std::string_view::npos || colon < slash)
        return -1;
    // For "12/13  21:30" the slash is at 2 and the colon at 9; the scan back over digits stops at
    // 7, so the parts are read from the texts starting at 0, 3, 7 and 10. The scan never passes
    // the first byte after the slash.
    std::size_t hourAt = colon;
    while (hourAt > slash + 1 && text[hourAt - 1] >= '0' && text[hourAt - 1] <= '9')
        --hourAt;
    const std::time_t end = EndTimeFromParts(LeadingNumber(text), LeadingNumber(text.substr(slash + 1)),
                                             LeadingNumber(text.substr(hourAt)), LeadingNumber(text.substr(colon + 1)));
    return end == INVALID_END_TIME ? -1 : static_cast<long long>(end) * 1000;
}

bool IsSorel(std::string_view server) { return server == SECONDARY_HOST; }

} // namespace

bool ReadVantoFavoritePage(std::string_view page, FavoriteValues& values) {
    const ItemPageState state = ReadItemPageState(page);
    // A page is refused only when it gives no end, no price and no ended outcome; any one of them
    // is enough.
    if (state.endMs < 0 && state.price.empty() && !state.Ended())
        return false;
    values.state = StateOf(state.outcome);
    values.price = state.price;
    values.bids = state.bids;
    values.highBidder = state.highBidder;
    values.endMs = state.endMs;
    return true;
}

bool ReadSorelFavoritePage(std::string_view page, FavoriteValues& values) {
    std::string price = SorelCell(page, "現在価格");
    const std::string end = SorelCell(page, "終了日時");
    if (price.empty() && end.empty())
        return false;
    // One trailing yen sign is dropped, so "1,200円" is kept as "1,200".
    if (price.size() >= SOREL_YEN.size() && price.ends_with(SOREL_YEN))
        price.resize(price.size() - SOREL_YEN.size());
    values.price = price;
    values.bids = SorelCell(page, "入札数");
    // These pages name no high bidder, so an earlier reading's bidder is cleared rather than kept.
    values.highBidder.clear();
    // The date is parsed from the text before the full-width parenthesis, or from all of it when
    // there is none; the state is Ended only when the parenthesised remainder is exactly "終了".
    values.endMs = SorelEndMs(end.substr(0, end.find("（")));
    const bool ended = ValueBetween(end, "（残り", "）") == "終了";
    values.state = ended ? FavoriteState::Ended : FavoriteState::Running;
    return true;
}

FavoriteReadingResult ReadFavoritePage(std::string_view url, FavoriteValues& values) {
    values.url = url;
    std::string server;
    std::string object;
    if (!ParseUrl(url, server, object))
        return FavoriteReadingResult::Failed;
    // Runs before the fetch; afterwards a non-negative noted end replaces the end the Vanto reader
    // found.
    ForgetAuctionEnd();
    std::string page;
    if (!FetchPage(server, object, page)) {
        if (FetchWasCancelled())
            return FavoriteReadingResult::Cancelled;
        // The site answered that it has no such page: the auction was taken
        // down, or its page expired.
        if (LastFetchStatus() != HTTP_NOT_FOUND && LastFetchStatus() != HTTP_GONE)
            return FavoriteReadingResult::Failed;
        // Only the state and the check time change; price, bids and end keep their last readings.
        values.state = FavoriteState::Gone;
        values.checkedMs = SiteNowMs();
        return FavoriteReadingResult::Read;
    }
    // The reader fills a copy, so a page that is not understood leaves values as they were, apart
    // from the URL set above.
    FavoriteValues read = values;
    bool understood = false;
    if (IsSorel(server)) {
        understood = ReadSorelFavoritePage(page, read);
    } else {
        ConvertEucToSjis(page);
        understood = ReadVantoFavoritePage(page, read);
        if (understood && NotedAuctionEndMs() >= 0)
            read.endMs = NotedAuctionEndMs();
    }
    if (!understood)
        return FavoriteReadingResult::Failed;
    read.checkedMs = SiteNowMs();
    values = read;
    return FavoriteReadingResult::Read;
}

} // namespace kelo
