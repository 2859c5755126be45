#pragma once
// The commands that act on the current item: the bid and question buttons.
// The caller has found the item already (FindCurrentItem); the page buttons
// and the reload button are the item opening's.

#include <string>
#include <string_view>

namespace kelo {

class BidDialog;
class BidPlaceDialog;
class Browser;
class ButtonBar;
class QuestionDialog;

// The bid dialog for the item, then the bid exchange when the user bids.
// Nothing happens for an empty URL, nor for an item of the secondary site,
// which Kelo shows but does not bid on.
void OnBid(std::string_view url, std::string_view title, BidDialog& bidDialog, BidPlaceDialog& placeDialog);
// The question dialog for the item, then the question to the seller through
// the item's Q&A form. The question typed stays in question (empty when the
// user cancelled); false when it did not reach the site.
bool OnQuestion(std::string_view url, std::string_view title, QuestionDialog& dialog, ButtonBar& bar,
                Browser& browser, std::string& question);
// Sends the question and shows the item's Q&A page, where it now stands, as
// the current page; false after a failure.
bool AskQuestion(std::string_view url, std::string_view question, ButtonBar& bar, Browser& browser);

} // namespace kelo
