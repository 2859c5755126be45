/*
 * Builds the EUC-JP pages of the Vanto site: search and category listings, the category index, the
 * member's lists, an item page with its bid-history and Q&A tabs, the bid confirm, rebid and
 * highest-bid answers, sign-in pages and errors. Every page is Header (which greets a guest when
 * member is empty), a body and Footer, whose item-family form uses upper-case tags. Vanto then
 * wraps the text in a Page with a key marker. Where a marker is given it is text the page's own
 * body always contains, and some occur in one page kind but not in its siblings, as with the tab
 * line. Item links, forms and tabs all go through ItemHost, so they point at the item's numbered
 * host. No state is kept between calls.
 */
#include "VantoPages.h"

#include "BidRules.h"
#include "Formats.h"
#include "QuestionDesk.h"
#include "TextCodec.h"

#include <algorithm>

namespace sitesim {

namespace {

// Escapes titles, names, keywords and messages before they enter markup. Item ids and tokens are
// inserted without it.
std::string H(const std::string& text)
{
    return TextCodec::HtmlEscape(text);
}

// Base URL for the small icons in listings and the header logo. Icons are named by file only, so
// the decoy marks differ from the real ones by this file name.
const char* const IMG = "http://img.vanto.test/i/";

} // namespace

// This text is written by Footer(true) and is also the key marker of the item page, so it must
// stay byte-for-byte the same in both places. Its upper-case tags are what set it apart from the
// lower-case footer of the other pages.
const std::string VantoPages::ITEM_PAGE_FOOTER = "<HR><SMALL>Copyright (C) 2002 Vanto! Inc. All rights reserved.<BR>";

std::string VantoPages::ItemHost(const AuctionItem& item)
{
    // Host 0 maps to "page.vanto.test", and host 3 maps to "page3.vanto.test". The watch-list link
    // in Item builds its "edit" host with the same numbering.
    return item.host == 0 ? "page.vanto.test" : "page" + std::to_string(item.host) + ".vanto.test";
}

std::string VantoPages::ItemUrl(const AuctionItem& item)
{
    return "http://" + ItemHost(item) + "/jp/auction/" + item.id;
}

std::string VantoPages::CategoryPath(const Category& category)
{
    // Returns a path only. CategoryListing uses it relative to the page's own host, while Trail
    // prefixes list.vanto.test.
    return "/jp/list/" + std::to_string(category.number) + "-category.html";
}

Page VantoPages::Vanto(std::string text, std::string keyMarker)
{
    return Page::Text(Page::Charset::EucJp, std::move(text), std::move(keyMarker));
}

std::string VantoPages::Header(const std::string& title, const std::string& member)
{
    std::string out;
    // The declared EUC-JP charset matches the charset that Vanto gives to Page::Text.
    out += "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">\n";
    out += "<title>Vanto!オークション - " + H(title) + "</title>\n";
    out += "<script language=\"JavaScript\">\n<!--\nfunction openHelp(u) {\n"
           "  var w = window.open(u, \"help\", \"width=420,height=520,scrollbars=yes\");\n  w.focus();\n}\n"
           "var ad_rotation = new Array(\"auc_a.gif\", \"auc_b.gif\");\n//-->\n</script>\n";
    out += "<style type=\"text/css\">\n<!--\na:hover { color: #ff6600 }\n.small { font-size: 10pt }\n-->\n</style>\n";
    out += "</head>\n<body bgcolor=\"#ffffff\" link=\"#0000cc\" vlink=\"#551a8b\" alink=\"#ff0000\" topmargin=0 marginheight=0>\n";
    out += "<!-- page head -->\n<table border=0 cellspacing=0 cellpadding=0 width=\"100%\">\n";
    out += "<tr>\n<td width=\"1%\"><a href=\"http://www.vanto.test/\"><img src=\"" + std::string(IMG) +
           "auc/logo.gif\" width=232 height=44 alt=\"Vanto!オークション\" border=0></a></td>\n";
    out += "<td align=right valign=bottom><font size=-1>\n<a href=\"http://user.vanto.test/jp/show/mystatus\">マイ・オークション</a>"
           " - <a href=\"javascript:openHelp('http://help.vanto.test/auc/')\">ヘルプ</a>"
           " - <a href=\"http://www.vanto.test/\">Vanto!トップ</a>\n</font></td>\n</tr>\n</table>\n";
    out += "<table border=0 cellspacing=0 cellpadding=2 width=\"100%\" bgcolor=\"#ffe08a\">\n<tr>\n";
    // An empty member means no one is signed in. The bar then links to sign-in, and otherwise it
    // greets the escaped member name and links to sign-out.
    if (member.empty())
        out += "<td nowrap><font size=-1>ようこそ、ゲストさん [<a href=\"http://login.vanto.test/jp/signin\">ログイン</a>]</font></td>\n";
    else
        out += "<td nowrap><font size=-1>ようこそ、<b>" + H(member) +
               "</b>さん [<a href=\"http://login.vanto.test/jp/signout\">ログアウト</a>]</font></td>\n";
    out += "<td align=right nowrap>\n<form method=get action=\"http://search.vanto.test/search/auc\" name=sf>\n"
           "<input type=hidden name=alocale value=0jp><input type=hidden name=acc value=jp>\n"
           "<input type=text name=p size=24 value=\"\"> <input type=submit value=\"検索\">\n</form>\n</td>\n</tr>\n</table>\n";
    out += "<!-- /page head -->\n";
    return out;
}

std::string VantoPages::Footer(bool itemFamily)
{
    // itemFamily picks the upper-case footer used under the item, bid-history and Q&A pages. All
    // other pages take the lower-case form, and the closing SMALL tag follows the same case.
    std::string out = "\n<br>\n<!-- page foot -->\n";
    if (itemFamily)
        out += ITEM_PAGE_FOOTER + "\n";
    else
        out += "<hr size=1 noshade><small>Copyright (C) 2002 Vanto! Inc. All rights reserved.<br>\n";
    out += "<a href=\"http://docs.vanto.test/info/privacy/\">プライバシーの考え方</a> - "
           "<a href=\"http://docs.vanto.test/info/terms/\">利用規約</a> - "
           "<a href=\"http://docs.vanto.test/info/guide/\">ガイドライン</a>\n";
    out += itemFamily ? "</SMALL>\n" : "</small>\n";
    out += "<img src=\"http://count.vanto.test/c.gif\" width=1 height=1 alt=\"\">\n</body>\n</html>\n";
    return out;
}

std::string VantoPages::ListingTop(const ListingSlice& slice)
{
    // last is the index of the slice's final row. With first 51 and 50 rows, the text reads 51 to
    // 100. With no rows, last falls below first and the range is shown as 51 to 51 rather than a
    // backwards one.
    int last = slice.first + static_cast<int>(slice.rows.size()) - 1;
    std::string out = "<table border=0 cellspacing=0 cellpadding=3 width=\"100%\">\n";
    out += "<tr><td><font size=-1><b>" + std::to_string(slice.pageCount) + "</b>ページ中<b>" +
           std::to_string(slice.pageNumber) + "</b>ページ目を表示 （" + std::to_string(slice.first) + "～" +
           std::to_string(last < slice.first ? slice.first : last) + "件目）　（出品合計：" + std::to_string(slice.total) +
           "点）</font></td>\n";
    out += "<td align=right><font size=-1>" + PageNavigation(slice) + "</font></td></tr>\n</table>\n";
    return out;
}

std::string VantoPages::PageNavigation(const ListingSlice& slice)
{
    std::string out;
    // An empty URL means there is no page in that direction. The label then appears as plain text
    // instead of a link.
    out += slice.previousUrl.empty() ? "前の50件" : "<a href=\"" + slice.previousUrl + "\">前の50件</a>";
    out += " | ";
    out += slice.nextUrl.empty() ? "次の50件" : "<a href=\"" + slice.nextUrl + "\">次の50件</a>";
    return out;
}

// One result row. The bid cell comes bold, plain or as "-"; marks are images
// whose alt texts carry the site's own letter case, and some rows carry
// look-alike images in the other case.
std::string VantoPages::ListingRow(const AuctionItem& item, std::time_t now)
{
    // Each mark slot has up to three cases: the real icon, a decoy when decoyMarks is set, or
    // nothing. The decoy uses the same alt text as the real icon with the opposite letter case on
    // the attribute name, so only the image file and that case tell them apart.
    std::string out = "<tr bgcolor=\"#ffffff\">\n<td align=center valign=top width=\"1%\">";
    if (item.markPicture)
        out += "<img src=\"" + std::string(IMG) + "camera.gif\" width=16 height=16 ALT=\"画像あり\" border=0>";
    else if (item.decoyMarks)
        out += "<img src=\"" + std::string(IMG) + "nocamera.gif\" width=16 height=16 alt=\"画像あり\" border=0>";
    else
        out += "<img src=\"" + std::string(IMG) + "dot.gif\" width=16 height=16 alt=\"\">";
    out += "</td>\n<td valign=top><a href=\"" + ItemUrl(item) + "\">" + H(item.title) + "</a>";
    if (item.markNew)
        out += " <img src=\"" + std::string(IMG) + "new.gif\" width=28 height=11 ALT=\"[new]\">";
    else if (item.decoyMarks)
        out += " <img src=\"" + std::string(IMG) + "upd.gif\" width=28 height=11 alt=\"[new]\">";
    if (item.markEscrow)
        out += " <img src=\"" + std::string(IMG) + "escrow.gif\" width=16 height=16 alt=\"エスクロー\">";
    else if (item.decoyMarks)
        out += " <img src=\"" + std::string(IMG) + "escrow2.gif\" width=16 height=16 ALT=\"エスクロー\">";
    if (item.markFeatured)
        out += " <img src=\"" + std::string(IMG) + "hot.gif\" width=16 height=16 alt=\"注目\">";
    else if (item.decoyMarks)
        out += " <img src=\"" + std::string(IMG) + "hot2.gif\" width=16 height=16 ALT=\"注目\">";
    // The bold number beside the seller is the length of the seller's name times 13. A
    // five-character name gives 65.
    out += "\n<br><font size=-2 color=\"#666666\">出品者：" + H(item.seller) + " <b>(" +
           std::to_string(item.seller.size() * 13) + ")</b></font>";
    // The quantity is shown only for lots of more than one.
    if (item.quantity > 1)
        out += " <font size=-2>数量：" + std::to_string(item.quantity) + "</font>";
    out += "</td>\n";
    out += "<td align=right><b>" + Formats::Yen(item.currentPrice) + " 円</b></td>\n";
    // Zero bids always gives "-", even when boldBids is set. boldBids only matters once there is
    // at least one bid.
    if (item.bids == 0)
        out += "<td align=center>-</td>\n";
    else if (item.boldBids)
        out += "<td align=center><b>" + std::to_string(item.bids) + "</b></td>\n";
    else
        out += "<td align=center>" + std::to_string(item.bids) + "</td>\n";
    std::string left = Formats::TimeLeft(item.endTime, now);
    // Anything ending within an hour is shown in red, and so is an auction already past its end,
    // because the difference is then negative.
    if (item.endTime - now < 3600)
        out += "<td nowrap align=right><font color=\"#ff0000\">" + left + "</font></td>\n";
    else
        out += "<td nowrap align=right>" + left + "</td>\n";
    // Each row is followed by a one-pixel separator row spanning all five columns, so a listing
    // has two table rows per item.
    out += "</tr>\n<tr><td colspan=5 height=1 bgcolor=\"#dddddd\"><img src=\"" + std::string(IMG) +
           "dot.gif\" width=1 height=1 alt=\"\"></td></tr>\n";
    return out;
}

static std::string ListingHeading()
{
    return "<tr bgcolor=\"#eeeeee\">\n<td width=\"1%\">&nbsp;</td>\n"
           "<td><font size=-1><nobr>商品名</nobr></font></td>\n"
           "<td align=right><font size=-1><nobr>現在の価格</nobr></font></td>\n"
           "<td align=center><font size=-1><nobr>入札</nobr></font></td>\n"
           "<td align=right><font size=-1><nobr>残り時間</nobr></font></td>\n</tr>\n";
}

// Fixed links to three category pages, the same on every search result page.
static std::string Sidebar()
{
    return "<table border=0 cellspacing=0 cellpadding=4 width=\"100%\" bgcolor=\"#f4f4f4\">\n"
           "<tr><td><font size=-1><b>注目のオークション</b>： "
           "<a href=\"http://list.vanto.test/jp/list/2084000192-category.html\">腕時計</a> / "
           "<a href=\"http://list.vanto.test/jp/list/2084000206-category.html\">陶磁器</a> / "
           "<a href=\"http://list.vanto.test/jp/list/2084000157-category.html\">ギター</a></font></td></tr>\n"
           "</table>\n";
}

Page VantoPages::SearchResults(const std::string& keyword, const ListingSlice& slice, const std::string& member,
                               std::time_t now)
{
    // The raw keyword goes to Header, which escapes the title itself. The body escapes it
    // separately.
    std::string out = Header("「" + keyword + "」の検索結果", member);
    out += "<table border=0 cellspacing=0 cellpadding=0 width=\"100%\"><tr><td>\n<font size=-1>"
           "<a href=\"http://www.vanto.test/\">Vanto!</a> &gt; <a href=\"http://list.vanto.test/\">オークション</a> &gt; "
           "検索結果</font>\n</td></tr></table>\n";
    out += "<br>\n<font size=+1><b>" + H(keyword) + "</b></font> の検索結果\n";
    out += ListingTop(slice);
    out += Sidebar();
    out += "<!-- results -->\n<table border=0 cellspacing=0 cellpadding=2 width=\"100%\">\n";
    out += ListingHeading();
    // The "no results" row is the only row when the slice is empty. The loop below then adds
    // nothing.
    if (slice.rows.empty())
        out += "<tr><td colspan=5 align=center><font size=-1>該当するオークションはありません。</font></td></tr>\n";
    for (const AuctionItem* item : slice.rows)
        out += ListingRow(*item, now);
    out += "</table>\n<!-- /results -->\n";
    out += "<table border=0 cellspacing=0 cellpadding=3 width=\"100%\"><tr><td align=right><font size=-1>" +
           PageNavigation(slice) + "</font></td></tr></table>\n";
    out += "<table border=0 cellspacing=0 cellpadding=4 width=\"100%\"><tr><td bgcolor=\"#eeeeff\"><font size=-1>"
           "検索のヒント： <b>スペース</b>で区切ると… "
           "<a href=\"http://help.vanto.test/auc/search.html\">詳しくはこちら</a></font></td></tr></table>\n";
    out += Footer(false);
    // The marker is the heading's time-left cell, which ListingHeading writes on every search
    // page, with or without results.
    return Vanto(std::move(out), "<nobr>残り時間</nobr>");
}

Page VantoPages::CategoryListing(const std::vector<const Category*>& trail, const std::vector<const Category*>& children,
                                 const ListingSlice& slice, const std::string& member, std::time_t now)
{
    // trail must not be empty; its last entry is the category shown. Breadcrumb links here are
    // host-relative paths, unlike the absolute ones that Trail writes on item pages.
    const Category& category = *trail.back();
    std::string out = Header(category.name, member);
    out += "<table border=0 cellspacing=0 cellpadding=0 width=\"100%\"><tr><td>\n<font size=-1>"
           "<a href=\"http://list.vanto.test/\">オークション</a>";
    for (const Category* step : trail)
        out += " &gt; <a href=\"" + CategoryPath(*step) + "\">" + H(step->name) + "</a>";
    out += "</font>\n</td></tr></table>\n";
    if (!children.empty()) {
        // The sub-categories, as the site's category pages list them.
        out += "<!-- categories -->\n<table border=0 cellspacing=0 cellpadding=3 width=\"100%\" bgcolor=\"#fff8e0\">\n<tr>";
        for (const Category* child : children)
            out += "<td><font size=-1><a href=\"" + CategoryPath(*child) + "\">" + H(child->name) + "</a></font></td>";
        out += "</tr>\n</table>\n<!-- /categories -->\n";
    }
    out += ListingTop(slice);
    // The hot and new filters are links back to this same category path with an f parameter added.
    // The "all" tab is shown as the selected one.
    out += "<table border=0 cellspacing=0 cellpadding=3><tr>\n<td bgcolor=\"#ffcc66\"><font size=-1>すべて</font></td>\n"
           "<td><font size=-1><a href=\"" + CategoryPath(category) + "?f=hot\">注目のオークション</a></font></td>\n"
           "<td><font size=-1><a href=\"" + CategoryPath(category) + "?f=new\">新着</a></font></td>\n</tr></table>\n";
    out += "<!-- results -->\n<table border=0 cellspacing=0 cellpadding=2 width=\"100%\">\n";
    // Shows slice.total, the count over every page, not the number of rows in this slice.
    out += "<tr><td colspan=5 bgcolor=\"#ffcc66\"><font size=-1><b>すべてのオークション</b>（" +
           std::to_string(slice.total) + "件）</font></td></tr>\n";
    out += ListingHeading();
    for (const AuctionItem* item : slice.rows)
        out += ListingRow(*item, now);
    out += "</table>\n<!-- /results -->\n";
    out += "<table border=0 cellspacing=0 cellpadding=3 width=\"100%\"><tr><td align=right><font size=-1>" +
           PageNavigation(slice) + "</font></td></tr></table>\n";
    out += Footer(false);
    // This bold heading appears only on category listings, which sets them apart from search
    // results that share the same row markup.
    return Vanto(std::move(out), "<b>すべてのオークション</b>");
}

Page VantoPages::CategoryIndex(const std::vector<Category>& categories, const std::string& member)
{
    std::string out = Header("カテゴリ一覧", member);
    out += "<table border=0 cellspacing=0 cellpadding=4 width=\"100%\">\n";
    // Uses the same indentation scheme as the Sorel top page, but with four non-breaking spaces
    // per depth level. Top categories are bold and deeper ones are in a smaller font.
    for (const Category& category : categories) {
        out += "<tr><td>";
        for (int d = 0; d < category.depth; ++d)
            out += "&nbsp;&nbsp;&nbsp;&nbsp;";
        out += category.depth == 0 ? "<b>" : "<font size=-1>";
        out += "<a href=\"" + CategoryPath(category) + "\">" + H(category.name) + "</a>";
        out += category.depth == 0 ? "</b>" : "</font>";
        out += "</td></tr>\n";
    }
    out += "</table>\n" + Footer(false);
    return Vanto(std::move(out), {});
}

Page VantoPages::MyStatus(MyList list, const std::vector<const AuctionItem*>& rows, const std::string& member,
                          std::time_t now)
{
    // titles is indexed by the MyList value converted to int. It needs one entry per enum value,
    // in the enum's order.
    static const char* const titles[] = {"ウォッチリスト（開催中）", "ウォッチリスト（終了分）", "入札中のオークション",
                                         "落札分"};
    // The two watch lists have five columns, ending in the time left. The bidding and won lists
    // add a sixth action column after the time left.
    const bool watch = list == MyList::WatchRunning || list == MyList::WatchEnded;
    std::string out = Header(std::string("マイ・オークション - ") + titles[static_cast<int>(list)], member);
    out += "<table border=0 cellspacing=0 cellpadding=4 width=\"100%\" bgcolor=\"#eeeeee\"><tr>\n"
           "<td><font size=-1><a href=\"/jp/show/mystatus?select=watchlist&watchclosed=0\">ウォッチリスト</a></font></td>\n"
           "<td><font size=-1><a href=\"/jp/show/mystatus?select=watchlist&s1=end&watchclosed=1\">終了分</a></font></td>\n"
           "<td><font size=-1><a href=\"/jp/show/mystatus?select=bidding\">入札中</a></font></td>\n"
           "<td><font size=-1><a href=\"/jp/show/mystatus?select=won\">落札分</a></font></td>\n</tr></table>\n";
    out += "<br>\n<font size=+1><b>" + std::string(titles[static_cast<int>(list)]) + "</b></font>　" +
           std::to_string(rows.size()) + "件\n<br>\n";
    out += "<form method=post action=\"/jp/config/mystatus_delete\">\n";
    out += "<table border=0 cellspacing=1 cellpadding=3 width=\"100%\" bgcolor=\"#999999\">\n";
    out += "<tr bgcolor=\"#dddddd\">\n<td><b><nobr><font size=-1>選択</font></nobr></b></td>\n"
           "<td><b><nobr><font size=-1>商品名</font></nobr></b></td>\n"
           "<td><b><nobr><font size=-1>現在の価格</font></nobr></b></td>\n"
           "<td><b><nobr><font size=-1>最高額入札者</font></nobr></b></td>\n";
    // heading ends the header row and also becomes the key marker, so a watch list and a bidding
    // or won list can be told apart by their final header cell.
    std::string heading = watch ? "残り時間</font></nobr></b></td></tr>" : "操作</font></nobr></b></td></tr>";
    if (watch)
        out += "<td><b><nobr><font size=-1>" + heading + "\n";
    else
        out += "<td><b><nobr><font size=-1>残り時間</font></nobr></b></td>\n<td><b><nobr><font size=-1>" + heading + "\n";
    for (const AuctionItem* item : rows) {
        // Every row carries a checkbox named aID holding the item id, for the delete form that
        // wraps the table.
        out += "<tr bgcolor=\"#ffffff\">\n<td align=center><input type=checkbox name=aID value=" + item->id + "></td>\n";
        out += "<td><a href=\"" + ItemUrl(*item) + "\">" + H(item->title) + "</a></td>\n";
        out += "<td align=right nowrap><b>" + Formats::Yen(item->currentPrice) + " 円</b></td>\n";
        // An item with no high bidder shows "-". Otherwise the bidder's name is linked to their
        // rating page.
        if (item->highBidder.empty())
            out += "<td align=center>-</td>\n";
        else
            out += "<td align=center><a href=\"http://user.vanto.test/jp/show/rating?userID=" + H(item->highBidder) +
                   "\">" + H(item->highBidder) + "</a></td>\n";
        out += "<td nowrap align=right>" + Formats::TimeLeft(item->endTime, now) + "</td>\n";
        // Only the bidding and won lists add a sixth cell, a rebid link or a contact-seller link.
        // Watch-list rows stop at the time left, matching their five-column heading.
        if (list == MyList::Bidding)
            out += "<td align=center nowrap><font size=-1><a href=\"" + ItemUrl(*item) + "\">再入札</a></font></td>\n";
        else if (list == MyList::Won)
            out += "<td align=center nowrap><font size=-1><a href=\"http://user.vanto.test/jp/show/contact?aID=" +
                   item->id + "\">出品者に連絡</a></font></td>\n";
        out += "</tr>\n";
    }
    // The whole table sits inside one form that posts the checked aID values to the delete action.
    out += "</table>\n<input type=submit value=\"選択したものを削除\">\n</form>\n";
    out += Footer(false);
    return Vanto(std::move(out), heading);
}

std::string VantoPages::ItemTitleBar(const AuctionItem& item)
{
    // The item id is inserted unescaped, while the title is escaped.
    return "<table border=0 cellspacing=0 cellpadding=3 width=\"100%\">\n<tr><td><font size=+1><b>" + H(item.title) +
           "</b></font></td>\n<td align=right nowrap><font size=-1>オークションID：" + item.id + "</font></td></tr>\n</table>\n";
}

// The tab line of an item's pages. Its exact line ends matter to readers:
// the item page breaks the line before "</font>", the others do not.
std::string VantoPages::ItemTabs(const AuctionItem& item, int current)
{
    // current selects the tab shown in bold: 0 for the description, 1 for the bid history and 2
    // for Q&A. The others become links on the item's own host.
    const std::string host = "http://" + ItemHost(item);
    std::string out = "<table border=0 cellspacing=0 cellpadding=3 width=\"100%\" bgcolor=\"#eeeeee\"><tr><td>\n<font size=-1>";
    out += current == 0 ? "<b>商品説明</b>" : "<a href=\"" + host + "/jp/auction/" + item.id + "\">商品説明</a>";
    out += " | ";
    out += current == 1 ? "<b>入札履歴</b>" : "<a href=\"" + host + "/jp/show/bid_hist?aID=" + item.id + "\">入札履歴</a>";
    out += " | ";
    // Only current 0 puts HB between the Q&A link and "</font>". The text "Q&A</a></font>"
    // therefore occurs on the bid-history page but not on the item or Q&A pages, and BidHistory
    // uses it as its marker.
    if (current == 2)
        out += "<b>Q&A</b></font>";
    else if (current == 0)
        out += "<a href=\"" + host + "/jp/show/qanda?aID=" + item.id + "\">Q&A</a>" + HB + "</font>";
    else
        out += "<a href=\"" + host + "/jp/show/qanda?aID=" + item.id + "\">Q&A</a></font>";
    out += "</td></tr></table>\n<br>" + HB;
    return out;
}

static std::string Trail(const std::vector<const Category*>& trail)
{
    // Breadcrumb for item pages, written with absolute list.vanto.test URLs because the item is
    // served from its own page host.
    std::string out = "<font size=-1><a href=\"http://list.vanto.test/\">オークション</a>";
    for (const Category* step : trail)
        out += " &gt; <a href=\"http://list.vanto.test" + VantoPages::CategoryPath(*step) + "\">" + H(step->name) + "</a>";
    return out + "</font>\n";
}

Page VantoPages::Item(const AuctionItem& item, const std::vector<const Category*>& trail, const std::string& member,
                      std::int64_t nowMs)
{
    // Whole seconds are used for the displayed times. nowMs itself is kept for EndedAt, which
    // receives the milliseconds.
    const std::time_t now = static_cast<std::time_t>(nowMs / 1000);
    std::string out = Header(item.title, member);
    out += Trail(trail) + ItemTitleBar(item) + ItemTabs(item, 0);
    out += "<table border=0 cellspacing=0 cellpadding=0 width=\"100%\"><tr><td valign=top width=\"60%\">\n";
    out += "<table border=0 cellspacing=0 cellpadding=2>\n";
    out += "<TR><TD>現在の価格：</TD><TD><b>" + Formats::Yen(item.currentPrice) + " 円</b></TD></TR>\n";
    out += "<TR><TD>残り時間：</TD><TD>" + Formats::TimeLeft(item.endTime, now) +
           " （<a href=\"javascript:openHelp('http://help.vanto.test/auc/time.html')\">詳細</a>）</TD></TR>\n";
    out += "<TR><TD>数量：</TD><TD>" + std::to_string(item.quantity) + "</TD></TR>\n";
    out += "<TR><TD>開始時の価格：</TD><TD>" + Formats::Yen(item.startPrice) + " 円</TD></TR>\n";
    out += "<TR><TD>入札件数：</TD><TD>" + std::to_string(item.bids) + " （<a href=\"http://" + ItemHost(item) +
           "/jp/show/bid_hist?aID=" + item.id + "\">履歴</a>）</TD></TR>\n";
    out += "<TR><TD>開始日時：</TD><TD>" + Formats::JapaneseDate(item.startTime) + "</TD></TR>\n";
    out += "<TR><TD>終了日時：</TD><TD>" + Formats::JapaneseDate(item.endTime) + "</TD></TR>\n";
    out += "<TR><TD>最高額入札者：</TD><TD>" + (item.highBidder.empty() ? std::string("-") : H(item.highBidder)) +
           "</TD></TR>\n";
    out += "<TR><TD>出品者：</TD><TD><a href=\"http://user.vanto.test/jp/show/rating?userID=" + item.seller + "\">" +
           H(item.seller) + "</a> （<b>評価</b>：" + std::to_string(item.seller.size() * 13) + "）</TD></TR>\n";
    // The desired price row appears only when desiredPrice is above zero.
    if (item.desiredPrice > 0)
        out += "<TR><TD bgcolor=ffffcc><b>希望落札価格：</b></TD><TD bgcolor=ffffcc><b>" +
               Formats::Yen(item.desiredPrice) + " 円</b></TD></TR>\n";
    out += "</table>\n";
    // The reserve notice appears only when a reserve price is set. ReserveMet picks between the
    // met and the not-yet-met wording.
    if (item.reservePrice > 0) {
        if (item.ReserveMet())
            out += "<font size=-1>・設定された<b>最低落札価格</b>に達しています。</font><br>\n";
        else
            out += "<font size=-1>・設定された<b>最低落札価格</b>に<b><font color=red>まだ達していません。</font></b><br>\n</font>";
    }
    out += "</td>\n<td valign=top align=center><img src=\"http://img.vanto.test/auc/" + item.id +
           "_1.jpg\" width=200 height=150 alt=\"商品画像\" border=1></td></tr></table>\n";
    out += "<hr size=1 noshade>\n<table border=0 cellspacing=0 cellpadding=6 width=\"100%\"><tr><td>\n<font size=-1>";
    // HTML descriptions are inserted as they are, and plain ones are escaped first. Either way,
    // each line feed is then turned into a break tag.
    std::string description = item.descriptionIsHtml ? item.description : H(item.description);
    // Each replacement puts the 5-character "<br>\n" where the line feed was, so the next search
    // starts at at+5, just past the inserted line feed. Starting any earlier would find that line
    // feed again and loop forever. For example, "a\nb" becomes "a<br>\nb".
    for (size_t at = description.find('\n'); at != std::string::npos; at = description.find('\n', at + 5))
        description.replace(at, 1, "<br>\n");
    out += description + "</font>\n</td></tr></table>\n<hr size=1 noshade>\n";
    // An ended auction replaces the bid form with a closing notice. A signed-in member also gets a
    // won or lost line.
    if (item.EndedAt(nowMs)) {
        out += "<center><font color=red><b>このオークションは終了しました。</b></font></center>\n";
        if (!member.empty()) {
            bool bid = std::any_of(item.history.begin(), item.history.end(),
                                   [&](const BidRecord& record) { return record.bidder == member; });
            // Winning needs both the top bid and a met reserve. A member who bid at all but fails
            // either test, including a high bidder below the reserve, sees the lost text. A member
            // who never bid sees neither line.
            if (item.highBidder == member && item.ReserveMet())
                out += "<center><b>" + std::string(WON_TEXT) + "</b></center>\n";
            else if (bid)
                out += "<center><b>" + std::string(LOST_TEXT) + "</b></center>\n";
        }
    } else {
        // The amount field is prefilled with BidRules::MinimumBid for the item's current state.
        const long minimum = BidRules::MinimumBid(item);
        out += "<table border=0 cellpadding=6 cellspacing=0 width=\"100%\" bgcolor=\"#ffffcc\"><tr><td>\n";
        out += "<form action=\"http://" + ItemHost(item) + "/jp/show/bid_preview?\" method=get>\n";
        out += "<input type=hidden NAME=ItemID VALUE=" + item.id + ">\n";
        out += "<input type=hidden name=itemStyles VALUE=\"0\">\n";
        out += "<input type=hidden name=sellerNegative VALUE=0>\n";
        out += "<input type=hidden name=login value=" + H(member) + ">\n";
        out += "<input type=hidden name=cc VALUE=jp>\n";
        out += "<input type=hidden name=Quantity value=" + std::to_string(item.quantity) + ">\n";
        // bidType is 2 for a lot of more than one and 1 otherwise. Multi-item lots also get a
        // Partial field that starts at 1.
        out += "<input type=\"hidden\" name=\"bidType\" value=\"" + std::string(item.quantity > 1 ? "2" : "1") + "\">\n";
        out += "<font size=-1><b>入札する</b></font><br>\n";
        out += "<font size=-1>入札金額：</font><input type=text name=Bid size=10 value=\"" + std::to_string(minimum) +
               "\"> 円<br>\n";
        if (item.quantity > 1)
            out += "<font size=-1>個数：</font><input type=text name=Partial size=3 value=\"1\"><br>\n";
        out += "<font size=-1>パスワード：</font><input type=password name=passwd size=12><br>\n";
        out += "<input type=submit value=\"入札する\">\n</form>\n</td></tr></table>\n";
    }
    // The watch-list link uses "edit" plus the host number, empty for host 0, mirroring how
    // ItemHost names page hosts.
    out += "<table border=0 cellspacing=0 cellpadding=3 width=\"100%\"><tr><td align=right><font size=-1>"
           "<a href=\"http://edit" + (item.host == 0 ? std::string() : std::to_string(item.host)) +
           ".vanto.test/jp/config/remember?aID=" + item.id + "\">ウォッチリストに追加</a></font></td></tr></table>\n";
    out += Footer(true);
    return Vanto(std::move(out), ITEM_PAGE_FOOTER);
}

Page VantoPages::BidHistory(const AuctionItem& item, const std::string& member, std::time_t now)
{
    std::string out = Header(item.title + " - 入札履歴", member);
    out += ItemTitleBar(item) + ItemTabs(item, 1);
    out += "<CENTER>\n<table border=0 cellspacing=1 cellpadding=3 width=\"90%\" bgcolor=\"#999999\">\n";
    out += "<tr bgcolor=\"#dddddd\"><th><font size=-1>入札者</font></th><th><font size=-1>入札額</font></th>"
           "<th><font size=-1>日時</font></th></tr>\n";
    if (item.history.empty())
        out += "<tr bgcolor=\"#ffffff\"><td colspan=3 align=center><font size=-1>入札はまだありません。</font></td></tr>\n";
    // Walks the history from its last record to its first.
    for (auto it = item.history.rbegin(); it != item.history.rend(); ++it)
        out += "<tr bgcolor=\"#ffffff\"><td><font size=-1>" + H(it->bidder) + "</font></td><td align=right><font size=-1>" +
               Formats::Yen(it->amount) + " 円</font></td><td><font size=-1>" + Formats::HistoryDate(it->when) +
               "</font></td></tr>\n";
    // A history with no records shows a single "no bids yet" row, and the time left still follows
    // the table.
    out += "</table>\n<font size=-1>残り時間：" + Formats::TimeLeft(item.endTime, now) + "</font>\n</CENTER>" + HB;
    out += Footer(true);
    return Vanto(std::move(out), "Q&A</a></font>");
}

Page VantoPages::Questions(const AuctionItem& item, const std::string& member)
{
    std::string out = Header(item.title + " - Q&A", member);
    out += ItemTitleBar(item) + ItemTabs(item, 2);
    out += "<table border=0 cellspacing=1 cellpadding=3 width=\"100%\" bgcolor=\"#999999\">\n";
    out += "<TR bgcolor=\"#dddddd\"><TH><FONT SIZE=-1 color=000000>番号</FONT></TH>"
           "<TH><FONT SIZE=-1 color=000000>質問と回答</FONT></TH>"
           "<TH><FONT SIZE=-1 color=000000>日時</FONT></TH></TR>" + HB;
    if (item.questions.empty())
        out += "<TR bgcolor=\"#ffffff\"><TD colspan=3 align=center><FONT SIZE=-1>質問はまだありません。</FONT></TD></TR>\n";
    // Questions are numbered from 1 in the order stored. An empty answer is shown as
    // QuestionDesk::NOT_ANSWERED.
    int number = 1;
    for (const Question& question : item.questions) {
        out += "<TR bgcolor=\"#ffffff\"><TD align=center><FONT SIZE=-1>" + std::to_string(number++) + "</FONT></TD>\n";
        out += "<TD><FONT SIZE=-1><b>質問</b>（" + H(question.asker) + "）：" + H(question.text) + "<br>\n<b>回答</b>：" +
               H(question.answer.empty() ? QuestionDesk::NOT_ANSWERED : question.answer) + "</FONT></TD>\n";
        out += "<TD nowrap><FONT SIZE=-1>" + Formats::HistoryDate(question.when) + "</FONT></TD></TR>\n";
    }
    out += "</table>\n<br>\n";
    // The question form posts to the item's own host, carrying the item id in aID.
    out += "<FORM METHOD=post ACTION=\"http://" + ItemHost(item) + "/jp/config/question\">\n";
    out += "<input type=hidden name=aID value=" + item.id + ">\n<FONT SIZE=-1>出品者への質問：</FONT><br>\n"
           "<textarea name=comment rows=4 cols=50 wrap=virtual></textarea><br>\n"
           "<input type=submit value=\"質問する\">\n</FORM>\n";
    out += Footer(true);
    // The upper-case form opening is written only by this page, so it serves as the Q&A page's
    // marker.
    return Vanto(std::move(out), "<FORM METHOD=post ACTION=");
}

Page VantoPages::QuestionAccepted(const AuctionItem& item, const std::string& member)
{
    std::string out = Header(item.title + " - 質問", member);
    out += ItemTitleBar(item);
    out += "<center>\n<font size=+1><b>" + std::string(QuestionDesk::ACCEPTED_TEXT) + "</b></font><br>\n"
           "<font size=-1>出品者から回答があると、Q&amp;Aのページに表示されます。</font><br>\n"
           "<a href=\"http://" + ItemHost(item) + "/jp/show/qanda?aID=" + item.id + "\">Q&amp;Aを見る</a>\n</center>\n";
    out += Footer(false);
    // The accepted text is both the page's headline and its marker.
    return Vanto(std::move(out), QuestionDesk::ACCEPTED_TEXT);
}

Page VantoPages::BidConfirm(const AuctionItem& item, long amount, int quantity, const std::string& member,
                            const std::string& token)
{
    std::string out = Header("入札の確認", member);
    out += "<center><font size=+1><b>入札の確認</b></font></center>\n<br>\n";
    out += "<table border=0 cellspacing=0 cellpadding=4 width=\"100%\"><tr><td bgcolor=\"#ffffcc\"><font size=-1>"
           "以下の内容で入札します。よろしければ「入札」ボタンを押してください。</font></td></tr></table>\n";
    // The confirm form resubmits by GET to placebid on the item's host. It carries the token in
    // the hidden field a along with the amount and quantity chosen on the item page.
    out += "<form action=\"http://" + ItemHost(item) + "/jp/config/placebid\" method=GET>\n";
    out += "<input type=hidden name=itemStyles value=\"0\">\n";
    out += "<input type=hidden NAME=ItemID VALUE=" + item.id + ">\n";
    out += "<input type=hidden name=login value=\"" + H(member) + "\">\n";
    out += "<input type=hidden name=cc VALUE=jp>\n";
    out += "<input type=hidden name=Quantity value=" + std::to_string(item.quantity) + ">\n";
    out += "<input type=hidden name=bidType value=" + std::string(item.quantity > 1 ? "2" : "1") + ">\n";
    out += "<input type=hidden NAME=a value=\"" + token + "\">\n";
    out += "<input type=hidden name=Bid value=" + std::to_string(amount) + ">\n";
    out += "<input type=hidden name=Partial value=" + std::to_string(quantity) + ">\n";
    out += "<table border=0 cellspacing=0 cellpadding=3>\n";
    out += "<TR><TD><font size=-1>商品タイトル：</font></TD><TD><font size=-1><A HREF=\"" + ItemUrl(item) + "\">" +
           H(item.title) + "</font></A></TD></TR>\n";
    out += "<TR><TD><font size=-1>現在の価格：</font></TD><TD><font color=000000>" + Formats::Yen(item.currentPrice) +
           " 円</font></TD></TR>\n";
    out += "<TR><TD><font size=-1>あなたの最高入札額：</font></TD><TD nowrap><font color=000000>" + Formats::Yen(amount) +
           " 円 </font></TD></TR>\n";
    out += "<TR><TD><font size=-1>数量：</font></TD><TD><font size=-1>" + std::to_string(quantity) + "</font></TD></TR>\n";
    out += "</table>\n<font size=-1>パスワード：</font><input type=password name=passwd size=12>\n"
           "<input type=submit value=\"入札\">\n</form>\n";
    out += Footer(false);
    return Vanto(std::move(out), "<form action=");
}

Page VantoPages::Rebid(const AuctionItem& item, long yourBid, long needed, int quantity, const std::string& action,
                       const std::string& token, const std::string& member)
{
    std::string out = Header("再入札", member);
    out += "<table border=0 cellspacing=0 cellpadding=4 width=\"100%\"><tr><td>"
           "<big><font ><b>Vanto!オークション - 再入札</b></font></big></td></tr></table>\n";
    out += "<font color=red size=-1>自動入札により、あなたの入札額を上回る入札がありました。</font><br>\n";
    out += "<table border=0 cellspacing=0 cellpadding=4><tr><td>\n";
    // The form's action comes from the caller, so the rebid can point wherever the caller chooses.
    // The Bid field is prefilled with needed, the amount this page gives for becoming the highest
    // bidder.
    out += "<FORM action=\"" + action + "\" method=GET>\n";
    out += "<input type=hidden NAME=ItemID VALUE=" + item.id + ">\n";
    out += "<input type=hidden NAME=a value=" + token + ">\n";
    out += "<input type=hidden name=Quantity value=" + std::to_string(item.quantity) + ">\n";
    out += "<table border=0 cellspacing=0 cellpadding=3>\n";
    out += "<TR><TD><font size=-1>商品タイトル：</font></TD><TD><font size=-1>" + H(item.title) + "</font></TD></TR>\n";
    out += "<TR><TD><font size=-1>最高入札額にするための額：</font></TD><TD><font color=000000>" + Formats::Yen(needed) +
           " 円</font></TD></TR>\n";
    // The member's bid is written as a bare amount: readers offer it back as
    // the next amount.
    out += "<TR><TD><font size=-1>あなたの現在の入札額：</font></TD><TD><font color=000000>" + Formats::Yen(yourBid) +
           "</font></TD></TR>\n";
    out += "<TR><TD><font size=-1>数量：</font></TD><TD><font size=-1>" + std::to_string(quantity) + "</font></TD></TR>\n";
    out += "</table>\n<font size=-1>入札金額：</font><input type=text name=Bid size=10 value=\"" + std::to_string(needed) +
           "\"> 円\n<input type=submit value=\"再入札\">\n</form></td></tr></table>\n";
    out += Footer(false);
    return Vanto(std::move(out), "<big><font ><b>Vanto!オークション - 再入札</b></font></big>");
}

Page VantoPages::Highest(const AuctionItem& item, long amount, const std::string& member)
{
    std::string out = Header("入札完了", member);
    out += "<table border=0 cellspacing=0 cellpadding=6 width=\"100%\"><tr><td bgcolor=\"#eeffee\">\n";
    // Shows both the member's amount and the item's current price. The marker includes the break
    // tag that sits inside the bold element.
    out += "<b>あなたの入札額が現在の最高値です。<br>\n</b><font size=-1>入札額：" + Formats::Yen(amount) +
           " 円　現在の価格：" + Formats::Yen(item.currentPrice) + " 円</font>\n";
    out += "</td></tr></table>\n<font size=-1><a href=\"" + ItemUrl(item) + "\">商品ページへ戻る</a></font>\n";
    out += Footer(false);
    return Vanto(std::move(out), "<b>あなたの入札額が現在の最高値です。<br>");
}

Page VantoPages::Error(const std::string& message, const std::string& member)
{
    std::string out = Header("エラー", member);
    // The message is escaped. The back link relies on the browser's history rather than on a
    // server URL.
    out += "<table border=0 cellspacing=0 cellpadding=8 width=\"100%\"><tr><td bgcolor=\"#fff0f0\">\n"
           "<font color=red><b>エラー</b></font><br>\n<font size=-1>" + H(message) + "</font>\n</td></tr></table>\n";
    out += "<font size=-1><a href=\"javascript:history.back()\">前のページに戻る</a></font>\n";
    out += Footer(false);
    return Vanto(std::move(out), {});
}

Page VantoPages::SignIn(bool failed, const std::string& member)
{
    std::string out = Header("ログイン", member);
    out += "<center>\n<table border=0 cellspacing=0 cellpadding=8 bgcolor=\"#f4f4f4\"><tr><td>\n";
    out += "<font size=+1><b>Vanto! ID でログイン</b></font><br>\n";
    // failed chooses between the wrong ID or password notice and the plain sign-in prompt. The
    // form then sends the ID and password by GET to the auth URL.
    if (failed)
        out += "<font color=red size=-1>IDまたはパスワードが正しくありません。</font><br>\n";
    else
        out += "<font size=-1>このページを見るにはログインが必要です。</font><br>\n";
    out += "<form method=get action=\"http://login.vanto.test/jp/signin/auth\">\n";
    out += "<table border=0 cellspacing=0 cellpadding=3>\n";
    out += "<tr><td><font size=-1>Vanto! ID：</font></td><td><input type=text name=login size=20></td></tr>\n";
    out += "<tr><td><font size=-1>パスワード：</font></td><td><input type=password name=passwd size=20></td></tr>\n";
    out += "</table>\n<input type=submit value=\"ログイン\">\n</form>\n</td></tr></table>\n</center>\n";
    out += Footer(false);
    return Vanto(std::move(out), {});
}

Page VantoPages::SignedIn(const std::string& member)
{
    std::string out = Header("ログインしました", member);
    // Links straight to the running watch list, the same target as the first tab of MyStatus.
    out += "<center>\n<font size=+1><b>ログインしました</b></font><br>\n<font size=-1>ようこそ、" + H(member) +
           "さん。</font><br>\n<a href=\"http://user.vanto.test/jp/show/mystatus?select=watchlist&watchclosed=0\">"
           "マイ・オークションへ</a>\n</center>\n";
    out += Footer(false);
    return Vanto(std::move(out), {});
}

Page VantoPages::Remembered(const AuctionItem& item, const std::string& member)
{
    std::string out = Header("ウォッチリストに追加", member);
    // Confirms the addition by the item's escaped title and links back to the item on its own
    // host.
    out += "<center>\n<font size=-1>「" + H(item.title) + "」をウォッチリストに追加しました。</font><br>\n"
           "<a href=\"" + ItemUrl(item) + "\">商品ページへ戻る</a>\n</center>\n";
    out += Footer(false);
    return Vanto(std::move(out), {});
}

} // namespace sitesim
