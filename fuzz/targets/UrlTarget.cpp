// URL parsing and link resolution: the addresses a page or a shortcut gives,
// split, resolved against the page they were found on and rebuilt.
// Input: the first line is the base (a page's object or URL), the rest the link.

#include "FuzzEnvironment.h"
#include "FuzzTarget.h"
#include "collections/Favorites.h"
#include "item/ItemPageUrls.h"
#include "listing/PageLink.h"
#include "net/JString.h"
#include "net/SiteRequests.h"

#include <cstdlib>

namespace kelo::fuzz {
namespace {

void Run(std::string_view input) {
    SetUpEnvironment();
    const std::size_t lineEnd = input.find('\n');
    const std::string_view base = input.substr(0, lineEnd);
    const std::string_view link = lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);

    for (std::string_view url : {input, base, link}) {
        std::string server = "s", object = "o";
        if (ParseUrl(url, server, object) && (server.empty() || object.empty() || object[0] != '/'))
            std::abort(); // a parsed address always has a host and an object
        WatchListRequest(url, server, object);
        ItemIdFromUrl(url);
    }
    const std::string decoded = DecodeLinkAmpersands(link);
    if (decoded.size() > link.size())
        std::abort();
    ResolveRelativeObject(decoded, base);
    ResolveRelativeObject(link, link);
    ItemPageUrls urls;
    BuildItemPageUrls(base, link, urls);
    BuildItemPageUrls(link, link, urls);
    ItemPageUrl(base, link);
    BidHistoryUrl(base, link);
    QuestionsUrl(base, link);
    KeywordSearchUrl(EncodeKeyword(link));
    Favorites::SafeFavoriteName(base, link);
}

std::vector<std::string> Markers() {
    return {"http://", "https://", "://", "/", "//", "../", "./", "?", "#", "&amp;", "&", "=", ":", ":80", ":99999999999",
            "page3.vanto.test", "page.vanto.test", "www.sorel.test", "/jp/auction/", "aID=", "ItemID=", "\n"};
}

} // namespace

KELO_FUZZ_TARGET({"url", false, Markers, Run});

} // namespace kelo::fuzz
