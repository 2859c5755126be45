#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace sitesim {

struct BidRecord {
    std::string bidder;
    long amount = 0;
    std::time_t when = 0;
};

struct Question {
    std::string asker;
    std::string text;
    std::string answer;
    std::time_t when = 0;
    // A question asked during the run is answered from this moment on
    // (milliseconds since the epoch); 0 for one answered already.
    std::int64_t answerAtMs = 0;
};

// One Vanto auction, as the site knows it (not as any page shows it).
struct AuctionItem {
    std::string id;              // "b" and nine digits
    int host = 0;                // 0: page.vanto.test, 1-9: page1..page9
    std::string title;           // UTF-8
    int category = 0;            // index of a leaf category
    std::string seller;
    std::string description;
    bool descriptionIsHtml = false; // written by the seller as markup (a test's), not as text
    long startPrice = 0;
    long currentPrice = 0;
    int bids = 0;
    std::string highBidder;      // empty while nobody has bid
    long highBidderMax = 0;      // the leader's own maximum (hidden)
    std::string rival;           // a hidden automatic bidder, empty for none
    long rivalMax = 0;
    // A rival whose own bid is still to come, this many milliseconds before
    // the end; -1 when it has none pending.
    std::int64_t rivalLeadMs = -1;
    long desiredPrice = 0;       // 0: no desired (buy-now) price
    long reservePrice = 0;       // 0: no reserve
    int quantity = 1;
    std::time_t startTime = 0;
    std::time_t endTime = 0;     // the second the item page shows (to the minute)
    int endMillis = 0;           // past endTime: only an end moved by the control host has any
    bool markNew = false;
    bool markPicture = false;
    bool markEscrow = false;
    bool markFeatured = false;
    bool decoyMarks = false;     // wrong-case marks in the row that must not count
    bool boldBids = true;        // the listing writes the bid count in bold
    std::vector<BidRecord> history;
    std::vector<Question> questions;

    // Bids are taken until the end, not at it: an auction ending at
    // 13:26:00.000 refuses a bid arriving at that very millisecond.
    std::int64_t EndMs() const { return static_cast<std::int64_t>(endTime) * 1000 + endMillis; }
    bool EndedAt(std::int64_t nowMs) const { return EndMs() <= nowMs; }
    // Listings know the time only to the second.
    bool HasEnded(std::time_t now) const { return EndedAt(static_cast<std::int64_t>(now) * 1000); }
    bool ReserveMet() const { return reservePrice == 0 || (bids > 0 && currentPrice >= reservePrice); }
};

// One Sorel auction; Sorel is only browsed, so it never changes.
struct SorelItem {
    std::string id;
    std::string title;           // UTF-8
    int category = 0;
    long price = 0;
    bool priceHidden = false;    // shown as "非公開"
    int bids = 0;
    bool bidsAsWord = false;     // "なし" instead of a number
    std::time_t endTime = 0;     // the second the item page shows (to the minute)
    int endMillis = 0;           // past endTime: only an end moved by the control host has any
};

} // namespace sitesim
