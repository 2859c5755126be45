/*
 * Reads a saved search's listing one page per call and collects its rows, then records a finished
 * run against what the search saw before. The constructor points server_ and object_ at the first
 * page. Each ReadNextPage fetches that page and keeps its rows. For a keyword or category listing
 * it also points them at the next page and remembers each page read, so that a loop ends the run.
 * RunSavedSearchNow drives the calls to the end, and RecordSavedSearchRun turns the collected rows
 * into the fresh ones.
 */
#include "listing/SavedSearchRun.h"

#include "base/NetworkOperation.h"
#include "listing/ListingMode.h"
#include "listing/PageLink.h"
#include "listing/ResultsPage.h"
#include "listing/SorelPage.h"
#include "net/FetchWait.h"
#include "net/JString.h"
#include "net/PageFetch.h"
#include "net/SiteRequests.h"

namespace kelo {
namespace {

// The listings' own messages: the same failure reads the same wherever it happens.
constexpr const char* MESSAGE_FETCH_FAILED = "htmlﾌｧｲﾙの取得に失敗しました(010002)";
constexpr const char* MESSAGE_PAGE_EMPTY = "htmlﾌｧｲﾙが異常です(010003)";
constexpr const char* MESSAGE_PARSE_FAILED = "htmlﾌｧｲﾙの解析に失敗しました(010004)";
constexpr const char* MESSAGE_SOREL_FETCH_FAILED = "htmlﾌｧｲﾙの取得に失敗しました(015001)";
constexpr const char* MESSAGE_SOREL_PARSE_FAILED = "htmlﾌｧｲﾙの解析に失敗しました(015004)";

// Only a keyword search reads as a search listing; category and Sorel kinds both map to the
// category mode, which also picks the host for relative links.
ListingMode ModeOf(SavedSearchKind kind) { return kind == SavedSearchKind::Keyword ? LISTING_SEARCH : LISTING_CATEGORY; }

} // namespace

SavedSearchRun::SavedSearchRun(const SavedSearch& search, const Blacklist& blacklist)
    : search_(search), blacklist_(blacklist) {
    // A Sorel path is used as it stands on the secondary host; a keyword becomes a search URL and
    // a category target is taken as a URL, both resolved against "/" since no page was read yet.
    if (search_.kind == SavedSearchKind::Sorel) {
        server_ = SECONDARY_HOST;
        object_ = search_.target;
    } else {
        Locate(search_.kind == SavedSearchKind::Keyword ? KeywordSearchUrl(EncodeKeyword(search_.target))
                                                         : search_.target,
               false);
    }
}

// As a listing takes its addresses: an absolute URL goes to its own host,
// anything else to the mode's host, relative to the page it came from.
void SavedSearchRun::Locate(std::string_view url, bool continuation) {
    std::string server, object;
    // A successful ParseUrl means an absolute URL. For a relative link on a later page, object_
    // still holds the page just read and serves as the base; it is overwritten only after
    // resolving.
    if (!ParseUrl(url, server, object)) {
        server = ModeOf(search_.kind) == LISTING_SEARCH ? PRIMARY_SEARCH_HOST : PRIMARY_LIST_HOST;
        object = ResolveRelativeObject(url, continuation ? std::string_view(object_) : "/");
    }
    server_ = std::move(server);
    object_ = std::move(object);
}

SavedSearchRun::Step SavedSearchRun::Fail(const char* message) {
    failure_ = message;
    return Step::Failed;
}

SavedSearchRun::Step SavedSearchRun::ReadNextPage() {
    return search_.kind == SavedSearchKind::Sorel ? ReadSorelPage() : ReadPrimaryPage();
}

SavedSearchRun::Step SavedSearchRun::ReadPrimaryPage() {
    std::string page;
    // On cancel, server_ and object_ are left untouched, so the next call fetches the same page
    // again.
    if (!FetchPage(server_, object_, page))
        return FetchWasCancelled() ? Step::Cancelled : Fail(MESSAGE_FETCH_FAILED);
    if (page.empty())
        return Fail(MESSAGE_PAGE_EMPTY);
    ConvertEucToSjis(page);
    ResultsPage results;
    if (!results.Locate(page, ModeOf(search_.kind)))
        return Fail(MESSAGE_PARSE_FAILED);
    ListingRow row;
    while (results.NextRow(row))
        if (!blacklist_.IsBlackTitle(row.title))
            rows_.push_back(row);
    ++pagesRead_;
    // Recorded before moving on, so the check below also catches a page that links to itself.
    visited_.emplace(server_, object_);
    const std::string next = results.NextPageUrl();
    if (next.empty())
        return Step::Done;
    Locate(next, true);
    // A page that links back to one already read would keep the run going forever.
    return visited_.count({server_, object_}) ? Step::Done : Step::More;
}

// A Sorel run is a single page with no empty-page check, no encoding conversion and no blacklist
// filter, and a successful read always ends the run.
SavedSearchRun::Step SavedSearchRun::ReadSorelPage() {
    std::string page;
    if (!FetchPage(server_, object_, page))
        return FetchWasCancelled() ? Step::Cancelled : Fail(MESSAGE_SOREL_FETCH_FAILED);
    SorelPage rows;
    if (!rows.Locate(page, object_))
        return Fail(MESSAGE_SOREL_PARSE_FAILED);
    ListingRow row;
    while (rows.NextRow(row))
        rows_.push_back(row);
    ++pagesRead_;
    return Step::Done;
}

// If the seen file cannot be loaded, nothing is written and the result is unsaved with no fresh
// rows. Save runs before NoteRun, and a failed Save skips NoteRun; if either fails, the fresh rows
// are dropped, so nothing is reported as new.
RecordedRun RecordSavedSearchRun(SavedSearches& searches, const SavedSearchRun& run, long long nowMs) {
    RecordedRun recorded;
    SeenListings seen(searches.SeenPath(run.Search().id));
    if (!seen.Load())
        return recorded;
    recorded.fresh = seen.TakeRun(run.Rows(), nowMs);
    recorded.saved = seen.Save() && searches.NoteRun(run.Search().id, nowMs);
    if (!recorded.saved)
        recorded.fresh.clear();
    return recorded;
}

// Each page takes the network in its own scope, so it is given back between pages. Done returns
// true; Failed, Cancelled or a refused network returns false, and a cancelled page is not retried
// here.
bool RunSavedSearchNow(SavedSearchRun& run) {
    for (;;) {
        SavedSearchRun::Step step = SavedSearchRun::Step::Cancelled;
        {
            NetworkOperation operation;
            if (!operation.Started())
                return false;
            step = run.ReadNextPage();
        }
        if (step != SavedSearchRun::Step::More)
            return step == SavedSearchRun::Step::Done;
    }
}

} // namespace kelo
