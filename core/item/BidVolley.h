#pragma once
// Scheduled bids' exchanges run side by side: each step of every exchange
// leaves at the same time, each on a connection of its own, so that no bid
// waits for another's answer. A bid may be armed ahead of its moment (item
// page and confirmation read), leaving only the bid request for the moment.

#include "item/BidExchange.h"
#include "item/BidPlaceDialog.h"
#include "item/ScheduledBids.h"

#include <string>
#include <string_view>
#include <vector>

namespace kelo {

// Answers the exchange as the user would for a scheduled bid: confirms, and
// bids again with the amount the site needs while it is within the maximum.
class AutomaticBidDialog : public BidPlaceDialog {
public:
    explicit AutomaticBidDialog(int maxAmount) : maxAmount_(maxAmount) {}

    bool ShowBidPlace(BidPlaceMode mode, std::string_view message, std::string& amount) override;

    bool Leads() const { return leads_; }
    bool OverMaximum() const { return overMaximum_; }
    const std::string& Needed() const { return needed_; }

private:
    int maxAmount_;
    bool leads_ = false;
    bool overMaximum_ = false;
    std::string needed_;
};

// One scheduled bid's exchange and what became of its steps.
class ArmedBid {
public:
    ArmedBid(const ScheduledBid& bid, std::string_view password);
    ArmedBid(const ArmedBid&) = delete;
    ArmedBid& operator=(const ArmedBid&) = delete;

    ScheduledBid bid;
    std::string password;
    AutomaticBidDialog dialog;
    SteppedBidExchange exchange;
    std::string messages;     // the exchange's failure messages, in order
    bool cancelled = false;   // the latest step was stopped
    long long startAtMs = 0;  // site clock: its first request leaves no earlier
    long long siteEndMs = -1; // the end the item page's answer named

    bool Ended() const { return exchange.CurrentStage() == SteppedBidExchange::Stage::Ended; }
    // The bid's state and outcome once the exchange has ended.
    ScheduledBid Finished() const;
};

// Runs the steps of every exchange side by side until each has reached stage
// `until` or ended: each exchange's first request leaves at its startAtMs,
// and each next one as soon as the answer before it is in, whatever the
// others wait for. With showMessages false the failure messages are only
// kept (preparing ahead: a failure there is tried again, not shown).
void RunTogether(const std::vector<ArmedBid*>& bids, SteppedBidExchange::Stage until, bool showMessages);

} // namespace kelo
