#include "listing/ListingLoader.h"

#include "base/MessageBox.h"
#include "base/NetworkOperation.h"
#include "listing/PageLink.h"
#include "listing/ResultsPage.h"
#include "net/FetchWait.h"
#include "net/FetchWithRetry.h"
#include "net/JString.h"
#include "net/SiteRequests.h"
#include "net/WorkingFiles.h"

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace kelo {
namespace {

constexpr std::string_view STATUS_CONNECTING = "接続中...";
constexpr const char* MESSAGE_FETCH_FAILED = "htmlﾌｧｲﾙの取得に失敗しました(010002)";
constexpr const char* MESSAGE_PAGE_EMPTY = "htmlﾌｧｲﾙが異常です(010003)";
constexpr const char* MESSAGE_PARSE_FAILED = "htmlﾌｧｲﾙの解析に失敗しました(010004)";

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// One listing, from its first page to the end of its next-50 chain. Everything
// a page needs lives here, so a command dispatched by the pump between rows
// cannot touch a paused listing's state.
class ListingLoader {
public:
    ListingLoader(const ListingPorts& ports, const Blacklist& blacklist, ListingMode mode, int pagesPerPortion,
                  ListingPortion& portion)
        : ports_(ports), blacklist_(blacklist), mode_(mode), pagesPerPortion_(pagesPerPortion), portion_(portion) {}

    int Load(std::string_view url);
    // The next portion of a paused listing: its rows join those shown.
    int Resume();

private:
    enum class PageResult { Failed, Cancelled, Parsed };

    int Run(std::string server, std::string object, bool continuation);
    void Pause(const std::string& server, const std::string& object);

    void Locate(std::string_view url, bool continuation, std::string& server, std::string& object) const;
    PageResult LoadPage(const std::string& server, const std::string& object, bool continuation,
                        std::string& nextUrl);
    void ReportFailure(const char* message);
    void HandleRow(const ListingRow& row, std::string_view titleAsWritten);
    const char* DefaultServer() const;

    const ListingPorts& ports_;
    const Blacklist& blacklist_;
    const ListingMode mode_;
    const int pagesPerPortion_;
    ListingPortion& portion_;
    // A page that links back to one already read would keep the chain going forever.
    std::set<std::pair<std::string, std::string>> visited_;
    std::unique_ptr<std::FILE, FileCloser> cacheFile_;
    std::string currentObject_;
    bool rowHandled_ = false;
    bool cancelled_ = false;
};

int ListingLoader::Load(std::string_view url) {
    std::string server, object;
    Locate(url, false, server, object);
    return Run(std::move(server), std::move(object), false);
}

int ListingLoader::Resume() {
    visited_ = portion_.visited;
    // The rows of the earlier portions stay: the list is not cleared again.
    rowHandled_ = true;
    return Run(portion_.server, portion_.object, true);
}

int ListingLoader::Run(std::string server, std::string object, bool continuation) {
    portion_.pending = false;
    for (int pages = 1;; ++pages, continuation = true) {
        visited_.emplace(server, object);
        std::string nextUrl;
        const PageResult result = LoadPage(server, object, continuation, nextUrl);
        if (result != PageResult::Parsed)
            return continuation ? 1 : 0;
        if (cancelled_ || nextUrl.empty())
            break;
        Locate(nextUrl, true, server, object);
        if (visited_.count({server, object}) != 0)
            break;
        if (pagesPerPortion_ > 0 && pages >= pagesPerPortion_) {
            Pause(server, object);
            return 1;
        }
    }
    ports_.progress.Close();
    cacheFile_.reset();
    return 1;
}

void ListingLoader::Pause(const std::string& server, const std::string& object) {
    portion_.pending = true;
    portion_.mode = mode_;
    portion_.server = server;
    portion_.object = object;
    portion_.visited = visited_;
    cacheFile_.reset();
    ports_.progress.OfferNextPortion(pagesPerPortion_);
}

// An absolute URL goes to its own host, anything else to the mode's host; a
// link relative to its page's folder is taken as a browser would take it.
void ListingLoader::Locate(std::string_view url, bool continuation, std::string& server,
                           std::string& object) const {
    if (ParseUrl(url, server, object))
        return;
    server = DefaultServer();
    object = ResolveRelativeObject(url, continuation ? std::string_view(currentObject_) : "/");
}

ListingLoader::PageResult ListingLoader::LoadPage(const std::string& server, const std::string& object,
                                                  bool continuation, std::string& nextUrl) {
    if (!ports_.progress.IsOpen())
        ports_.progress.Open();
    ports_.progress.SetStatus(STATUS_CONNECTING);
    currentObject_ = object;

    std::string page;
    if (!FetchPageWithRetry(server, object, page, MESSAGE_FETCH_FAILED)) {
        ports_.progress.Close();
        if (FetchWasCancelled()) {
            // The user's own stop: the rows so far stay, and nothing went wrong.
            cancelled_ = true;
            return PageResult::Cancelled;
        }
        return PageResult::Failed;
    }
    WriteDumpFile(DUMP_GETDATA, page);
    if (page.empty()) {
        ReportFailure(MESSAGE_PAGE_EMPTY);
        WriteDumpFile(DUMP_ERR_010003, page);
        return PageResult::Failed;
    }
    ConvertEucToSjis(page);

    ResultsPage results;
    if (!results.Locate(page, mode_)) {
        ReportFailure(MESSAGE_PARSE_FAILED);
        return PageResult::Failed;
    }

    if (!continuation) {
        ports_.progress.SetTotalItems(results.TotalItems());
        ports_.progress.SetTotalPages(results.TotalPages());
        cacheFile_.reset(std::fopen(MakeCacheFileName().c_str(), "w"));
    } else {
        ports_.progress.StepPage();
    }

    ListingRow row;
    while (!cancelled_ && results.NextRow(row))
        HandleRow(row, results.TitleAsWritten());
    if (!cancelled_)
        nextUrl = results.NextPageUrl();
    return PageResult::Parsed;
}

void ListingLoader::ReportFailure(const char* message) {
    ShowMessageBox(message, MessageIcon::Exclamation, MessageButtons::AbortRetryIgnore);
    ports_.progress.Close();
}

void ListingLoader::HandleRow(const ListingRow& row, std::string_view titleAsWritten) {
    ResultList& list = ports_.list;
    if (!rowHandled_) {
        // The earlier result stays on screen until the new one has its first row.
        list.ReplaceColumn3(BidCountHeading());
        list.ClearListing();
        rowHandled_ = true;
    }
    // Appended, so that the rows stand in the site's order page after page.
    // A black title written before titles were decoded still hides its rows.
    if (!blacklist_.IsBlackTitle(row.title) && !blacklist_.IsBlackTitle(titleAsWritten))
        list.AppendRow(row);

    ports_.progress.SetCurrentTitle(row.title);
    ports_.progress.StepItem();
    ports_.pump.PumpOneMessage();
    if (ports_.progress.CancelRequested())
        cancelled_ = true;
}

const char* ListingLoader::DefaultServer() const {
    return mode_ == LISTING_SEARCH ? PRIMARY_SEARCH_HOST : PRIMARY_LIST_HOST;
}

} // namespace

int LoadListingPages(const ListingPorts& ports, const Blacklist& blacklist, std::string_view url,
                     ListingMode mode) {
    ListingPortion whole;
    return LoadListingPages(ports, blacklist, url, mode, 0, whole);
}

int LoadListingPages(const ListingPorts& ports, const Blacklist& blacklist, std::string_view url, ListingMode mode,
                     int pagesPerPortion, ListingPortion& portion) {
    NetworkOperation operation;
    if (!operation.Started())
        return 0;
    // Cancel in the progress window stops the page on its way, not only the rows.
    const FetchCancelScope cancel([&ports] { return ports.progress.IsOpen() && ports.progress.CancelRequested(); });
    ListingLoader loader(ports, blacklist, mode, pagesPerPortion, portion);
    return loader.Load(url);
}

int ContinueListingPages(const ListingPorts& ports, const Blacklist& blacklist, int pagesPerPortion,
                         ListingPortion& portion) {
    if (!portion.pending)
        return 0;
    NetworkOperation operation;
    if (!operation.Started())
        return 0;
    const FetchCancelScope cancel([&ports] { return ports.progress.IsOpen() && ports.progress.CancelRequested(); });
    ListingLoader loader(ports, blacklist, portion.mode, pagesPerPortion, portion);
    return loader.Resume();
}

} // namespace kelo
