// Sign-in, the bid exchange and the watch-list add, driven the way the
// client drives them: forms cut out of the pages and sent back as GET.

#include "SiteTestSupport.h"

#include "BidRules.h"
#include "Formats.h"
#include "VantoPages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <sstream>
#include <thread>

namespace sitesim::test {
namespace {

// Besides its non-ASCII part, the password holds &, =, %, +, space and #, so it only reaches the
// site intact when it goes through Utf8ToEucJp and then FormEncode, as Confirm and Bid send it.
const std::string PASSWORD = "p&s=w%d+ #日本";
// Found only on a re-bid page, which the tests take as the answer to a bid that did not lead and
// that carries a fresh form.
const std::string REBID = "<big><font ><b>Vanto!オークション - 再入札</b></font></big>";
// Found only in the answer to a bid that now leads; tests check that refusals and re-bid pages
// lack it.
const std::string HIGHEST = "<b>あなたの入札額が現在の最高値です。<br>";

// Every fixture builds its site from these options: 600 generated auctions and the member password
// that SignIn and every bid must send.
SiteOptions Options()
{
    SiteOptions options;
    options.items = 600;
    options.password = PASSWORD;
    return options;
}

// Returns the text from the first start marker up to, but not including, the first end marker
// after it, or an empty string when either is missing. For example, "a<form x>b</form>c" with
// "<form" and "</form>" gives "<form x>b". A missing start leaves begin at npos, which stop
// copies, so both cases fall into the empty result.
std::string FormText(const std::string& page, const std::string& start, const std::string& end)
{
    size_t begin = page.find(start);
    size_t stop = begin == std::string::npos ? begin : page.find(end, begin);
    return stop == std::string::npos ? std::string() : page.substr(begin, stop - begin);
}

class SitesimBidding : public ::testing::Test {
protected:
    // sites_ is built before cookie_ because of the declaration order, so the sign-in in the body
    // already has a running site; cookie_ is the session most requests below carry.
    SitesimBidding() : sites_(Options()) { cookie_ = sites_.SignIn("demo", PASSWORD); }

    // Each fetch counts as a failure unless it answers 200 and its EUC-JP body converts; the
    // converted text is returned even then, so the test goes on to its own checks.
    std::string Fetch(const std::string& url, const std::string& cookie)
    {
        Answer answer = sites_.GetThroughProxy(url, cookie);
        std::string text;
        EXPECT_EQ(answer.status, 200) << url;
        EXPECT_TRUE(EucJpToUtf8(answer.body, text)) << url;
        return text;
    }

    // The item page's form sent back with an amount: the confirmation page.
    std::string Confirm(const AuctionItem& item, long amount, const std::string& cookie)
    {
        // The item page is fetched with the given cookie, so a session that is missing or that the
        // site ended gets whatever page the site serves without one.
        std::string page = Fetch(VantoPages::ItemUrl(item), cookie);
        std::string form = FormText(page, "<form action=", "</form>");
        size_t f = 0;
        // All Cuts share the cursor f, so each field is searched after the one before and must
        // appear in this order in the form; the check after them treats f left at npos as a form
        // that ran short.
        std::string action = Cut(form, "\"", "\"", f);
        std::string id = Cut(form, "NAME=ItemID VALUE=", ">", f);
        std::string styles = Cut(form, "itemStyles VALUE=\"", "\"", f);
        std::string negative = Cut(form, "sellerNegative VALUE=", ">", f);
        std::string login = Cut(form, "login value=", ">", f);
        std::string cc = Cut(form, "cc VALUE=", ">", f);
        std::string quantity = Cut(form, "Quantity value=", ">", f);
        std::string bidType = Cut(form, "bidType\" value=\"", "\"", f);
        EXPECT_NE(f, std::string::npos) << "item page form incomplete";
        // The query is appended straight after the action with no '?' added, unlike Bid; the
        // amount is the one the confirmation page then shows back.
        return Fetch(action + "ItemID=" + id + "&itemStyles=" + styles + "&sellerNegative=" + negative +
                         "&login=" + login + "&cc=" + cc + "&Quantity=" + quantity + "&bidType=" + bidType +
                         "&Bid=" + std::to_string(amount) + "&passwd=" + FormEncode(Utf8ToEucJp(PASSWORD)),
                     cookie);
    }

    // The confirmation page's form; a is its token, which the tests show is new for each page and
    // refused once used or when taken from another session.
    struct BidForm {
        std::string action, id, styles, login, cc, quantity, bidType, a;
    };
    // The confirmation form lists itemStyles before ItemID and quotes login and a, unlike the item
    // page, so the markers and their order differ from Confirm's.
    static BidForm ReadConfirmation(const std::string& page)
    {
        std::string form = FormText(page, "<form action=", "</form>");
        BidForm out;
        size_t f = 0;
        out.action = Cut(form, "\"", "\"", f);
        out.styles = Cut(form, "itemStyles value=\"", "\"", f);
        out.id = Cut(form, "NAME=ItemID VALUE=", ">", f);
        out.login = Cut(form, "login value=\"", "\">", f);
        out.cc = Cut(form, "cc VALUE=", ">", f);
        out.quantity = Cut(form, "Quantity value=", ">", f);
        out.bidType = Cut(form, "bidType value=", ">", f);
        out.a = Cut(form, "NAME=a value=\"", "\">", f);
        return out;
    }
    // Always sends cookie_, whatever session produced the form, so a token from another session is
    // tried under this one; Partial and comment are fixed.
    std::string Bid(const BidForm& form, long amount, const std::string& password)
    {
        return Fetch(form.action + "?ItemID=" + form.id + "&itemStyles=" + form.styles + "&login=" + form.login +
                         "&cc=" + form.cc + "&Quantity=" + form.quantity + "&bidType=" + form.bidType +
                         "&Bid=" + std::to_string(amount) + "&passwd=" + FormEncode(Utf8ToEucJp(password)) +
                         "&a=" + form.a + "&Partial=1&comment=",
                     cookie_);
    }

    // Reads under the house mutex and returns a copy, so later changes to the auction are not seen
    // in it. It needs more than an hour left, one unit, the member not leading, and a rival
    // exactly when withRival is set: for withRival true, rival.empty() is false and false != true
    // passes.
    AuctionItem FindItem(bool withRival)
    {
        std::lock_guard lock(sites_.Server().House().Mutex());
        for (const AuctionItem& item : sites_.Server().House().Current().Items())
            if (item.endTime > std::time(nullptr) + 3600 && item.rival.empty() != withRival && item.quantity == 1
                && item.highBidder != "demo")
                return item;
        throw std::runtime_error("no such item");
    }
    // Running single auctions without a hidden bidder, the member not leading.
    std::vector<AuctionItem> PlainItems(size_t count)
    {
        std::vector<AuctionItem> found;
        std::lock_guard lock(sites_.Server().House().Mutex());
        for (const AuctionItem& item : sites_.Server().House().Current().Items())
            if (found.size() < count && item.endTime > std::time(nullptr) + 3600 && item.rival.empty()
                && item.quantity == 1 && item.highBidder != "demo" && item.reservePrice == 0)
                found.push_back(item);
        if (found.size() < count)
            throw std::runtime_error("not enough items");
        return found;
    }
    // A copy of the auction's current state, taken under the mutex, so price, leader and end seen
    // here include every bid and control before the call.
    AuctionItem Now(const std::string& id)
    {
        std::lock_guard lock(sites_.Server().House().Mutex());
        Catalogue& catalogue = sites_.Server().House().Current();
        return catalogue.Items()[static_cast<size_t>(catalogue.FindItem(id))];
    }
    // From the item page through the confirmation to the bid's answer.
    std::string BidFromItemPage(const std::string& id, long amount)
    {
        return Bid(ReadConfirmation(Confirm(Now(id), amount, cookie_)), amount, PASSWORD);
    }
    // The amount a re-bid page asks for, and its form for the next round.
    static long Needed(const std::string& answer, BidForm& form)
    {
        std::string rebid = FormText(answer, "<FORM action=", "</form></td>");
        size_t g = 0;
        form.action = Cut(rebid, "\"", "\" method=GET>", g);
        form.a = Cut(rebid, "NAME=a value=", ">", g);
        // The cursor is reset so the amount is searched from the start of the re-bid form,
        // independently of where the token was found.
        g = 0;
        std::string needed = Cut(rebid, "最高入札額にするための額：</font></TD><TD><font color=000000>", " 円</font></TD></TR>", g);
        // Strips thousands separators before parsing: "12,345" becomes 12345; a missing amount
        // yields 0 rather than throwing in stol.
        needed.erase(std::remove(needed.begin(), needed.end(), ','), needed.end());
        return needed.empty() ? 0 : std::stol(needed);
    }
    Answer Control(const std::string& target) { return sites_.Get("control.sitesim.test", target); }
    // Each log line is five tab-separated fields; the tests use them as auction id, bidder,
    // amount, arrival time in milliseconds and accepted or refused. An empty id asks for the whole
    // log.
    std::vector<std::vector<std::string>> BidLog(const std::string& id)
    {
        std::vector<std::vector<std::string>> lines;
        std::istringstream in(Control("/bidlog" + (id.empty() ? std::string() : "?aID=" + id)).body);
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> fields;
            std::istringstream cells(line);
            for (std::string cell; std::getline(cells, cell, '\t');)
                fields.push_back(cell);
            EXPECT_EQ(fields.size(), 5u) << line;
            lines.push_back(fields);
        }
        return lines;
    }
    // Milliseconds since the epoch on the wall clock, the same scale the tests compare
    // X-Site-Time-Ms with.
    static std::int64_t WallMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    // Polls the site's clock until it has passed ms; false after a bounded wait.
    bool WaitPast(std::int64_t ms)
    {
        for (int i = 0; i < 200; ++i) {
            if (std::stoll(Control("/bidlog?aID=none").Header("X-Site-Time-Ms")) > ms)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The closing quote after the id keeps one id from matching another that starts with it:
    // "/jp/auction/b1\"" is not found in a link to b12.
    bool OnList(const std::string& target, const std::string& id)
    {
        return sites_.VantoText("user.vanto.test", target, cookie_).find("/jp/auction/" + id + "\"") != std::string::npos;
    }

    LocalSites sites_;
    std::string cookie_;
};

// A wrong password still answers 200, with no cookie, the error text and a fresh sign-in form.
TEST_F(SitesimBidding, SignInSetsASessionForTheWholeDomain)
{
    Answer wrong = sites_.Get("login.vanto.test", "/jp/signin/auth?login=demo&passwd=" + FormEncode("demo"));
    EXPECT_EQ(wrong.status, 200);
    EXPECT_EQ(wrong.Header("Set-Cookie"), "");
    std::string text;
    ASSERT_TRUE(EucJpToUtf8(wrong.body, text));
    EXPECT_NE(text.find("IDまたはパスワードが正しくありません。"), std::string::npos);
    EXPECT_NE(text.find("<form method=get action=\"http://login.vanto.test/jp/signin/auth\">"), std::string::npos);

    Answer right = sites_.Get("login.vanto.test", "/jp/signin/auth?login=demo&passwd=" + FormEncode(Utf8ToEucJp(PASSWORD)));
    std::string cookie = right.Header("Set-Cookie");
    // The session cookie must start with VSESSION= and be scoped to the whole .vanto.test domain,
    // so every site host receives it.
    EXPECT_EQ(cookie.rfind("VSESSION=", 0), 0u);
    EXPECT_NE(cookie.find("; Domain=.vanto.test; Path=/"), std::string::npos);

    // Sessions the site ended sign nothing in; a new sign-in does again.
    const std::string watchList = "http://user.vanto.test/jp/show/mystatus?select=watchlist&watchclosed=0";
    const std::string signInForm = "action=\"http://login.vanto.test/jp/signin/auth\"";
    EXPECT_EQ(Fetch(watchList, cookie_).find(signInForm), std::string::npos);
    // Ending sessions on the site must sign out both the fixture's cookie and the one just
    // received; cutting at ';' drops the cookie's attributes so only name=value is sent.
    sites_.Control("/signout");
    EXPECT_NE(Fetch(watchList, cookie_).find(signInForm), std::string::npos);
    EXPECT_NE(Fetch(watchList, cookie.substr(0, cookie.find(';'))).find(signInForm), std::string::npos);
    EXPECT_EQ(Fetch(watchList, sites_.SignIn("demo", PASSWORD)).find(signInForm), std::string::npos);
}

TEST_F(SitesimBidding, MemberPagesWithoutSessionShowTheSignInPage)
{
    const AuctionItem item = FindItem(false);
    // Fragments that appear only in member pages, bid answers or item pages; none may show when
    // the visitor is not signed in.
    const std::vector<std::string> markers = {"残り時間</font></nobr></b></td></tr>", "操作</font></nobr></b></td></tr>",
                                              "<form action=", REBID, HIGHEST, "<nobr>残り時間</nobr>", "Q&A</a>",
                                              VantoPages::ITEM_PAGE_FOOTER};
    for (const std::string& url : {std::string("http://user.vanto.test/jp/show/mystatus?select=watchlist&watchclosed=0"),
                                   std::string("http://user.vanto.test/jp/show/mystatus?select=won"),
                                   "http://" + VantoPages::ItemHost(item) + "/jp/show/bid_preview?ItemID=" + item.id +
                                       "&login=demo&Bid=99999999",
                                   "http://" + VantoPages::ItemHost(item) + "/jp/config/placebid?ItemID=" + item.id,
                                   "http://edit.vanto.test/jp/config/remember?aID=" + item.id,
                                   std::string("http://login.vanto.test/jp/signin")}) {
        // No cookie and a made-up session value must both get the sign-in form instead of the
        // page.
        for (const std::string& cookie : {std::string(), std::string("VSESSION=forged")}) {
            std::string text = Fetch(url, cookie);
            EXPECT_NE(text.find("action=\"http://login.vanto.test/jp/signin/auth\""), std::string::npos) << url;
            for (const std::string& marker : markers)
                EXPECT_EQ(text.find(marker), std::string::npos) << url << " holds " << marker;
        }
    }
}

TEST_F(SitesimBidding, OutbidTwiceByTheAutomaticBidderThenHighest)
{
    // An auction with a hidden bidder, so the member's bids are outbid until one exceeds rivalMax.
    const AuctionItem item = FindItem(true);
    const long first = BidRules::MinimumBid(item);
    std::string confirmation = Confirm(item, first, cookie_);
    BidForm form = ReadConfirmation(confirmation);
    ASSERT_FALSE(form.a.empty());
    EXPECT_EQ(form.login, "demo");
    size_t f = 0;
    EXPECT_EQ(Cut(confirmation, "あなたの最高入札額：</font></TD><TD nowrap><font color=000000>", " </font>", f),
              Formats::Yen(first) + " 円");

    // The first token and action come from the confirmation; each round adds the re-bid page's
    // pair.
    std::vector<std::string> tokens = {form.a}, actions = {form.action};
    long amount = first;
    // Each round bids exactly what the previous page asked for, which the hidden bidder still
    // tops, and reads the next amount, action and token from the re-bid page.
    for (int round = 0; round < 2; ++round) {
        std::string answer = Bid(form, amount, PASSWORD);
        ASSERT_NE(answer.find(REBID), std::string::npos) << "round " << round;
        std::string rebid = FormText(answer, "<FORM action=", "</form></td>");
        size_t g = 0;
        form.action = Cut(rebid, "\"", "\" method=GET>", g);
        form.a = Cut(rebid, "NAME=a value=", ">", g);
        size_t h = 0;
        std::string needed = Cut(rebid, "最高入札額にするための額：</font></TD><TD><font color=000000>", " 円</font></TD></TR>", h);
        // Reset again so the current amount is searched from the form's start, not after the
        // needed amount.
        h = 0;
        std::string current = Cut(rebid, "あなたの現在の入札額：</font></TD><TD><font color=000000>", "</font></TD></TR>", h);
        EXPECT_EQ(current, Formats::Yen(amount));
        tokens.push_back(form.a);
        actions.push_back(form.action);
        needed.erase(std::remove(needed.begin(), needed.end(), ','), needed.end());
        amount = std::stol(needed);
    }
    // rivalMax + 100000 is above anything the hidden bidder will pay, so this bid must lead.
    std::string last = Bid(form, item.rivalMax + 100000, PASSWORD);
    EXPECT_NE(last.find(HIGHEST), std::string::npos);
    EXPECT_EQ(last.find(REBID), std::string::npos);

    // Three tokens and three actions were collected; after sorting, unique returns end only when
    // no two are equal, so every page gave a new token and a new action.
    std::sort(tokens.begin(), tokens.end());
    EXPECT_EQ(std::unique(tokens.begin(), tokens.end()), tokens.end());
    std::sort(actions.begin(), actions.end());
    EXPECT_EQ(std::unique(actions.begin(), actions.end()), actions.end());
    EXPECT_TRUE(OnList("/jp/show/mystatus?select=bidding", item.id));
}

TEST_F(SitesimBidding, RefusedBidsGetTheSitesErrorPage)
{
    const AuctionItem item = FindItem(false);
    // A refusal shows the site's error marker and neither the re-bid form nor the leading text.
    auto refused = [](const std::string& page) {
        return page.find("<font color=red><b>エラー</b></font>") != std::string::npos && page.find(REBID) == std::string::npos
            && page.find(HIGHEST) == std::string::npos;
    };
    // Below the minimum already at the confirmation.
    EXPECT_TRUE(refused(Confirm(item, BidRules::MinimumBid(item) - 1, cookie_)));

    BidForm form = ReadConfirmation(Confirm(item, BidRules::MinimumBid(item), cookie_));
    // The right token with a wrong password is refused but, as the next bid shows, does not use
    // the token up.
    EXPECT_TRUE(refused(Bid(form, BidRules::MinimumBid(item), "wrong")));
    // A wrong password leaves the token usable; once used it is stale.
    EXPECT_NE(Bid(form, BidRules::MinimumBid(item), PASSWORD).find(HIGHEST), std::string::npos);
    // The same token sent again after its successful use is refused even with a higher amount and
    // the right password.
    EXPECT_TRUE(refused(Bid(form, BidRules::MinimumBid(item) + 100000, PASSWORD)));
    BidForm forged = form;
    // A token of the right shape that the site never issued.
    forged.a = "0123456789abcdef01234567";
    EXPECT_TRUE(refused(Bid(forged, BidRules::MinimumBid(item) + 100000, PASSWORD)));
    // A token given to another session of the member is refused as well.
    const BidForm elsewhere =
        ReadConfirmation(Confirm(item, BidRules::MinimumBid(item) + 100000, sites_.SignIn("demo", PASSWORD)));
    EXPECT_FALSE(elsewhere.a.empty());
    EXPECT_TRUE(refused(Bid(elsewhere, BidRules::MinimumBid(item) + 100000, PASSWORD)));
}

// The confirmation and its token are taken while the auction still runs; the end is then set in
// the past directly under the mutex, so the refusal comes from the end alone.
TEST_F(SitesimBidding, EndedAuctionsTakeNoBids)
{
    AuctionItem item = FindItem(false);
    BidForm form = ReadConfirmation(Confirm(item, BidRules::MinimumBid(item), cookie_));
    {
        std::lock_guard lock(sites_.Server().House().Mutex());
        Catalogue& catalogue = sites_.Server().House().Current();
        catalogue.Items()[static_cast<size_t>(catalogue.FindItem(item.id))].endTime = std::time(nullptr) - 1;
    }
    std::string answer = Bid(form, BidRules::MinimumBid(item), PASSWORD);
    EXPECT_NE(answer.find("このオークションは終了しています。"), std::string::npos);
    EXPECT_EQ(answer.find(HIGHEST), std::string::npos);
}

TEST_F(SitesimBidding, WatchListAddGoesToTheMatchingEditHost)
{
    AuctionItem item = FindItem(false);
    const std::string list = "/jp/show/mystatus?select=watchlist&watchclosed=0";
    ASSERT_FALSE(OnList(list, item.id));
    // Item hosts map to edit hosts: host 0 to edit.vanto.test, host n to editn.vanto.test. For
    // host 2 the wrong host is edit1 and the right one edit2; for host 1 the wrong one is edit2.
    std::string wrong = item.host == 1 ? "edit2.vanto.test" : "edit1.vanto.test";
    sites_.Get(wrong, "/jp/config/remember?aID=" + item.id, cookie_);
    EXPECT_FALSE(OnList(list, item.id));
    std::string right = item.host == 0 ? "edit.vanto.test" : "edit" + std::to_string(item.host) + ".vanto.test";
    EXPECT_EQ(sites_.Get(right, "/jp/config/remember?aID=" + item.id, cookie_).status, 200);
    EXPECT_TRUE(OnList(list, item.id));
}

TEST_F(SitesimBidding, EveryAnswerCarriesTheSiteClock)
{
    const AuctionItem item = FindItem(false);
    // Makes the search host answer with a server error, so the clock headers are checked on an
    // error answer too, along with an unknown host and the control host.
    sites_.Control("/fault?kind=500&match=search.vanto.test");
    const std::vector<std::pair<std::string, std::string>> requests = {
        {VantoPages::ItemHost(item), "/jp/auction/" + item.id},
        {"search.vanto.test", "/search/auc?p=x"},
        {"nowhere.test", "/"},
        {"control.sitesim.test", "/bidlog"},
    };
    for (const auto& [host, target] : requests) {
        const std::int64_t before = WallMs();
        Answer answer = sites_.Get(host, target, cookie_);
        const std::int64_t after = WallMs();
        // Status 0 is taken as no answer at all; every other answer must carry the clock.
        ASSERT_NE(answer.status, 0) << host;
        const std::string ms = answer.Header("X-Site-Time-Ms");
        ASSERT_FALSE(ms.empty()) << host;
        // The site time must fall between the wall-clock readings taken around the request.
        EXPECT_GE(std::stoll(ms), before) << host;
        EXPECT_LE(std::stoll(ms), after) << host;

        const std::string date = answer.Header("Date");
        std::tm parts{};
        // The Date header must parse completely as an HTTP date in GMT: end pointing at the
        // terminator means nothing trails it. Its fields take 29 characters: weekday and comma 4,
        // then space-separated day 2, month 3, year 4, time 8 and GMT 3.
        const char* end = strptime(date.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parts);
        ASSERT_TRUE(end && *end == '\0') << host << ": " << date;
        EXPECT_EQ(date.size(), 29u) << date;
        // timegm reads the parsed parts as UTC, so the Date header names the same second as the
        // millisecond clock divided by 1000.
        EXPECT_EQ(static_cast<std::int64_t>(timegm(&parts)), std::stoll(ms) / 1000) << host << ": " << date;
    }
}

TEST_F(SitesimBidding, GeneratedAuctionsEndAtTheStartOfTheirShownMinute)
{
    std::vector<AuctionItem> items;
    {
        std::lock_guard lock(sites_.Server().House().Mutex());
        for (const AuctionItem& item : sites_.Server().House().Current().Items()) {
            // Every generated auction must end on a whole minute with no extra milliseconds; up to
            // five whose ids end in '7' are kept as a sample for the page check.
            if (item.endTime % 60 != 0 || item.endMillis != 0)
                ADD_FAILURE() << item.id << " ends inside a minute";
            else if (items.size() < 5 && item.id.back() == '7')
                items.push_back(item);
        }
    }
    for (const AuctionItem& item : items) {
        Answer answer = sites_.Get(VantoPages::ItemHost(item), "/jp/auction/" + item.id);
        const std::int64_t endMs = std::stoll(answer.Header("X-Auction-End-Ms"));
        // The end in milliseconds must also be a multiple of 60000, matching the end time shown on
        // the page.
        EXPECT_EQ(endMs % 60000, 0) << item.id;
        std::string text;
        ASSERT_TRUE(EucJpToUtf8(answer.body, text));
        EXPECT_NE(text.find("<TR><TD>終了日時：</TD><TD>" + Formats::JapaneseDate(static_cast<std::time_t>(endMs / 1000))
                            + "</TD></TR>"),
                  std::string::npos)
            << item.id;
    }
}

TEST_F(SitesimBidding, AuctionMadeToEndRefusesLaterBidsAndTellsWonOrLost)
{
    // Three auctions without reserve or rival: one the member wins, one a rival takes, one left
    // running as a control.
    const std::vector<AuctionItem> items = PlainItems(3);
    const AuctionItem& won = items[0];
    const AuctionItem& lost = items[1];
    const AuctionItem& untouched = items[2];
    ASSERT_NE(BidFromItemPage(won.id, BidRules::MinimumBid(won)).find(HIGHEST), std::string::npos);
    ASSERT_NE(BidFromItemPage(lost.id, BidRules::MinimumBid(lost)).find(HIGHEST), std::string::npos);
    // A rival whose maximum is 50000 above the member's bid takes the lead at once, as the log
    // below shows.
    ASSERT_EQ(Control("/rival?aID=" + lost.id + "&max=" + std::to_string(BidRules::MinimumBid(lost) + 50000)).status, 200);

    std::int64_t endMs = 0;
    // Both ends move to about two seconds from the site's clock; endMs keeps the later-moved one,
    // so waiting past it waits past both.
    for (const AuctionItem* item : {&won, &lost}) {
        Answer moved = Control("/end?aID=" + item->id + "&seconds=2");
        ASSERT_EQ(moved.status, 200);
        endMs = std::stoll(moved.Header("X-Auction-End-Ms"));
        // The new end must lie 2000 ms after the site time of the same answer, within 200 ms.
        EXPECT_NEAR(static_cast<double>(endMs - std::stoll(moved.Header("X-Site-Time-Ms"))), 2000.0, 200.0);
        Answer page = sites_.Get(VantoPages::ItemHost(*item), "/jp/auction/" + item->id, cookie_);
        EXPECT_EQ(page.Header("X-Auction-End-Ms"), std::to_string(endMs));
    }
    // A confirmation taken before the end is no pass to bid after it.
    BidForm late = ReadConfirmation(Confirm(Now(won.id), BidRules::MinimumBid(Now(won.id)), cookie_));
    ASSERT_FALSE(late.a.empty());
    ASSERT_TRUE(WaitPast(endMs));
    std::string refused = Bid(late, BidRules::MinimumBid(Now(won.id)), PASSWORD);
    EXPECT_NE(refused.find("このオークションは終了しています。"), std::string::npos);
    EXPECT_EQ(refused.find(HIGHEST), std::string::npos);

    struct Case {
        const AuctionItem* item;
        std::string cookie;
        std::string shown;  // empty: neither text
    };
    // The winner and the loser each see their own text; the winning auction viewed without a
    // session shows neither.
    const std::vector<Case> cases = {
        {&won, cookie_, VantoPages::WON_TEXT},
        {&lost, cookie_, VantoPages::LOST_TEXT},
        {&won, "", ""},
    };
    for (const Case& c : cases) {
        std::string text = Fetch(VantoPages::ItemUrl(*c.item), c.cookie);
        EXPECT_NE(text.find("このオークションは終了しました。"), std::string::npos) << c.item->id;
        EXPECT_EQ(text.find("bid_preview"), std::string::npos) << c.item->id << " still has its bid form";
        for (const char* marker : {VantoPages::WON_TEXT, VantoPages::LOST_TEXT})
            EXPECT_EQ(text.find(marker) != std::string::npos, c.shown == marker) << c.item->id << " " << marker;
    }
    EXPECT_NE(Fetch(VantoPages::ItemUrl(untouched), cookie_).find("bid_preview"), std::string::npos);
    EXPECT_TRUE(OnList("/jp/show/mystatus?select=won", won.id));
    EXPECT_FALSE(OnList("/jp/show/mystatus?select=won", lost.id));

    // The log holds every arrival in order; a filter keeps one auction's.
    const auto all = BidLog("");
    // Two accepted member bids, the rival's accepted bid and the refused late bid, in arrival
    // order.
    ASSERT_EQ(all.size(), 4u);
    const std::vector<std::vector<std::string>> expected = {
        {won.id, "demo", std::to_string(BidRules::MinimumBid(won)), "accepted"},
        {lost.id, "demo", std::to_string(BidRules::MinimumBid(lost)), "accepted"},
        {lost.id, AuctionHouse::RIVAL_NAME, std::to_string(BidRules::MinimumBid(lost) + 50000), "accepted"},
        {won.id, "demo", std::to_string(BidRules::MinimumBid(Now(won.id))), "refused"},
    };
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ((std::vector<std::string>{all[i][0], all[i][1], all[i][2], all[i][4]}), expected[i]) << i;
        if (i > 0) {
            // Arrival times never go backwards along the log.
            EXPECT_GE(std::stoll(all[i][3]), std::stoll(all[i - 1][3]));
        }
    }
    // The refused bid arrived after the end that WaitPast waited for.
    EXPECT_GE(std::stoll(all[3][3]), endMs);
    EXPECT_EQ(BidLog(won.id).size(), 2u);
}

TEST_F(SitesimBidding, RivalOutbidsTheMemberUpToItsMaximum)
{
    const std::vector<AuctionItem> items = PlainItems(2);
    const AuctionItem& item = items[0];
    // The rival's maximum, 20000 above the opening minimum, leaves room for several outbid rounds.
    const long max = BidRules::MinimumBid(item) + 20000;
    ASSERT_EQ(Control("/rival?aID=" + item.id + "&max=" + std::to_string(max)).status, 200);
    ASSERT_EQ(Now(item.id).highBidder, AuctionHouse::RIVAL_NAME);

    BidForm form = ReadConfirmation(Confirm(Now(item.id), BidRules::MinimumBid(Now(item.id)), cookie_));
    long amount = BidRules::MinimumBid(Now(item.id));
    for (int round = 0; round < 3; ++round) {
        std::string answer = Bid(form, amount, PASSWORD);
        ASSERT_NE(answer.find(REBID), std::string::npos) << "round " << round;
        const AuctionItem now = Now(item.id);
        EXPECT_EQ(now.highBidder, AuctionHouse::RIVAL_NAME);
        // The rival answers each member bid with one increment more, capped at its maximum: with a
        // maximum of M, a bid of a raises the price to min(M, a + MinimumIncrement(a)).
        EXPECT_EQ(now.currentPrice, std::min(max, amount + BidRules::MinimumIncrement(amount))) << "round " << round;
        const long next = Needed(answer, form);
        // The amount the re-bid page asks for must equal the site's own minimum for the new state.
        EXPECT_EQ(next, BidRules::MinimumBid(now));
        amount = next;
    }
    std::string beyond = Bid(form, max + 5000, PASSWORD);
    EXPECT_NE(beyond.find(HIGHEST), std::string::npos);
    // Above the rival's maximum the member leads, and the price settles one increment over that
    // maximum unless the member's own bid is lower.
    EXPECT_EQ(Now(item.id).currentPrice, std::min(max + 5000, max + BidRules::MinimumIncrement(max)));

    // A rival below the member's own maximum only lifts the price.
    const AuctionItem& other = items[1];
    const long memberMax = BidRules::MinimumBid(other) + 30000;
    ASSERT_NE(BidFromItemPage(other.id, memberMax).find(HIGHEST), std::string::npos);
    // The rival's maximum lies 10000 above the current price but below the member's maximum.
    const long rivalMax = Now(other.id).currentPrice + 10000;
    ASSERT_EQ(Control("/rival?aID=" + other.id + "&max=" + std::to_string(rivalMax)).status, 200);
    EXPECT_EQ(Now(other.id).highBidder, "demo");
    // The member keeps the lead; the price rises to one increment over the rival's maximum.
    EXPECT_EQ(Now(other.id).currentPrice, rivalMax + BidRules::MinimumIncrement(rivalMax));
}

TEST_F(SitesimBidding, TimedRivalBidsItsSecondsBeforeTheEnd)
{
    const AuctionItem item = PlainItems(1)[0];
    ASSERT_NE(BidFromItemPage(item.id, BidRules::MinimumBid(item)).find(HIGHEST), std::string::npos);
    // Fractional seconds are accepted; at=1.2 below asks the rival to bid 1.2 s before this end.
    Answer moved = Control("/end?aID=" + item.id + "&seconds=2.5");
    const std::int64_t endMs = std::stoll(moved.Header("X-Auction-End-Ms"));
    // The rival's maximum is above the member's bid, so once it bids it leads and the member
    // loses.
    ASSERT_EQ(Control("/rival?aID=" + item.id + "&max=" + std::to_string(item.startPrice + 90000) + "&at=1.2").status, 200);
    EXPECT_EQ(Now(item.id).highBidder, "demo") << "the rival bid before its time";

    std::vector<std::string> rival;
    // Polls the log up to 100 times, 50 ms apart, for the rival's entry.
    for (int i = 0; i < 100 && rival.empty(); ++i) {
        for (const auto& line : BidLog(item.id))
            if (line[1] == AuctionHouse::RIVAL_NAME)
                rival = line;
        if (rival.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(rival.empty()) << "the rival never bid";
    // The rival is due 1200 ms before the end; its logged arrival may lag by up to a second.
    const std::int64_t due = endMs - 1200;
    EXPECT_GE(std::stoll(rival[3]), due);
    EXPECT_LE(std::stoll(rival[3]), due + 1000);
    EXPECT_EQ(rival[4], "accepted");
    ASSERT_TRUE(WaitPast(endMs));
    EXPECT_NE(Fetch(VantoPages::ItemUrl(item), cookie_).find(VantoPages::LOST_TEXT), std::string::npos);
}

TEST_F(SitesimBidding, AuctionControlsRefuseBadRequestsAndResetForgetsThem)
{
    const AuctionItem item = PlainItems(1)[0];
    // Negative, non-numeric or missing seconds, a zero or trailing-character maximum and a
    // non-numeric time are bad requests; an id with no auction is not found.
    const std::vector<std::pair<std::string, int>> cases = {
        {"/end?aID=" + item.id + "&seconds=-1", 400},
        {"/end?aID=" + item.id + "&seconds=abc", 400},
        {"/end?aID=" + item.id, 400},
        {"/end?aID=b000000000&seconds=5", 404},
        {"/rival?aID=" + item.id + "&max=0", 400},
        {"/rival?aID=" + item.id + "&max=12x", 400},
        {"/rival?aID=" + item.id + "&max=5000&at=soon", 400},
        {"/rival?aID=b000000000&max=5000", 404},
    };
    for (const auto& [target, status] : cases)
        EXPECT_EQ(Control(target).status, status) << target;
    // The refused requests must leave the end and the rival untouched.
    EXPECT_EQ(Now(item.id).endTime, item.endTime);
    EXPECT_TRUE(Now(item.id).rival.empty());

    // A close end and a rival due shortly before it, both pending when the reset comes.
    ASSERT_EQ(Control("/end?aID=" + item.id + "&seconds=0.5").status, 200);
    ASSERT_EQ(Control("/rival?aID=" + item.id + "&max=900000&at=0.2").status, 200);
    BidFromItemPage(item.id, BidRules::MinimumBid(item));
    ASSERT_FALSE(BidLog("").empty());
    sites_.Control("/reset");
    EXPECT_TRUE(BidLog("").empty());
    // 600 ms is past both the rival's due time and the moved end, so a rival or end surviving the
    // reset would show by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_TRUE(BidLog("").empty()) << "a rival set before the reset still bid";
    EXPECT_EQ(Now(item.id).endTime, item.endTime);
}

} // namespace
} // namespace sitesim::test

namespace sitesim::test {
namespace {

TEST_F(SitesimBidding, SameMinuteLotsShareOneSellerAndOneEnd)
{
    std::lock_guard lock(sites_.Server().House().Mutex());
    const Catalogue& catalogue = sites_.Server().House().Current();
    // The catalogue lists exactly SAME_MINUTE_LOTS such auctions.
    ASSERT_EQ(catalogue.SameMinuteLots().size(), static_cast<size_t>(Catalogue::SAME_MINUTE_LOTS));
    const AuctionItem& first = catalogue.Items()[static_cast<size_t>(catalogue.SameMinuteLots().front())];
    EXPECT_EQ(first.endTime % 60, 0);
    // The shared end is on a whole minute and more than half an hour away when the fixture starts.
    EXPECT_GT(first.endTime, std::time(nullptr) + 30 * 60);
    for (int index : catalogue.SameMinuteLots()) {
        const AuctionItem& item = catalogue.Items()[static_cast<size_t>(index)];
        EXPECT_EQ(item.endTime, first.endTime) << item.id;
        EXPECT_EQ(item.seller, first.seller) << item.id;
        EXPECT_EQ(item.quantity, 1) << item.id;
    }
}

// A held answer comes late but its bid counts at its arrival, and requests
// sent together are held side by side, not one after another.
TEST_F(SitesimBidding, DelayHoldsAnswersSideBySideAndLogsBidsAtArrival)
{
    const AuctionItem item = FindItem(false);
    // Every answer, except the control host's as checked below, is held 300 ms.
    sites_.Control("/delay?ms=300");
    std::vector<std::thread> clients;
    std::vector<std::int64_t> took(6);
    for (size_t i = 0; i < took.size(); ++i)
        clients.emplace_back([&, i] {
            const std::int64_t start = WallMs();
            Answer answer = sites_.Get(VantoPages::ItemHost(item), "/jp/auction/" + item.id, cookie_);
            took[i] = answer.status == 200 ? WallMs() - start : -1;
        });
    for (std::thread& client : clients)
        client.join();
    for (std::int64_t ms : took) {
        EXPECT_GE(ms, 300);
        // Answers held side by side take about 300 ms each; held in turn, six would take 1.8 s.
        EXPECT_LT(ms, 1500); // six held one after another would take 1.8 s
    }
    const std::int64_t before = WallMs();
    sites_.Get("control.sitesim.test", "/bidlog");
    EXPECT_LT(WallMs() - before, 300) << "control answers are never held";

    const std::int64_t sent = WallMs();
    // 100000000 yen is far above any price here, so this bid must lead.
    EXPECT_NE(BidFromItemPage(item.id, 100000000).find("あなたの入札額が現在の最高値です。"), std::string::npos);
    const auto log = BidLog(item.id);
    ASSERT_EQ(log.size(), 1u);
    // The item page and the confirmation were held before the bid left.
    EXPECT_GE(std::stoll(log[0][3]) - sent, 600);
    EXPECT_LE(WallMs() - std::stoll(log[0][3]), 5000);
    // The bid is logged when it arrives and its answer is then held 300 ms more, so the log time
    // lies at least 300 ms before now.
    EXPECT_GE(WallMs() - std::stoll(log[0][3]), 300) << "logged at arrival, answered later";

    sites_.Control("/reset");
    const std::int64_t after = WallMs();
    // Asked without a session; a fast answer shows the reset removed the delay.
    sites_.Get(VantoPages::ItemHost(item), "/jp/auction/" + item.id);
    EXPECT_LT(WallMs() - after, 300) << "reset drops the delay";
    // A non-numeric delay is refused as a bad request.
    EXPECT_EQ(sites_.Get("control.sitesim.test", "/delay?ms=x").status, 400);
}

} // namespace
} // namespace sitesim::test
