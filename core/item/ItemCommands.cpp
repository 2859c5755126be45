#include "item/ItemCommands.h"

#include "base/MessageBox.h"
#include "base/NetworkOperation.h"
#include "item/BidDialog.h"
#include "item/BidEntryCheck.h"
#include "item/BidExchange.h"
#include "item/ItemOpening.h"
#include "item/QuestionDialog.h"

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

void OnQuestion(std::string_view url, std::string_view title, QuestionDialog& dialog) {
    if (url.empty() || IsSecondaryItemUrl(url))
        return;
    std::string question;
    dialog.ShowQuestion(title, question);
}

} // namespace kelo
