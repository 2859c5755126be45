/*
 * Fetches an item's page and takes the seller's page address from its summary. SellerPageUrl
 * returns empty without a message while another network operation holds the claim. A failed fetch
 * is reported unless the user cancelled it, and a page without the seller link is reported as
 * well.
 */
#include "item/SellerPage.h"

#include "base/MessageBox.h"
#include "base/NetworkOperation.h"
#include "net/FetchWait.h"
#include "net/JString.h"
#include "net/PageFetch.h"
#include "net/SiteRequests.h"

namespace kelo {
namespace {

constexpr const char* MESSAGE_FETCH_FAILED = "htmlﾌｧｲﾙの取得に失敗しました(0E0002)";
constexpr const char* MESSAGE_NO_SELLER = "出品者情報の取得に失敗しました(0E0004)";
// The item page's summary names the seller with a link to the seller's page.
constexpr std::string_view SELLER_LINK = "出品者：</TD><TD><a href=\"";

void Report(const char* message) { ShowMessageBox(message, MessageIcon::Exclamation, MessageButtons::Ok); }

} // namespace

std::string SellerPageUrl(std::string_view itemUrl) {
    NetworkOperation operation;
    if (!operation.Started())
        return {};
    std::string server;
    std::string object;
    std::string page;
    if (!ParseUrl(itemUrl, server, object) || !FetchPage(server, object, page)) {
        if (!FetchWasCancelled())
            Report(MESSAGE_FETCH_FAILED);
        return {};
    }
    // The marker is searched for in the converted text, so the conversion has to come first.
    ConvertEucToSjis(page);
    // Takes the text after the marker up to the next quote, which is the link's href value.
    const std::string link = ValueBetween(page, SELLER_LINK, "\"");
    if (link.empty())
        Report(MESSAGE_NO_SELLER);
    return link;
}

} // namespace kelo
