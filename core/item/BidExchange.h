#pragma once
// The bid exchange with the primary site, played the way a person bids in a
// browser: the item page's form, the confirmation page, the bid, and as many
// re-bids as the site asks for. Each exchange is an object of its own, so a
// paused exchange (a dialog is open) cannot be disturbed by anything else.

#include "item/ItemPageState.h"

#include <memory>
#include <string>
#include <string_view>

namespace kelo {

class BidPlaceDialog;
class BidExchangeSteps;

// One exchange taken one request at a time, so that a caller can send the
// requests of several exchanges at once, or send the item page and the
// confirmation long before the bid itself. Each step is one request
// (NextRequest) whose answer the exchange takes (TakeAnswer); the dialog is
// shown, and failures reported, as PlaceBid does.
class SteppedBidExchange {
public:
    enum class Stage {
        ItemPage,     // the item page's form is to be read
        Confirmation, // the confirmation is to be read
        Bid,          // the bid (or a re-bid) is to be sent
        Ended,        // Result() tells how
    };

    SteppedBidExchange(std::string itemUrl, int amount, int quantity, std::string_view password,
                       BidPlaceDialog& dialog);
    ~SteppedBidExchange();
    SteppedBidExchange(const SteppedBidExchange&) = delete;
    SteppedBidExchange& operator=(const SteppedBidExchange&) = delete;

    Stage CurrentStage() const;
    // The complete URL of the next request; empty once ended.
    std::string NextRequest() const;
    // The answer to NextRequest as fetched (not yet converted), or its
    // failure; cancelled tells the user's stop.
    void TakeAnswer(bool fetched, bool cancelled, std::string page);
    // 1 or 0 as PlaceBid returns; meaningful once ended.
    int Result() const;
    // What the item page said when its form was read.
    const ItemPageState& ItemPage() const;
    // True once a bid request has been sent (it may have reached the site).
    bool BidSent() const;
    // True when the site answered with its sign-in page: no member was
    // signed in, and the exchange ended there.
    bool SignInAsked() const;

private:
    std::unique_ptr<BidExchangeSteps> steps_;
};

// Runs one whole exchange. amount and quantity are whole numbers above 0
// (checked again here; anything else is refused before any request).
// Returns 1 when the user ended it or the site named the bid the highest,
// 0 after a failure that it has reported (090001, 090002, 09A001).
int PlaceBid(std::string_view itemUrl, int amount, int quantity, std::string_view password,
             std::string_view comment, BidPlaceDialog& dialog);

// The same exchange for a scheduled bid, which must go whether or not a
// user's operation holds the network: the caller holds the slot when it is
// free and makes the fetch nestable when a fetch is in progress.
int PlaceScheduledBid(std::string_view itemUrl, int amount, int quantity, std::string_view password,
                      BidPlaceDialog& dialog);

} // namespace kelo
