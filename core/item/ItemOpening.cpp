#include "item/ItemOpening.h"

#include "item/Browser.h"
#include "item/ButtonBar.h"
#include "item/ItemPageUrls.h"
#include "net/SiteRequests.h"

#include <string>

namespace kelo {
namespace {

// The summary, then the pane: the saved part is shown under the address it
// was cut from, so that its pictures and links resolve against the site.
bool ShowPage(std::string_view url, SummaryMode mode, ButtonBar& bar, Browser& browser) {
    const std::string path = ShowItemSummary(url, mode, bar);
    if (path.empty())
        return false;
    browser.ShowSavedPage(path, url);
    return true;
}

} // namespace

bool IsSecondaryItemUrl(std::string_view url) {
    std::string server;
    std::string object;
    return ParseUrl(url, server, object) && server == SECONDARY_HOST;
}

bool OpenItemPage(std::string_view url, std::string_view title, ButtonBar& bar, Browser& browser) {
    if (IsSecondaryItemUrl(url)) {
        browser.ShowInBrowser(url);
        bar.SetCurrentItem(url, title);
        bar.SetSummaryFields({});
        return true;
    }
    if (!ShowPage(url, SUMMARY_ITEM_PAGE, bar, browser))
        return false;
    bar.SetCurrentItem(url, title);
    return true;
}

bool OpenCurrentItemPage(SummaryMode mode, ButtonBar& bar, Browser& browser) {
    ItemPageUrls urls;
    if (!BuildItemPageUrls(bar.CurrentPageUrl(), bar.CurrentItemUrl(), urls))
        return false;
    const std::string& url = mode == SUMMARY_BID_HISTORY ? urls.bidHistory
                             : mode == SUMMARY_QANDA     ? urls.questions
                                                         : urls.itemPage;
    if (!ShowPage(url, mode, bar, browser))
        return false;
    bar.SetCurrentPage(url, mode);
    return true;
}

bool ReloadCurrentPage(ButtonBar& bar, Browser& browser) {
    // The page's own markers: a bid history read as an item page is no page at all.
    if (!bar.CurrentItemIsPrimary())
        return false;
    const std::string url = bar.CurrentPageUrl();
    return ShowPage(url, bar.CurrentPageMode(), bar, browser);
}

} // namespace kelo
