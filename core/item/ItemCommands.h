#pragma once
// The commands that act on the current item: the bid and question buttons.
// The caller has found the item already (FindCurrentItem); the page buttons
// and the reload button are the item opening's.

#include <string_view>

namespace kelo {

class BidDialog;
class BidPlaceDialog;
class QuestionDialog;

// The bid dialog for the item, then the bid exchange when the user bids.
// Nothing happens for an empty URL, nor for an item of the secondary site,
// which Kelo shows but does not bid on.
void OnBid(std::string_view url, std::string_view title, BidDialog& bidDialog, BidPlaceDialog& placeDialog);
// The question dialog for a primary-site item; what is typed is not sent anywhere.
void OnQuestion(std::string_view url, std::string_view title, QuestionDialog& dialog);

} // namespace kelo
