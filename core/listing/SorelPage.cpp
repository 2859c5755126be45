#include "listing/SorelPage.h"

#include "listing/PageLink.h"
#include "listing/RowCut.h"
#include "net/HtmlEntities.h"
#include "net/JString.h"
#include "net/SiteRequests.h"
#include "net/TimeLeft.h"

namespace kelo {
namespace {

constexpr std::string_view CELL_START = "<font size=\"2\">";
constexpr std::string_view CELL_END = "</font></td>";
constexpr std::string_view PRICE_UNDISCLOSED = "非公開";
constexpr std::string_view NO_BID_COUNT = "-";

// The price cell ends in the two-byte yen sign, which the list does not show.
std::string PriceText(const std::string& cell) {
    if (cell == PRICE_UNDISCLOSED)
        return cell;
    return cell.size() < 2 ? std::string() : cell.substr(0, cell.size() - 2);
}

// A count cell that long holds a word, not a number of bids.
std::string BidsText(const std::string& cell) { return cell.size() >= 4 ? std::string(NO_BID_COUNT) : cell; }

} // namespace

bool SorelPage::Locate(std::string_view page, std::string_view path) {
    page_ = page;
    path_ = path;
    from_ = -1;
    const long category = FindMarker(page, "このカテゴリに出品", 0);
    const long counts = FindMarker(page, "<td width=\"50%\"><font size=\"2\">", category);
    const long countsEnd = FindMarker(page, "）</font></td>", counts);
    if (counts < 0 || countsEnd < 0)
        return false;
    from_ = FindMarker(page, "<b>入札数</b>", countsEnd);
    return true;
}

// Each row is cut out of the page first (from "\n\n\n\n<tr " to "</tr>\n") and
// its fields are read inside it, each searched from the previous field's
// start, so a missing end marker costs no more than its own row. The next row
// is searched from the row's end; a row without its bid count ends the list.
bool SorelPage::NextRow(ListingRow& row) {
    from_ = CutBetween(page_, "\n\n\n\n<tr ", "</tr>\n", rowText_, from_);
    if (from_ < 0)
        return false;
    const Extracted link = ExtractBetween(rowText_, "<font size=\"2\"><a href=\"", "\"", 0);
    const Extracted title = ExtractBetween(rowText_, ">", "</a>", link.offset);
    const Extracted price = ExtractBetween(rowText_, CELL_START, CELL_END, title.offset);
    const Extracted endTime = ExtractBetween(rowText_, CELL_START, CELL_END, price.offset);
    const Extracted bids = ExtractBetween(rowText_, CELL_START, CELL_END, endTime.offset);

    row = ListingRow{};
    row.flags = ROW_ICON_SECONDARY;
    row.title = DecodeHtmlEntities(title.value);
    row.price = PriceText(price.value);
    row.bids = BidsText(bids.value);
    // No end time is no time left, rather than a span from a date that never was.
    row.timeLeft = endTime.value.empty() ? std::string() : FormatTimeLeft(endTime.value);
    row.url = ItemUrl(link.value);
    if (bids.offset < 0)
        from_ = -1;
    return true;
}

// Row URLs are always absolute, whatever form the page gave the link in.
std::string SorelPage::ItemUrl(std::string_view link) const {
    if (link.find("://") != std::string_view::npos)
        return std::string(link);
    if (link.empty())
        return std::string("http://") + SECONDARY_HOST;
    return std::string("http://") + SECONDARY_HOST + ResolveRelativeObject(link, path_);
}

} // namespace kelo
