#include "item/BidVolley.h"

#include "base/MessageBox.h"
#include "item/BidEntryCheck.h"
#include "net/FetchWait.h"
#include "net/PageFetch.h"
#include "net/SiteClock.h"
#include "net/SiteRequests.h"

namespace kelo {
namespace {

// Keeps an exchange's failure messages for its outcome and, unless quiet,
// still shows them.
class RecordingMessages : public MessageBoxPort {
public:
    RecordingMessages(std::string& text, bool show)
        : shown_(CurrentMessageBoxPort()), text_(text), show_(show) {
        SetMessageBoxPort(*this);
    }
    ~RecordingMessages() override { SetMessageBoxPort(shown_); }
    RecordingMessages(const RecordingMessages&) = delete;
    RecordingMessages& operator=(const RecordingMessages&) = delete;

    MessageAnswer ShowMessage(std::string_view text, MessageIcon icon, MessageButtons buttons) override {
        if (!text_.empty())
            text_ += ' ';
        text_ += text;
        // Nobody is there to choose: a retry must not start a second exchange.
        if (show_)
            shown_.ShowMessage(text, icon, buttons == MessageButtons::AbortRetryIgnore ? MessageButtons::Ok : buttons);
        return buttons == MessageButtons::AbortRetryIgnore ? MessageAnswer::Abort : MessageAnswer::Ok;
    }

private:
    MessageBoxPort& shown_;
    std::string& text_;
    bool show_;
};

bool Active(const ArmedBid& armed, SteppedBidExchange::Stage until) {
    const SteppedBidExchange::Stage stage = armed.exchange.CurrentStage();
    return stage != SteppedBidExchange::Stage::Ended && stage != until;
}

} // namespace

bool AutomaticBidDialog::ShowBidPlace(BidPlaceMode mode, std::string_view message, std::string& amount) {
    constexpr std::string_view HIGHEST = "あなたの入札額が現在の最高値です。";
    if (mode == BidPlaceMode::Confirm) {
        if (message.substr(0, HIGHEST.size()) == HIGHEST)
            leads_ = true;
        return true;
    }
    int needed = 0;
    if (ParseBidNumber(amount, needed) && needed <= maxAmount_)
        return true;
    overMaximum_ = true;
    needed_ = amount;
    return false;
}

ArmedBid::ArmedBid(const ScheduledBid& scheduled, std::string_view typed)
    : bid(scheduled), password(typed), dialog(scheduled.maxAmount),
      exchange(scheduled.url, scheduled.maxAmount, scheduled.quantity, typed, dialog) {}

ScheduledBid ArmedBid::Finished() const {
    ScheduledBid done = bid;
    if (exchange.Result() == 1 && dialog.Leads()) {
        done.state = ScheduledBidState::Leads;
        done.outcome = "the highest bidder at " + std::to_string(bid.maxAmount) + " at most";
    } else if (exchange.Result() == 1 && dialog.OverMaximum()) {
        done.state = ScheduledBidState::Outbid;
        done.outcome = "outbid: the site needs " + dialog.Needed() + ", above the maximum " +
                       std::to_string(bid.maxAmount);
    } else {
        done.state = ScheduledBidState::Failed;
        if (cancelled && SiteNowMs() >= bid.endMs)
            done.outcome = "the site did not answer before the auction ended";
        else if (!messages.empty())
            done.outcome = messages;
        else if (cancelled)
            done.outcome = "stopped by the user";
        else
            done.outcome = "the exchange ended without the site's answer";
        // Whether it may have bought the item matters to its group.
        if (!exchange.BidSent())
            done.outcome = std::string(NOT_SENT_PREFIX) + done.outcome;
    }
    return done;
}

void RunTogether(const std::vector<ArmedBid*>& bids, SteppedBidExchange::Stage until, bool showMessages) {
    for (;;) {
        std::vector<ArmedBid*> sending;
        std::vector<PageRequest> requests;
        for (ArmedBid* armed : bids) {
            if (!Active(*armed, until))
                continue;
            PageRequest request;
            if (!ParseUrl(armed->exchange.NextRequest(), request.server, request.object)) {
                RecordingMessages recording(armed->messages, showMessages);
                armed->exchange.TakeAnswer(false, false, {});
                continue;
            }
            sending.push_back(armed);
            requests.push_back(std::move(request));
        }
        if (sending.empty())
            return;
        FetchPagesTogether(requests);
        for (std::size_t i = 0; i < sending.size(); ++i) {
            ArmedBid& armed = *sending[i];
            PageRequest& answer = requests[i];
            armed.cancelled = answer.cancelled;
            if (answer.auctionEndMs >= 0 && armed.exchange.CurrentStage() == SteppedBidExchange::Stage::ItemPage)
                armed.siteEndMs = answer.auctionEndMs;
            RecordingMessages recording(armed.messages, showMessages);
            armed.exchange.TakeAnswer(answer.fetched, answer.cancelled, std::move(answer.page));
        }
    }
}

} // namespace kelo
