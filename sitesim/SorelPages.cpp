/*
 * Builds the Shift_JIS pages of the Sorel site as HTML strings: the top category index, category
 * listings paged by PAGE_SIZE, an item page and a 404 page. Each page is made of Header, its own
 * body and Footer joined together, then wrapped by Sorel into a Page whose key marker is either
 * empty or a text the page always contains. Titles and category names go through H for HTML
 * escaping. Paths come from CategoryPath and ItemPath, so listing rows, trails and item links
 * agree. The functions keep no state and read only the categories and items passed to them.
 */
#include "SorelPages.h"

#include "Formats.h"
#include "TextCodec.h"

#include <algorithm>

namespace sitesim {

namespace {

// Every title, item name and category name put into markup goes through this, so a name holding
// "<" or "&" cannot break the page's tags.
std::string H(const std::string& text)
{
    return TextCodec::HtmlEscape(text);
}

} // namespace

std::string SorelPages::CategoryPath(const Category& category)
{
    // A category with number 12 gets "/cat/12/". Listing pages reuse this path with "?page=N"
    // added.
    return "/cat/" + std::to_string(category.number) + "/";
}

std::string SorelPages::ItemPath(const SorelItem& item)
{
    return "/item/" + item.id + ".html";
}

Page SorelPages::Sorel(std::string text, std::string keyMarker)
{
    // The key marker goes into Page::Text along with the text. Every caller passes either nothing
    // or a string that its own page always contains.
    return Page::Text(Page::Charset::ShiftJis, std::move(text), std::move(keyMarker));
}

std::string SorelPages::Header(const std::string& title)
{
    // The meta tag declares Shift_JIS, matching the charset Sorel gives to Page::Text. The title
    // is escaped, but the rest of the head is fixed text.
    std::string out = "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\n";
    out += "<title>Sorelオークション - " + H(title) + "</title>\n";
    // The chk script makes the browser refuse to submit the search form while its q field is
    // empty. The server gets no such check from this markup.
    out += "<script type=\"text/javascript\">\n<!--\nfunction chk(f) { return f.q.value != \"\"; }\n// -->\n</script>\n";
    out += "</head>\n<body bgcolor=\"#ffffff\" text=\"#000000\">\n";
    out += "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n<tr>\n"
           "<td><a href=\"/\"><img src=\"/img/logo.gif\" width=\"180\" height=\"40\" border=\"0\" alt=\"Sorel\"></a></td>\n"
           "<td align=\"right\"><font size=\"2\"><a href=\"/help/\">ヘルプ</a> | <a href=\"/my/\">マイページ</a></font></td>\n"
           "</tr>\n</table>\n";
    out += "<form method=\"get\" action=\"/search/\" onsubmit=\"return chk(this)\">\n"
           "<input type=\"text\" name=\"q\" size=\"30\"> <input type=\"submit\" value=\"検索\">\n</form>\n";
    return out;
}

std::string SorelPages::Footer()
{
    return "<hr>\n<center><font size=\"2\">Copyright (C) 2002 Sorel Co., Ltd.</font></center>\n</body>\n</html>\n";
}

// A listing row: four line feeds before it, its cells in a fixed order.
std::string SorelPages::Row(const SorelItem& item)
{
    // Price and bid cells each have a fallback. priceHidden swaps the yen amount for a fixed word,
    // and bidsAsWord swaps the count for a fixed word whatever bids holds.
    std::string out = HB + HB + HB + HB + "<tr bgcolor=\"#ffffff\">\n";
    out += "<td width=\"40\" align=\"center\"><a href=\"" + ItemPath(item) + "\"><img src=\"/img/thumb/" + item.id +
           ".jpg\" width=\"40\" height=\"30\" border=\"0\"></a></td>\n";
    out += "<td><font size=\"2\"><a href=\"" + ItemPath(item) + "\">" + H(item.title) + "</a></font></td>\n";
    out += "<td align=\"right\" nowrap><font size=\"2\">" +
           (item.priceHidden ? std::string("非公開") : Formats::Yen(item.price) + "円") + "</font></td>\n";
    out += "<td align=\"center\" nowrap><font size=\"2\">" + Formats::SorelDate(item.endTime) + "</font></td>\n";
    out += "<td align=\"right\"><font size=\"2\">" +
           (item.bidsAsWord ? std::string("なし") : std::to_string(item.bids)) + "</font></td>\n";
    out += "</tr>" + HB;
    return out;
}

Page SorelPages::CategoryListing(const std::vector<const Category*>& trail, const std::vector<const Category*>& children,
                                 const std::vector<const SorelItem*>& items, int page)
{
    // trail must not be empty: its last entry is the category being listed, and the entries before
    // it form the breadcrumb.
    const Category& category = *trail.back();
    const int total = static_cast<int>(items.size());
    // The page count rounds up and is never below 1, so an empty category still shows "1/1". The
    // requested page is then clamped into range. For example, with a PAGE_SIZE of 20, 45 items
    // give 3 pages, and page 7 or page 0 is shown as page 3 or page 1.
    const int pages = std::max(1, (total + PAGE_SIZE - 1) / PAGE_SIZE);
    page = std::clamp(page, 1, pages);
    std::string out = Header(category.name);
    out += "<font size=\"2\"><a href=\"/\">トップ</a>";
    for (const Category* step : trail)
        out += " &gt; <a href=\"" + CategoryPath(*step) + "\">" + H(step->name) + "</a>";
    out += "</font><br>\n";
    out += "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"3\">\n<tr>\n"
           "<td><font size=\"3\"><b>" + H(category.name) + "</b></font></td>\n"
           "<td align=\"right\"><font size=\"2\"><a href=\"/sell/?cat=" + std::to_string(category.number) +
           "\">このカテゴリに出品</a></font></td>\n</tr>\n</table>\n";
    if (!children.empty()) {
        out += "<!-- categories -->\n<table border=\"0\" cellspacing=\"0\" cellpadding=\"2\"><tr>";
        for (const Category* child : children)
            out += "<td><font size=\"2\"><a href=\"" + CategoryPath(*child) + "\">" + H(child->name) + "</a></font></td>";
        out += "</tr></table>\n<!-- /categories -->\n";
    }
    // The count shown is the whole category's total, not the number of rows on this page.
    out += "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>\n"
           "<td width=\"50%\"><font size=\"2\">" + H(category.name) + "の商品一覧（全" + std::to_string(total) +
           "件）</font></td>\n"
           "<td width=\"50%\" align=\"right\"><font size=\"2\">並び順：新着順</font></td>\n</tr>\n</table>\n";
    out += "<table width=\"100%\" border=\"0\" cellspacing=\"1\" cellpadding=\"3\" bgcolor=\"#cccccc\">\n";
    out += "<tr bgcolor=\"#eeeeee\">\n<td>&nbsp;</td>\n<td><font size=\"2\"><b>商品名</b></font></td>\n"
           "<td><font size=\"2\"><b>現在価格</b></font></td>\n<td><font size=\"2\"><b>終了日時</b></font></td>\n"
           "<td><font size=\"2\"><b>入札数</b></font></td>\n</tr>" + HB;
    // Page 2 at a size of 20 starts at index 20 and stops at 40 or at total, whichever is smaller.
    // The last page may therefore hold fewer rows.
    const int first = (page - 1) * PAGE_SIZE;
    for (int i = first; i < std::min(total, first + PAGE_SIZE); ++i)
        out += Row(*items[static_cast<size_t>(i)]);
    out += "</table>\n";
    out += "<div align=\"right\"><font size=\"2\">";
    // The previous and next links appear only when such a page exists. The first and last pages
    // show a bare "page/pages" on the side that has no link.
    if (page > 1)
        out += "<a href=\"" + CategoryPath(category) + "?page=" + std::to_string(page - 1) + "\">前へ</a> ";
    out += std::to_string(page) + "/" + std::to_string(pages);
    if (page < pages)
        out += " <a href=\"" + CategoryPath(category) + "?page=" + std::to_string(page + 1) + "\">次へ</a>";
    out += "</font></div>\n";
    out += Footer();
    // The marker is the sell link's text, which every category page carries whether or not it has
    // items.
    return Sorel(std::move(out), "このカテゴリに出品");
}

Page SorelPages::Top(const std::vector<Category>& categories)
{
    std::string out = Header("トップ");
    out += "<table border=\"0\" cellspacing=\"0\" cellpadding=\"3\">\n";
    // Categories are written in the vector's order. Only depth sets the indentation, three
    // non-breaking spaces per level, so the vector must already list each child after its parent
    // for the tree to read right.
    for (const Category& category : categories) {
        out += "<tr><td><font size=\"2\">";
        for (int d = 0; d < category.depth; ++d)
            out += "&nbsp;&nbsp;&nbsp;";
        // The top categories in bold, their sub-categories under them.
        const bool top = category.depth == 0;
        out += std::string(top ? "<b>" : "") + "<a href=\"" + CategoryPath(category) + "\">" + H(category.name) + "</a>" +
               (top ? "</b>" : "") + "</font></td></tr>\n";
    }
    out += "</table>\n" + Footer();
    return Sorel(std::move(out), {});
}

Page SorelPages::Item(const SorelItem& item, std::time_t now)
{
    // Unlike a listing row, the item page always shows the numeric bid count and ignores
    // bidsAsWord. It also adds the time left, measured against now.
    std::string out = Header(item.title);
    out += "<h3>" + H(item.title) + "</h3>\n";
    out += "<img src=\"/img/photo/" + item.id + ".jpg\" width=\"200\" height=\"150\" border=\"1\" alt=\"商品画像\"><br>\n";
    out += "<table border=\"0\" cellspacing=\"0\" cellpadding=\"3\">\n";
    out += "<tr><td><font size=\"2\">現在価格</font></td><td><font size=\"2\">" +
           (item.priceHidden ? std::string("非公開") : Formats::Yen(item.price) + "円") + "</font></td></tr>\n";
    out += "<tr><td><font size=\"2\">終了日時</font></td><td><font size=\"2\">" + Formats::SorelDate(item.endTime) +
           "（残り" + Formats::TimeLeft(item.endTime, now) + "）</font></td></tr>\n";
    out += "<tr><td><font size=\"2\">入札数</font></td><td><font size=\"2\">" + std::to_string(item.bids) +
           "</font></td></tr>\n</table>\n";
    out += Footer();
    return Sorel(std::move(out), {});
}

Page SorelPages::NotFound()
{
    // The page keeps the normal header and footer and only changes its status to 404.
    Page page = Sorel(Header("ページが見つかりません") + "<p>お探しのページは見つかりませんでした。</p>\n" + Footer(), {});
    page.status = 404;
    return page;
}

} // namespace sitesim
