/*
 * Builds both sites' category lists by walking their pages depth first and writing each list as
 * one file. ReadSite fetches a site's top page and takes its bold links as level 0 rows, then
 * ReadBelow fetches each category page, takes the links inside the marked block and recurses into
 * each before the next. The rows therefore come out as each parent followed by all of its
 * descendants, the order that ListText and UpdateBelow rely on. All calls share visited_ and the
 * progress dialog. A failure or a cancel closes the dialog and returns false up every level, so
 * Write is never reached for that site.
 */
#include "app/CategoryListUpdate.h"

#include "base/MessageBox.h"
#include "base/NetworkOperation.h"
#include "net/AtomicFile.h"
#include "net/FetchWait.h"
#include "net/JString.h"
#include "net/PageFetch.h"
#include "net/SiteRequests.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace kelo {
namespace {

constexpr const char* MESSAGE_FETCH_FAILED = "ｶﾃｺﾞﾘ一覧の取得に失敗しました(0D0002)";
constexpr const char* MESSAGE_PARSE_FAILED = "ｶﾃｺﾞﾘ一覧の解析に失敗しました(0D0004)";
constexpr const char* MESSAGE_WRITE_FAILED = "ｶﾃｺﾞﾘ一覧の保存に失敗しました(0D0005)";
constexpr std::string_view STATUS_READING = "ｶﾃｺﾞﾘ一覧を読み込み中...";

// A site's top page names its top categories in bold; a category page keeps
// its sub-categories in one marked block.
constexpr std::string_view TOP_LINK = "<b><a href=\"";
constexpr std::string_view BLOCK_START = "<!-- categories -->";
constexpr std::string_view BLOCK_END = "<!-- /categories -->";
constexpr std::string_view LINK = "<a href=\"";

// The depths the tree and its files take, and a bound on a site that would
// keep naming new categories.
constexpr int MAX_LEVEL = 9;
// The cap is checked only in ReadBelow, before each sub-category; top categories are still
// appended, and pages are still fetched, once it is reached.
constexpr std::size_t MAX_CATEGORIES = 5000;
// What the list readers take back: a line of at most 179 bytes with its line
// feed, and on the secondary site no column over 99 bytes.
constexpr std::size_t MAX_LINE_BYTES = 179;
// RowFits applies both bounds: the line bound to every row, the column bound only to the secondary
// site.
constexpr std::size_t MAX_SOREL_COLUMN_BYTES = 99;

// href is the attribute exactly as the page gives it; name is the link text with markup stripped
// and tabs turned into spaces.
struct CategoryLink {
    std::string href;
    std::string name;
};

// Scans for each start marker. The href runs to the next quote, and the name runs from the next
// '>' after that quote to the next "</a>". Example: `<a href="/x/">Cars</a>` with LINK gives href
// "/x/" and name "Cars".
std::vector<CategoryLink> LinksIn(std::string_view text, std::string_view start) {
    std::vector<CategoryLink> links;
    for (long at = FindMarker(text, start, 0); at >= 0; at = FindMarker(text, start, at)) {
        at += static_cast<long>(start.size());
        CategoryLink link;
        const long hrefEnd = FindMarker(text, "\"", at);
        const long nameStart = hrefEnd < 0 ? -1 : FindMarker(text, ">", hrefEnd);
        const long nameEnd = nameStart < 0 ? -1 : FindMarker(text, "</a>", nameStart);
        // A link with no closing anchor ends the scan; the links found before it are kept.
        if (nameEnd < 0)
            break;
        link.href = text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(hrefEnd - at));
        StripMarkup(text.substr(static_cast<std::size_t>(nameStart + 1), static_cast<std::size_t>(nameEnd - nameStart - 1)),
                    link.name, false);
        // A tab would split the row when the file is read back.
        std::replace(link.name.begin(), link.name.end(), '\t', ' ');
        // A link with an empty href or an empty name is dropped and the scan goes on.
        if (!link.href.empty() && !link.name.empty())
            links.push_back(std::move(link));
        // The next search starts at the closing anchor, so no match is taken from inside this
        // link's text.
        at = nameEnd;
    }
    return links;
}

const char* SiteHost(CategorySite site) { return site == CategorySite::Primary ? PRIMARY_LIST_HOST : SECONDARY_HOST; }

// The +1 counts a byte for the line end. Example: a 178-byte line gives 179 and fits, while a
// 179-byte line gives 180 and is refused. A primary row needs only the length test; a secondary
// row also needs Url and Name each at most 99 bytes.
bool RowFits(CategorySite site, const std::string& line, const CategoryEntry& row) {
    if (line.size() + 1 > MAX_LINE_BYTES)
        return false;
    return site == CategorySite::Primary ||
           (row.Url.size() <= MAX_SOREL_COLUMN_BYTES && row.Name.size() <= MAX_SOREL_COLUMN_BYTES);
}

} // namespace

std::string CategoryListUpdate::FileName(CategorySite site) {
    return site == CategorySite::Primary ? "category.lst" : "sorel.lst";
}

std::string CategoryListUpdate::ListUrl(CategorySite site, const std::string& href, int level) {
    std::string server;
    std::string object;
    const bool absolute = ParseUrl(href, server, object);
    if (site == CategorySite::Secondary)
        return absolute && server == SECONDARY_HOST ? object : href;
    // The primary list names its top categories by their whole address and
    // the others as paths on the list host; the listing takes both.
    if (level == 0 && !absolute)
        return std::string("http://") + PRIMARY_LIST_HOST + href;
    return href;
}

// Each row becomes Url, tab, Name, tab, Level and CRLF. A row that does not fit is skipped
// together with the rows after it that have a greater Level, which is its subtree in depth-first
// order. Example: with levels 0,1,2,1,0 and row 1 too long, rows 1 and 2 go, and row 3 (level 1)
// is kept.
std::string CategoryListUpdate::ListText(CategorySite site, const CategoryList& rows) {
    std::string text;
    for (std::size_t i = 0; i < rows.size();) {
        const CategoryEntry& row = rows[i];
        const std::string line = row.Url + "\t" + row.Name + "\t" + std::to_string(row.Level);
        // i moves past the row before the test, so the skip loop starts at its first child.
        ++i;
        if (RowFits(site, line, row)) {
            text += line + "\r\n";
            continue;
        }
        while (i < rows.size() && rows[i].Level > row.Level)
            ++i;
    }
    return text;
}

// The dialog is closed before the message box, so the box is not left under an open progress line.
void CategoryListUpdate::Fail(const char* message) {
    progress_.Close();
    ShowMessageBox(message, MessageIcon::Exclamation, MessageButtons::Ok);
}

// A url that ParseUrl does not take as absolute is fetched from the site's own host, with the url
// as the object. Only primary pages are converted from EUC to Shift JIS.
bool CategoryListUpdate::FetchSitePage(CategorySite site, const std::string& url, std::string& page) {
    std::string server;
    std::string object;
    if (!ParseUrl(url, server, object)) {
        server = SiteHost(site);
        object = url;
    }
    progress_.SetStatus(STATUS_READING);
    if (!FetchPage(server, object, page)) {
        // The user's own stop says nothing; the old lists stay.
        if (FetchWasCancelled())
            progress_.Close();
        else
            Fail(MESSAGE_FETCH_FAILED);
        return false;
    }
    if (site == CategorySite::Primary)
        ConvertEucToSjis(page);
    return true;
}

// Rows are appended at level and their pages are read at level + 1. The MAX_LEVEL test stops the
// recursion, so stored levels run from 0 to 9. visited_ is keyed by the raw href and is marked
// before the fetch.
bool CategoryListUpdate::ReadBelow(CategorySite site, const std::string& url, int level, CategoryList& rows) {
    // Deeper than the tree goes, or a page already read: nothing more below.
    if (level > MAX_LEVEL || !visited_.insert(url).second)
        return true;
    std::string page;
    if (!FetchSitePage(site, url, page))
        return false;
    // Only links inside the marked block count; the page's other links are ignored.
    const std::string block = ValueBetween(page, BLOCK_START, BLOCK_END);
    for (const CategoryLink& link : LinksIn(block, LINK)) {
        if (rows.size() >= MAX_CATEGORIES)
            return true;
        rows.push_back({ListUrl(site, link.href, level), link.name, static_cast<std::uint16_t>(level), false});
        progress_.SetCurrentTitle(link.name);
        progress_.StepItem();
        // Messages are pumped before the cancel check, so a Cancel given on the dialog is seen
        // between links.
        pump_.PumpOneMessage();
        if (progress_.CancelRequested()) {
            progress_.Close();
            return false;
        }
        // A failure or cancel deeper down stops this loop too, and nothing more is read.
        if (!ReadBelow(site, link.href, level + 1, rows))
            return false;
    }
    return true;
}

// visited_ is cleared for each site. "/" has no host, so FetchSitePage sends it to the site's own
// host.
bool CategoryListUpdate::ReadSite(CategorySite site, CategoryList& rows) {
    visited_.clear();
    std::string page;
    if (!FetchSitePage(site, "/", page))
        return false;
    const std::vector<CategoryLink> tops = LinksIn(page, TOP_LINK);
    // A top page with no bold links is treated as not understood; nothing is written for the site.
    if (tops.empty()) {
        Fail(MESSAGE_PARSE_FAILED);
        return false;
    }
    for (const CategoryLink& top : tops) {
        rows.push_back({ListUrl(site, top.href, 0), top.name, 0, false});
        progress_.SetCurrentTitle(top.name);
        progress_.StepItem();
        if (!ReadBelow(site, top.href, 1, rows))
            return false;
    }
    return true;
}

bool CategoryListUpdate::Write(CategorySite site, const CategoryList& rows, const std::string& folder) {
    if (WriteFileAtomically(folder + "/" + FileName(site), ListText(site, rows)))
        return true;
    Fail(MESSAGE_WRITE_FAILED);
    return false;
}

// The sites go in order, and each file is written before the next site is read. A failure on the
// secondary site therefore leaves the new primary file in place with the old secondary one.
bool CategoryListUpdate::UpdateAll(const std::string& folder) {
    NetworkOperation operation;
    if (!operation.Started())
        return false;
    // The scope lives to the end of the function, so every fetch made in it can see the dialog's
    // cancel.
    const FetchCancelScope cancel([this] { return progress_.IsOpen() && progress_.CancelRequested(); });
    progress_.Open();
    for (CategorySite site : {CategorySite::Primary, CategorySite::Secondary}) {
        CategoryList rows;
        if (!ReadSite(site, rows) || !Write(site, rows, folder))
            return false;
    }
    progress_.Close();
    return true;
}

// The existing file is read with the site's own loader. A row out of range returns false before
// any network use.
bool CategoryListUpdate::UpdateBelow(CategorySite site, std::size_t row, const std::string& folder) {
    const std::string path = folder + "/" + FileName(site);
    CategoryList rows = site == CategorySite::Primary ? LoadCategoryList(path) : LoadSorelCategories(path);
    if (row >= rows.size())
        return false;
    NetworkOperation operation;
    if (!operation.Started())
        return false;
    const FetchCancelScope cancel([this] { return progress_.IsOpen() && progress_.CancelRequested(); });
    visited_.clear();
    progress_.Open();
    CategoryList below;
    // On failure or cancel the file stays as it was, because Write is never reached.
    if (!ReadBelow(site, rows[row].Url, rows[row].Level + 1, below))
        return false;
    // end stops at the first later row whose level is not deeper. Example: with levels 0,1,2,2,1
    // and row 1, end is 4, and rows 2 and 3 are replaced by below.
    std::size_t end = row + 1;
    while (end < rows.size() && rows[end].Level > rows[row].Level)
        ++end;
    rows.erase(rows.begin() + static_cast<long>(row + 1), rows.begin() + static_cast<long>(end));
    rows.insert(rows.begin() + static_cast<long>(row + 1), below.begin(), below.end());
    if (!Write(site, rows, folder))
        return false;
    progress_.Close();
    return true;
}

} // namespace kelo
