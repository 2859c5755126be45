/*
 * Routes requests for the auction site's hosts to handlers that read or change the shared
 * catalogue while holding the house mutex, and render the results through VantoPages. Handle
 * resolves the signed-in member from the cookie first, then chooses a handler by host and path,
 * returning an empty optional for any host outside these families. A bid takes two requests:
 * BidPreview issues a token tied to the item and cookie, then PlaceBid checks the password and
 * spends that token before applying the bid. The watch list and the bid-on list hold catalogue
 * item indices, and duplicates are kept out with Contains.
 */
#include "VantoSite.h"

#include "BidRules.h"
#include "Formats.h"
#include "QuestionDesk.h"
#include "TextCodec.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace sitesim {

namespace {

// The digit after "page" or "edit" in a numbered host: 0 for the plain
// host, 1-9 for the numbered ones, -1 when the host is not of that family.
int HostNumber(const std::string& host, const std::string& prefix)
{
    const std::string suffix = ".vanto.test";
    // The size check comes first so the suffix offset cannot underflow. Examples:
    // "page.vanto.test" with prefix "page" leaves an empty middle and gives 0, "page3.vanto.test"
    // gives 3, and "page10.vanto.test" or "page0.vanto.test" give -1.
    if (host.size() < prefix.size() + suffix.size() || host.compare(0, prefix.size(), prefix) != 0
        || host.compare(host.size() - suffix.size(), suffix.size(), suffix) != 0)
        return -1;
    std::string middle = host.substr(prefix.size(), host.size() - prefix.size() - suffix.size());
    if (middle.empty())
        return 0;
    if (middle.size() == 1 && middle[0] >= '1' && middle[0] <= '9')
        return middle[0] - '0';
    return -1;
}

// Walks parent links from the given category up to the first negative parent, inserting at the
// front so the trail runs root first. Every parent index must be valid and the links must not form
// a cycle.
std::vector<const Category*> TrailOf(const std::vector<Category>& tree, int index)
{
    std::vector<const Category*> trail;
    for (int at = index; at >= 0; at = tree[static_cast<size_t>(at)].parent)
        trail.insert(trail.begin(), &tree[static_cast<size_t>(at)]);
    return trail;
}

bool Contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

// Rendered with an empty member, so the page shows no one as signed in.
Page VantoSite::NotFound()
{
    Page page = VantoPages::Error("お探しのページは見つかりませんでした。", {});
    page.status = 404;
    return page;
}

// Only undoes form encoding, so the bytes stay in whatever charset the form used. Callers that
// need UTF-8 text pass the result through EucJpToUtf8.
std::string VantoSite::Decoded(const SiteRequest& request, const std::string& name)
{
    return TextCodec::FormDecode(request.Raw(name));
}

// Commas are dropped, so "1,500" reads as 1500. Empty input, more than ten digits or any other
// character is refused before amount is touched. "0" writes 0 into amount and still returns false.
bool VantoSite::ParseAmount(const std::string& text, long& amount)
{
    std::string digits;
    for (char c : text)
        if (c != ',')
            digits += c;
    if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    amount = std::atol(digits.c_str());
    return amount > 0;
}

std::optional<Page> VantoSite::Handle(const SiteRequest& request, std::time_t now)
{
    const std::string member = sessions_.MemberOf(request.cookie);
    const std::string& host = request.host;
    // The rating path is tested before the general user-host rule, which would otherwise answer it
    // with 404.
    if (host == "search.vanto.test")
        return request.path == "/search/auc" ? Search(request, member, now) : NotFound();
    if (host == "list.vanto.test" || host == "www.vanto.test") {
        if (request.path == "/") {
            std::lock_guard lock(house_.Mutex());
            return VantoPages::CategoryIndex(house_.Current().VantoCategories(), member);
        }
        return CategoryList(request, member, now);
    }
    if (host == "user.vanto.test" && request.path == "/jp/show/rating")
        return SellerRating(request, member, now);
    if (host == "user.vanto.test")
        return request.path == "/jp/show/mystatus" ? MyStatusList(request, member, now) : NotFound();
    if (host == "login.vanto.test")
        return Login(request, member);
    // Matches page.vanto.test and page1 through page9; number is the host index that an item's
    // host field must equal.
    if (int number = HostNumber(host, "page"); number >= 0)
        return ItemHost(request, number, member, now);
    if (int number = HostNumber(host, "edit"); number >= 0)
        return request.path == "/jp/config/remember" ? Remember(request, number, member) : NotFound();
    return std::nullopt;
}

// Example with 120 matches and b=51: pageCount is 3 and pageNumber is (50)/50+1 = 2. first is 51,
// the rows are matches 50 to 99, previousUrl ends in 1 and nextUrl ends in 101. A b of 0 or less
// counts as 1, and a b past the end is clamped to the last page. With no matches there is one
// empty page and no links. Rows point into the catalogue's item vector.
ListingSlice VantoSite::Slice(const Catalogue& catalogue, const std::vector<int>& found, int firstWanted,
                              const std::string& linkBase)
{
    const int size = VantoPages::PAGE_SIZE;
    ListingSlice slice;
    slice.total = static_cast<int>(found.size());
    slice.pageCount = std::max(1, (slice.total + size - 1) / size);
    slice.pageNumber = std::clamp((std::max(1, firstWanted) - 1) / size + 1, 1, slice.pageCount);
    slice.first = (slice.pageNumber - 1) * size + 1;
    for (int i = slice.first - 1; i < std::min(slice.total, slice.first - 1 + size); ++i)
        slice.rows.push_back(&catalogue.Items()[static_cast<size_t>(found[static_cast<size_t>(i)])]);
    if (slice.pageNumber > 1)
        slice.previousUrl = linkBase + std::to_string(slice.first - size);
    if (slice.pageNumber < slice.pageCount)
        slice.nextUrl = linkBase + std::to_string(slice.first + size);
    return slice;
}

Page VantoSite::Search(const SiteRequest& request, const std::string& member, std::time_t now)
{
    // The query comes as a form of these EUC-JP pages sends it.
    const std::string euc = Decoded(request, "p");
    std::string keyword;
    bool readable = TextCodec::EucJpToUtf8(euc, keyword);
    // A non-numeric b parses as 0, which Slice treats as the first page.
    int first = request.Has("b") ? std::atoi(request.Raw("b").c_str()) : 1;
    std::lock_guard lock(house_.Mutex());
    const Catalogue& catalogue = house_.Current();
    std::vector<int> found;
    // A keyword that is not valid EUC-JP finds nothing and is shown as empty. The page links still
    // carry the raw bytes, re-encoded, so the query is unchanged from page to page.
    if (readable)
        found = catalogue.Search(keyword, now);
    ListingSlice slice = Slice(catalogue, found, first,
                               "http://search.vanto.test/search/auc?p=" + TextCodec::FormEncode(euc) + "&b=");
    return VantoPages::SearchResults(readable ? keyword : std::string(), slice, member, now);
}

Page VantoSite::CategoryList(const SiteRequest& request, const std::string& member, std::time_t now)
{
    const std::string prefix = "/jp/list/";
    const std::string suffix = "-category.html";
    const std::string& path = request.path;
    // Using <= makes sure at least one character sits between prefix and suffix. For example
    // "/jp/list/2084-category.html" yields "2084".
    if (path.size() <= prefix.size() + suffix.size() || path.compare(0, prefix.size(), prefix) != 0
        || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
        return NotFound();
    std::string number = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    if (number.find_first_not_of("0123456789") != std::string::npos)
        return NotFound();
    std::lock_guard lock(house_.Mutex());
    const Catalogue& catalogue = house_.Current();
    int index = catalogue.FindVantoCategory(std::atol(number.c_str()));
    if (index < 0)
        return NotFound();
    const auto& tree = catalogue.VantoCategories();
    std::vector<const Category*> children;
    for (int child : tree[static_cast<size_t>(index)].children)
        children.push_back(&tree[static_cast<size_t>(child)]);
    int first = request.Has("b") ? std::atoi(request.Raw("b").c_str()) : 1;
    // The link base is the request path itself, so page links stay on the same host and category.
    ListingSlice slice = Slice(catalogue, catalogue.InCategory(index, now), first, path + "?b=");
    return VantoPages::CategoryListing(TrailOf(tree, index), children, slice, member, now);
}

Page VantoSite::MyStatusList(const SiteRequest& request, const std::string& member, std::time_t now)
{
    if (member.empty())
        return VantoPages::SignIn(false, member);
    const std::string select = request.Raw("select");
    MyList list = MyList::WatchRunning;
    // The select value wins over the watch flags. Without select, watchclosed=1 or s1=end chooses
    // ended watched items, and anything else gives running watched items.
    if (select == "bidding")
        list = MyList::Bidding;
    else if (select == "won")
        list = MyList::Won;
    else if (request.Raw("watchclosed") == "1" || request.Raw("s1") == "end")
        list = MyList::WatchEnded;

    std::lock_guard lock(house_.Mutex());
    const Catalogue& catalogue = house_.Current();
    std::vector<const AuctionItem*> rows;
    const std::vector<int>& source = (list == MyList::WatchRunning || list == MyList::WatchEnded) ? catalogue.WatchList()
                                                                                                   : catalogue.BidOn();
    for (int index : source) {
        const AuctionItem& item = catalogue.Items()[static_cast<size_t>(index)];
        // Whether an item has ended is judged at the request's arrival millisecond, not at the
        // whole second now.
        bool ended = item.EndedAt(request.arrivalMs);
        bool wanted = false;
        switch (list) {
        case MyList::WatchRunning: wanted = !ended; break;
        case MyList::WatchEnded: wanted = ended; break;
        case MyList::Bidding: wanted = !ended; break;
        // Leading at the end wins only when the seller's reserve was reached.
        case MyList::Won: wanted = ended && item.highBidder == member && item.ReserveMet(); break;
        }
        if (wanted)
            rows.push_back(&item);
    }
    return VantoPages::MyStatus(list, rows, member, now);
}

Page VantoSite::ItemHost(const SiteRequest& request, int host, const std::string& member, std::time_t now)
{
    // On /jp/auction/ paths the id is the rest of the path without one trailing slash. The three
    // aID pages read that parameter, and every other path reads ItemID.
    std::string id;
    const std::string auctionPrefix = "/jp/auction/";
    const std::string& path = request.path;
    if (path.compare(0, auctionPrefix.size(), auctionPrefix) == 0) {
        id = path.substr(auctionPrefix.size());
        if (!id.empty() && id.back() == '/')
            id.pop_back();
    } else {
        const bool byAid = path == "/jp/show/bid_hist" || path == "/jp/show/qanda" || path == "/jp/config/question";
        id = Decoded(request, byAid ? "aID" : "ItemID");
    }

    // The lock is held to the end of this function, which is what BidPreview, PlaceBid and
    // AskQuestion rely on.
    std::unique_lock lock(house_.Mutex());
    Catalogue& catalogue = house_.Current();
    int index = catalogue.FindItem(id);
    // An auction lives on one page host; the others do not know it.
    if (index < 0 || catalogue.Items()[static_cast<size_t>(index)].host != host)
        return NotFound();
    const AuctionItem& item = catalogue.Items()[static_cast<size_t>(index)];
    if (path.compare(0, auctionPrefix.size(), auctionPrefix) == 0) {
        Page page = VantoPages::Item(item, TrailOf(catalogue.VantoCategories(), item.category), member,
                                     request.arrivalMs);
        // The exact end, for tests: the page itself shows only its minute.
        page.headers.emplace_back("X-Auction-End-Ms", std::to_string(item.EndMs()));
        return page;
    }
    if (path == "/jp/show/bid_hist")
        return VantoPages::BidHistory(item, member, now);
    if (path == "/jp/show/qanda") {
        // Answers that are due by the request's arrival are settled on the mutable item before the
        // Q&A page is rendered.
        QuestionDesk::AnswerDue(catalogue.Items()[static_cast<size_t>(index)], request.arrivalMs);
        return VantoPages::Questions(item, member);
    }
    if (path == "/jp/config/question")
        return AskQuestion(request, index, member);
    if (path == "/jp/show/bid_preview")
        return BidPreview(request, index, member, request.arrivalMs);
    // The first bid posts to the bare path, and re-bid rounds post to /r followed by the round
    // number. The 21 is the length of that /r prefix.
    if (path == "/jp/config/placebid" || path.compare(0, 21, "/jp/config/placebid/r") == 0) {
        // Every bid that reaches an auction is logged, refused ones too.
        bool accepted = false;
        Page page = PlaceBid(request, index, member, request.arrivalMs, accepted);
        long amount = 0;
        // The amount is parsed again only for the log, and an unreadable amount is logged as 0. An
        // anonymous bidder is logged as "-".
        if (!ParseAmount(Decoded(request, "Bid"), amount))
            amount = 0;
        house_.LogBid({id, member.empty() ? "-" : member, amount, request.arrivalMs, accepted});
        return page;
    }
    return NotFound();
}

// The site's own error page for a bid amount it cannot take, or nothing
// with the amount read.
std::optional<Page> VantoSite::RefuseAmount(const SiteRequest& request, const AuctionItem& item,
                                            const std::string& member, long& amount)
{
    // On success amount holds the parsed value for the caller. The minimum comes from BidRules for
    // the item's current state.
    if (!ParseAmount(Decoded(request, "Bid"), amount))
        return VantoPages::Error("入札金額を正しく入力してください。", member);
    const long minimum = BidRules::MinimumBid(item);
    if (amount < minimum)
        return VantoPages::Error("入札金額が最低入札額（" + Formats::Yen(minimum) + " 円）に達していません。", member);
    return std::nullopt;
}

// Called with the house locked.
Page VantoSite::BidPreview(const SiteRequest& request, int itemIndex, const std::string& member, std::int64_t nowMs)
{
    if (member.empty())
        return VantoPages::SignIn(false, member);
    const AuctionItem& item = house_.Current().Items()[static_cast<size_t>(itemIndex)];
    if (item.EndedAt(nowMs))
        return VantoPages::Error("このオークションは終了しています。", member);
    std::string login;
    // The login field arrives in EUC-JP and must match the signed-in member once converted.
    if (!TextCodec::EucJpToUtf8(Decoded(request, "login"), login) || login != member)
        return VantoPages::Error("ログイン中のIDと入札者のIDが一致しません。", member);
    long amount = 0;
    if (std::optional<Page> refusal = RefuseAmount(request, item, member, amount))
        return *refusal;
    // Here a quantity below 1 or unparsable becomes 1 and has no upper bound. PlaceBid enforces
    // the item's limit.
    int quantity = request.Has("Partial") ? std::atoi(Decoded(request, "Partial").c_str()) : 1;
    return VantoPages::BidConfirm(item, amount, std::max(1, quantity), member,
                                  sessions_.IssueToken(item.id, request.cookie));
}

// Called with the house locked.
Page VantoSite::PlaceBid(const SiteRequest& request, int itemIndex, const std::string& member, std::int64_t nowMs,
                         bool& accepted)
{
    if (member.empty())
        return VantoPages::SignIn(false, member);
    Catalogue& catalogue = house_.Current();
    AuctionItem& item = catalogue.Items()[static_cast<size_t>(itemIndex)];
    if (!sessions_.CheckPassword(Decoded(request, "passwd")))
        return VantoPages::Error("パスワードが正しくありません。", member);
    // The token is spent before the remaining checks, so a bid refused after this point still uses
    // up its token. A new token then comes only from another preview or a re-bid page.
    if (!sessions_.SpendToken(item.id, request.cookie, Decoded(request, "a")))
        return VantoPages::Error("この入札は無効です。有効期限が切れたか、すでに処理されています。"
                                 "商品ページからもう一度入札してください。",
                                 member);
    if (item.EndedAt(nowMs))
        return VantoPages::Error("このオークションは終了しています。", member);
    long amount = 0;
    if (std::optional<Page> refusal = RefuseAmount(request, item, member, amount))
        return *refusal;
    int quantity = request.Has("Partial") ? std::atoi(Decoded(request, "Partial").c_str()) : 1;
    // Example: with item.quantity 3, a Partial of 0 or 4 is refused, and a missing Partial counts
    // as 1.
    if (quantity < 1 || quantity > item.quantity)
        return VantoPages::Error("数量は1から" + std::to_string(item.quantity) + "までで指定してください。", member);

    // BidRules works in whole seconds, so the arrival millisecond is truncated.
    BidRules::Outcome outcome = BidRules::Apply(item, member, amount, static_cast<std::time_t>(nowMs / 1000));
    if (outcome == BidRules::Outcome::Refused)
        return VantoPages::Error("現在のあなたの最高入札額より高い金額を入力してください。", member);
    accepted = true;
    // Any bid that BidRules does not refuse puts the item on the bid-on list once, whether or not
    // it leads.
    if (!Contains(catalogue.BidOn(), itemIndex))
        catalogue.BidOn().push_back(itemIndex);
    if (outcome == BidRules::Outcome::Leading)
        return VantoPages::Highest(item, amount, member);

    // Each re-bid round gets its own address and its own token.
    int round = 2;
    const std::string roundPrefix = "/jp/config/placebid/r";
    if (request.path.compare(0, roundPrefix.size(), roundPrefix) == 0)
        round = std::atoi(request.path.substr(roundPrefix.size()).c_str()) + 1;
    std::string action = "http://" + VantoPages::ItemHost(item) + roundPrefix + std::to_string(round);
    return VantoPages::Rebid(item, amount, BidRules::MinimumBid(item), quantity, action,
                             sessions_.IssueToken(item.id, request.cookie),
                             member);
}

// Called with the house locked.
Page VantoSite::AskQuestion(const SiteRequest& request, int itemIndex, const std::string& member)
{
    if (member.empty())
        return VantoPages::SignIn(false, member);
    AuctionItem& item = house_.Current().Items()[static_cast<size_t>(itemIndex)];
    std::string text;
    // The comment arrives in EUC-JP. Ask returns an empty string when it takes the question, and
    // otherwise the text of its refusal.
    if (!TextCodec::EucJpToUtf8(Decoded(request, "comment"), text))
        return VantoPages::Error("質問の文字を読み取れませんでした。", member);
    const std::string refusal = QuestionDesk::Ask(item, member, text, request.arrivalMs);
    if (!refusal.empty())
        return VantoPages::Error(refusal, member);
    return VantoPages::QuestionAccepted(item, member);
}

Page VantoSite::Remember(const SiteRequest& request, int host, const std::string& member)
{
    if (member.empty())
        return VantoPages::SignIn(false, member);
    // Unlike the item-host handlers, this one takes the house lock itself.
    std::lock_guard lock(house_.Mutex());
    Catalogue& catalogue = house_.Current();
    int index = catalogue.FindItem(Decoded(request, "aID"));
    if (index < 0)
        return VantoPages::Error("指定されたオークションは見つかりませんでした。", member);
    const AuctionItem& item = catalogue.Items()[static_cast<size_t>(index)];
    // Each edit host serves the auctions of the page host with the same number.
    if (item.host != host)
        return VantoPages::Error("このオークションはこのサーバーでは扱っていません。", member);
    // Remembering an item twice leaves a single entry.
    if (!Contains(catalogue.WatchList(), index))
        catalogue.WatchList().push_back(index);
    return VantoPages::Remembered(item, member);
}

Page VantoSite::Login(const SiteRequest& request, const std::string& member)
{
    if (request.path == "/jp/signin")
        return VantoPages::SignIn(false, member);
    if (request.path == "/jp/signout") {
        sessions_.Close(request.cookie);
        Page page = VantoPages::SignIn(false, {});
        // Expiring the cookie at the epoch date clears it on every vanto.test host, matching the
        // domain used at sign-in.
        page.setCookies.push_back(std::string(Sessions::COOKIE_NAME) +
                                  "=; Domain=.vanto.test; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT");
        return page;
    }
    if (request.path != "/jp/signin/auth")
        return NotFound();
    // A failed check shows the form again with the failure flag set and no member.
    if (!sessions_.CheckAccount(Decoded(request, "login"), Decoded(request, "passwd")))
        return VantoPages::SignIn(true, {});
    Page page = VantoPages::SignedIn(sessions_.User());
    // The Domain attribute shares the session across all subdomains, so search, list, user and
    // item hosts all see the member.
    page.setCookies.push_back(std::string(Sessions::COOKIE_NAME) + "=" + sessions_.Open() + "; Domain=.vanto.test; Path=/");
    return page;
}

// A seller of any auction of the catalogue; other names are unknown.
Page VantoSite::SellerRating(const SiteRequest& request, const std::string& member, std::time_t now)
{
    const std::string seller = Decoded(request, "userID");
    std::lock_guard lock(house_.Mutex());
    const Catalogue& catalogue = house_.Current();
    bool known = false;
    std::vector<const AuctionItem*> running;
    for (const AuctionItem& item : catalogue.Items()) {
        if (item.seller != seller)
            continue;
        known = true;
        // Running is judged at the whole second now. Sellers whose auctions have all ended are
        // still known and get a page with no rows.
        if (!item.HasEnded(now))
            running.push_back(&item);
    }
    if (!known)
        return NotFound();
    // Sorted so the auction ending soonest comes first.
    std::sort(running.begin(), running.end(),
              [](const AuctionItem* a, const AuctionItem* b) { return a->EndMs() < b->EndMs(); });
    return VantoPages::Seller(seller, running, member, now);
}

} // namespace sitesim
