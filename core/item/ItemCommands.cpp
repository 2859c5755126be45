#include "item/ItemCommands.h"

#include "base/MessageBox.h"
#include "base/NetworkOperation.h"
#include "base/SettingsTable.h"
#include "item/BidDialog.h"
#include "item/BidEntryCheck.h"
#include "item/BidExchange.h"
#include "item/Browser.h"
#include "item/ButtonBar.h"
#include "item/ItemOpening.h"
#include "item/QuestionDialog.h"
#include "item/QuestionSending.h"

namespace kelo {

void OnBid(std::string_view url, std::string_view title, BidDialog& bidDialog, BidPlaceDialog& placeDialog) {
    if (url.empty() || IsSecondaryItemUrl(url))
        return;
    // Refused before the dialog opens: the user should not type an amount and
    // a password only to be told that a listing is still running.
    if (NetworkOperation::UserBusy()) {
        const NetworkOperation refused; // shows the busy message
        return;
    }
    BidEntry entry;
    entry.title = title;
    entry.quantity = "1";
    // The options' password is offered; the member may type another.
    entry.password = ReadStringSetting(Profile(), Setting::VantoPassword);
    if (!bidDialog.ShowBidDialog(entry))
        return;
    int amount = 0;
    int quantity = 0;
    std::string refusal;
    // The dialog should have refused these already; a bid of 0 must never go out.
    if (!CheckBidEntry(entry, amount, quantity, refusal)) {
        ShowMessageBox(refusal, MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    PlaceBid(url, amount, quantity, entry.password, entry.comment, placeDialog);
}

bool OnQuestion(std::string_view url, std::string_view title, QuestionDialog& dialog, ButtonBar& bar,
                Browser& browser, std::string& question) {
    question.clear();
    if (url.empty() || IsSecondaryItemUrl(url))
        return false;
    // Refused before the dialog, as a bid is: the question must not be typed in vain.
    if (NetworkOperation::UserBusy()) {
        const NetworkOperation refused; // shows the busy message
        return false;
    }
    if (!dialog.ShowQuestion(title, question) || question.empty()) {
        question.clear();
        return false;
    }
    return AskQuestion(url, question, bar, browser);
}

bool AskQuestion(std::string_view url, std::string_view question, ButtonBar& bar, Browser& browser) {
    const std::string questions = SendQuestion(url, question);
    if (questions.empty())
        return false;
    // The question reached the site; the Q&A page where it now stands is
    // shown as the current page when it can be read.
    const std::string path = ShowItemSummary(questions, SUMMARY_QANDA, bar);
    if (!path.empty()) {
        browser.ShowSavedPage(path, questions);
        bar.SetCurrentPage(questions, SUMMARY_QANDA);
    }
    return true;
}

} // namespace kelo
