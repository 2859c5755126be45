/*
 * Runs several scheduled bids' stepped exchanges at once through FetchAsTheyCome. An ArmedBid
 * holds the bid, an AutomaticBidDialog and the SteppedBidExchange that answers through that
 * dialog. ExchangeFeed gives out each exchange's next request once its startAtMs has passed and
 * its last answer is in, and hands each answer back through TakeAnswer. Around every TakeAnswer a
 * RecordingMessages gathers failure messages into the ArmedBid. After the run, EndUnsent ends
 * whatever is still active, and Finished turns the result and the dialog's flags into a state and
 * an outcome.
 */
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
    // Installs itself as the current port and restores the previous one on destruction, so it
    // catches only the messages raised while it is in scope (one TakeAnswer call).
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
        // AbortRetryIgnore is answered Abort; every other kind of box is answered Ok.
        return buttons == MessageButtons::AbortRetryIgnore ? MessageAnswer::Abort : MessageAnswer::Ok;
    }

private:
    MessageBoxPort& shown_;
    std::string& text_;
    bool show_;
};

// With until at Bid, an exchange that has read its confirmation counts as inactive here, so the
// run stops before the bid request.
bool Active(const ArmedBid& armed, SteppedBidExchange::Stage until) {
    const SteppedBidExchange::Stage stage = armed.exchange.CurrentStage();
    return stage != SteppedBidExchange::Stage::Ended && stage != until;
}

} // namespace

// A confirmation always goes on and marks leads_ when its message begins with HIGHEST. A re-bid
// goes on only when the site's amount parses and is at most the maximum. With a maximum of 5000,
// an amount of "5500" returns false and keeps "5500" as needed_. An amount that does not parse is
// also treated as over the maximum.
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

// dialog is declared before exchange, so it is built before exchange takes a reference to it.
ArmedBid::ArmedBid(const ScheduledBid& scheduled, std::string_view typed)
    : bid(scheduled), password(typed), dialog(scheduled.maxAmount),
      exchange(scheduled.url, scheduled.maxAmount, scheduled.quantity, typed, dialog) {}

// Leads is checked before OverMaximum. A result of 1 with neither flag set ends as Failed. Among
// failures, a stop at or after the auction's end comes first, then recorded messages, the sign-in
// page, a user stop, and finally no answer.
ScheduledBid ArmedBid::Finished() const {
    ScheduledBid done = bid;
    if (exchange.Result() == 1 && dialog.Leads()) {
        done.state = ScheduledBidState::Leads;
        done.outcome = "上限" + std::to_string(bid.maxAmount) + "円まで";
    } else if (exchange.Result() == 1 && dialog.OverMaximum()) {
        done.state = ScheduledBidState::Outbid;
        done.outcome = "最高額には" + dialog.Needed() + "円が必要で、上限" + std::to_string(bid.maxAmount) + "円を超えます";
    } else {
        done.state = ScheduledBidState::Failed;
        if (cancelled && SiteNowMs() >= bid.endMs)
            done.outcome = "ｵｰｸｼｮﾝの終了までにｻｲﾄが応答しませんでした";
        else if (!messages.empty())
            done.outcome = messages;
        else if (exchange.SignInAsked())
            done.outcome = "Vantoにﾛｸﾞｲﾝしていません";
        else if (cancelled)
            done.outcome = "ﾕｰｻﾞｰが中止しました";
        else
            done.outcome = "ｻｲﾄの応答がないまま入札が終わりました";
        // Whether it may have bought the item matters to its group.
        if (!exchange.BidSent())
            done.outcome = NotSentOutcome(done.outcome);
    }
    return done;
}

namespace {

// The exchanges as a feed of requests: each sends its next step when its
// moment has come and its previous answer is in.
class ExchangeFeed : public FetchFeed {
public:
    ExchangeFeed(const std::vector<ArmedBid*>& bids, SteppedBidExchange::Stage until, bool showMessages)
        : bids_(bids), until_(until), show_(showMessages), waiting_(bids.size(), false) {}

    // The tag is the bid's index, which Answered uses to find it again. A URL that does not parse
    // gets an immediate failed answer, and no request is sent.
    void Due(std::vector<PageRequest>& requests) override {
        const long long now = SiteNowMs();
        for (std::size_t i = 0; i < bids_.size(); ++i) {
            ArmedBid& armed = *bids_[i];
            if (waiting_[i] || !Active(armed, until_) || now < armed.startAtMs)
                continue;
            PageRequest request;
            request.tag = static_cast<int>(i);
            if (!ParseUrl(armed.exchange.NextRequest(), request.server, request.object)) {
                RecordingMessages recording(armed.messages, show_);
                armed.exchange.TakeAnswer(false, false, {});
                continue;
            }
            waiting_[i] = true;
            requests.push_back(std::move(request));
        }
    }

    void Answered(PageRequest& answer) override {
        const std::size_t i = static_cast<std::size_t>(answer.tag);
        ArmedBid& armed = *bids_[i];
        waiting_[i] = false;
        armed.cancelled = answer.cancelled;
        // The end is taken only from the item page's answer, read before TakeAnswer moves the
        // stage on.
        if (answer.auctionEndMs >= 0 && armed.exchange.CurrentStage() == SteppedBidExchange::Stage::ItemPage)
            armed.siteEndMs = answer.auctionEndMs;
        RecordingMessages recording(armed.messages, show_);
        armed.exchange.TakeAnswer(answer.fetched, answer.cancelled, std::move(answer.page));
    }

    bool More() const override {
        for (std::size_t i = 0; i < bids_.size(); ++i)
            if (!waiting_[i] && Active(*bids_[i], until_))
                return true;
        return false;
    }

    // Gives the earliest startAtMs among idle active exchanges, or -1 when there are none.
    long long NextDueMs() const override {
        long long next = -1;
        for (std::size_t i = 0; i < bids_.size(); ++i)
            if (!waiting_[i] && Active(*bids_[i], until_) && (next < 0 || bids_[i]->startAtMs < next))
                next = bids_[i]->startAtMs;
        return next;
    }

    // Whatever could not be sent (the run was stopped or could not start)
    // ends as a failed step.
    void EndUnsent(bool cancelled) {
        // Keeps feeding failed answers until the exchange ends or reaches until.
        for (ArmedBid* armed : bids_)
            while (Active(*armed, until_)) {
                armed->cancelled = cancelled;
                RecordingMessages recording(armed->messages, show_);
                armed->exchange.TakeAnswer(false, cancelled, {});
            }
    }

private:
    // Refers to the caller's vector, which must outlive the feed.
    const std::vector<ArmedBid*>& bids_;
    SteppedBidExchange::Stage until_;
    bool show_;
    std::vector<bool> waiting_;
};

} // namespace

void RunTogether(const std::vector<ArmedBid*>& bids, SteppedBidExchange::Stage until, bool showMessages) {
    ExchangeFeed feed(bids, until, showMessages);
    // The user's stop is passed on only if the fetch ran; a run that could not start ends its
    // steps as plain failures.
    const bool ran = FetchAsTheyCome(feed);
    feed.EndUnsent(ran && FetchWasCancelled());
}

} // namespace kelo
