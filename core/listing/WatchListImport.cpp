/*
 * Loads the member's running watch list into an in-memory row list through ports that show no
 * progress and pump no messages, then saves each listed item as a favourite unless its normalised
 * address already belongs to one. ItemKey gives that normalised form, and FreeName picks a name no
 * favourite holds yet. The known and taken sets start from the existing favourites and grow with
 * every save, so an item listed twice is saved once and two titles never share a name.
 */
#include "listing/WatchListImport.h"

#include "collections/Favorites.h"
#include "listing/MemoryResultList.h"
#include "listing/MyAuctionLoader.h"
#include "base/MessageBox.h"
#include "listing/QuietPorts.h"
#include "net/SignInPage.h"
#include "net/SiteRequests.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace kelo {
namespace {

constexpr const char* MESSAGE_SIGN_IN_NEEDED =
    "ﾏｲｵｰｸｼｮﾝを見るにはﾛｸﾞｲﾝが必要です。ﾌﾞﾗｳｻﾞでVanto!にﾛｸﾞｲﾝしてから、もう一度操作して下さい。(011005)";

// The key is the host in lower case followed by the path without trailing slashes; for example,
// server "ABC.jp" and object "/item/" give "abc.jp/item". A lone "/" is kept, and an address
// ParseUrl rejects is compared as written.
std::string ItemKey(std::string_view url) {
    std::string server;
    std::string object;
    if (!ParseUrl(url, server, object))
        return std::string(url);
    std::transform(server.begin(), server.end(), server.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    while (object.size() > 1 && object.back() == '/')
        object.pop_back();
    return server + object;
}

// The title as a favourite's name, with a number added when another item's
// favourite has that name already: an import never replaces a favourite.
std::string FreeName(const std::string& title, const std::string& url, const std::set<std::string>& taken) {
    const std::string base = Favorites::SafeFavoriteName(title, url);
    std::string name = base;
    // Numbers start at 2, so a taken "Lamp" tries "Lamp (2)", then "Lamp (3)". Each try passes
    // through SafeFavoriteName again, and the loop runs until a name is free.
    for (int number = 2; taken.contains(name); ++number)
        name = Favorites::SafeFavoriteName(base + " (" + std::to_string(number) + ")", url);
    return name;
}

} // namespace

bool SameItemUrl(std::string_view a, std::string_view b) { return ItemKey(a) == ItemKey(b); }

int ImportWatchList(Favorites& favorites, std::vector<std::string>& added) {
    MemoryResultList rows;
    QuietProgress progress;
    NoMessages pump;
    // Any result other than 1 means the list was not read, and nothing is added.
    if (LoadMyAuctionList(ListingPorts{rows, progress, pump}, MY_AUCTION_WATCH_RUNNING) != 1) {
        // The list reader only notes the sign-in form; an import has no one to offer a sign-in.
        if (TakeSignInRequired())
            ShowMessageBox(MESSAGE_SIGN_IN_NEEDED, MessageIcon::Exclamation, MessageButtons::Ok);
        return 0;
    }
    std::set<std::string> known;
    std::set<std::string> taken;
    for (const std::string& name : favorites.ListFavorites()) {
        taken.insert(name);
        known.insert(ItemKey(favorites.ReadFavoriteUrl(name)));
    }
    for (const ListingRow& row : rows.Rows()) {
        // A false second from insert means the item is already a favourite or appeared earlier in
        // this list.
        if (row.url.empty() || !known.insert(ItemKey(row.url)).second)
            continue;
        const std::string used = favorites.SaveFavorite(row.url, FreeName(row.title, row.url, taken));
        // An empty name means the save failed; the row is skipped and not reported in added.
        if (used.empty())
            continue;
        // Records the name actually saved, which can differ from the one asked for.
        taken.insert(used);
        added.push_back(used);
    }
    return 1;
}

} // namespace kelo
