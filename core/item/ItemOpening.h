#pragma once
// Opening an item, or another page of the current item, in the browser pane.
// The button bar's current item follows what is shown: it moves only once the
// page was read, saved and handed to the pane. After a failure or a refusal
// the pane, the title and the summary fields go on showing the previous item
// together, so that the bid button never aims at an item the user does not
// see.

#include "item/ItemSummary.h"

#include <string_view>

namespace kelo {

class Browser;
class ButtonBar;

// True for an item page of the secondary site, which has no summary of ours:
// the pane shows the site's own page.
bool IsSecondaryItemUrl(std::string_view url);

// The item page of url; on success url and title become the current item.
// A secondary-site item is shown as its own page and becomes current with
// empty summary fields. False after a reported failure or refusal.
bool OpenItemPage(std::string_view url, std::string_view title, ButtonBar& bar, Browser& browser);
// The page buttons: the chosen page of the current item, which then becomes
// the current page. False, with nothing changed, when the item is not on the
// primary site, none is shown, or the page could not be read.
bool OpenCurrentItemPage(SummaryMode mode, ButtonBar& bar, Browser& browser);
// The reload button: the current page again, read in the mode it was shown in.
bool ReloadCurrentPage(ButtonBar& bar, Browser& browser);

} // namespace kelo
