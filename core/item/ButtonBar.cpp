/*
 * Keeps the current item's texts and hands them to the virtual Show hooks, which do nothing here;
 * a windowed subclass paints them.
 */
#include "item/ButtonBar.h"

#include "net/SiteRequests.h"

namespace kelo {

// Making an item current resets the page to the item itself, read as an item page.
void ButtonBar::SetCurrentItem(std::string_view url, std::string_view title) {
    title_ = title;
    itemUrl_ = url;
    pageUrl_ = url;
    pageMode_ = SUMMARY_ITEM_PAGE;
    ShowTitle(title_);
}

void ButtonBar::SetCurrentPage(std::string_view url, SummaryMode mode) {
    pageUrl_ = url;
    pageMode_ = mode;
}

bool ButtonBar::CurrentItemIsPrimary() const {
    std::string server;
    std::string object;
    if (!ParseUrl(itemUrl_, server, object))
        return false;
    const std::string domain = std::string(".") + PRIMARY_DOMAIN;
    // The host must end with a dot and the primary domain and be longer than that suffix, so the
    // bare domain alone does not count.
    return server.size() > domain.size() && server.compare(server.size() - domain.size(), domain.size(), domain) == 0;
}

void ButtonBar::SetSummaryFields(const ItemSummaryFields& fields) {
    fields_ = fields;
    ShowSummaryFields(fields_);
}

// A bar without a window has nothing to paint.
void ButtonBar::ShowTitle(std::string_view) {}
void ButtonBar::ShowSummaryFields(const ItemSummaryFields&) {}

} // namespace kelo
