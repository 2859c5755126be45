#include "net/PageFetch.h"

#include "base/SettingsTable.h"
#include "net/CookieFile.h"
#include "net/FetchWait.h"
#include "net/SiteClock.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace kelo {
namespace {

constexpr const char* USER_AGENT = "Kelo";
// A page is a few tens of kilobytes; anything near this is no page of ours
// and must not eat the user's memory.
constexpr std::size_t MAX_PAGE_BYTES = 64u << 20;

// The longest wait on the network between two calls of the waiter: short
// enough that the windows repaint smoothly and a cancel feels immediate.
constexpr int WAIT_SLICE_MS = 50;

FetchTuning gTuning;
FetchWait* gWait = nullptr;
FetchCancelScope* gInnermostScope = nullptr;
bool gLastCancelled = false;
// A command pumped during a fetch must not start another on the same cookie
// store and call stack.
bool gFetching = false;
// Inside a NestedFetchScope: the waiter's cancel and notices are the outer
// fetch's, not ours.
int gNestedDepth = 0;
// The innermost BackgroundFetchScope, and whether its fetch is the one in
// progress (a nested fetch of a scheduled bid hides it).
BackgroundFetchScope* gBackgroundScope = nullptr;
bool gBackgroundFetching = false;

// One cookie store for every request of the process, as one browser session.
CURLSH* SharedCookies() {
    static CURLSH* share = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        CURLSH* s = curl_share_init();
        if (s)
            curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        return s;
    }();
    return share;
}

bool ProxyIsOn(SettingsStore& store) {
    return LeadingNumber(ReadStringSetting(store, Setting::ProxySwitch)) == 1;
}

std::string ProxyAddress(SettingsStore& store) {
    return ReadStringSetting(store, Setting::ProxyAddress) + ":" + ReadStringSetting(store, Setting::ProxyPort);
}

// A server given as "host:port" still goes to port 80.
std::string_view HostOnly(std::string_view server) {
    const std::size_t colon = server.find(':');
    return colon == std::string_view::npos ? server : server.substr(0, colon);
}

// Paths come from pages and list files; bytes a URL cannot carry as they
// stand are sent the way a browser sends them.
std::string RequestTarget(std::string_view server, std::string_view object) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string url = "http://";
    url.append(HostOnly(server));
    if (object.empty() || object.front() != '/')
        url.push_back('/');
    for (unsigned char c : object) {
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
            c == '{' || c == '|' || c == '}') {
            url.push_back('%');
            url.push_back(HEX[c >> 4]);
            url.push_back(HEX[c & 15]);
        } else {
            url.push_back(static_cast<char>(c));
        }
    }
    return url;
}

struct Body {
    std::string* page;
    bool tooLarge = false;
    bool setsCookie = false;
};

// Carriage returns go as the body arrives, so a CR LF page reads as LF only.
size_t AppendBody(char* data, size_t size, size_t count, void* userdata) {
    Body* body = static_cast<Body*>(userdata);
    const size_t bytes = size * count;
    if (body->page->size() + bytes > MAX_PAGE_BYTES) {
        body->tooLarge = true;
        return 0; // aborts the transfer
    }
    const char* end = data + bytes;
    for (const char* from = data; from < end;) {
        const char* cr = static_cast<const char*>(std::memchr(from, '\r', static_cast<size_t>(end - from)));
        const char* stop = cr ? cr : end;
        body->page->append(from, static_cast<size_t>(stop - from));
        from = cr ? cr + 1 : end;
    }
    return bytes;
}

// Notes an answer that changes the cookie store, so the file is rewritten
// only then.
size_t NoteHeader(char* data, size_t size, size_t count, void* userdata) {
    const size_t bytes = size * count;
    // Every answer tells the site's time; a scheduled bid counts from it.
    NoteSiteHeader(std::string_view(data, bytes));
    constexpr std::string_view SET_COOKIE = "set-cookie:";
    if (bytes >= SET_COOKIE.size()) {
        bool match = true;
        for (size_t i = 0; i < SET_COOKIE.size() && match; ++i)
            match = std::tolower(static_cast<unsigned char>(data[i])) == SET_COOKIE[i];
        if (match)
            static_cast<Body*>(userdata)->setsCookie = true;
    }
    return bytes;
}

// The cookie file is read again only when someone else (the browser pane,
// another Kelo process) changed it since this process last read or wrote it:
// reading and rewriting it for every page would cost more than the page.
class CookieFileWatch {
public:
    bool NeedsLoading(const std::string& path) const { return path != path_ || !(Stamp(path) == stamp_); }
    void Seen(const std::string& path) {
        path_ = path;
        stamp_ = Stamp(path);
    }
    void Forget() { path_.clear(); }

private:
    // The file is replaced by renaming, so a change brings a new inode even
    // within one tick of the file system's clock.
    struct FileStamp {
        long inode = -1;
        long size = -1;
        long seconds = -1;
        long nanoseconds = -1;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp Stamp(const std::string& path) {
        struct stat st {};
        if (stat(path.c_str(), &st) != 0)
            return {};
        return {static_cast<long>(st.st_ino), static_cast<long>(st.st_size), static_cast<long>(st.st_mtim.tv_sec),
                static_cast<long>(st.st_mtim.tv_nsec)};
    }
    std::string path_;
    FileStamp stamp_;
};

CookieFileWatch gCookieWatch;

bool BackgroundCancelRequested();

bool CancelRequested() {
    return (gWait != nullptr && gNestedDepth == 0 && gWait->CancelRequested()) || FetchCancelScope::AnyRequested() ||
           (gBackgroundFetching && BackgroundCancelRequested());
}

// Tells the waiter that a fetch runs, for as long as it runs.
class WaiterNotice {
public:
    explicit WaiterNotice(FetchWait* wait) : wait_(wait) {
        if (wait_)
            wait_->FetchStarting();
    }
    ~WaiterNotice() {
        if (wait_)
            wait_->FetchFinished();
    }
    WaiterNotice(const WaiterNotice&) = delete;
    WaiterNotice& operator=(const WaiterNotice&) = delete;

private:
    FetchWait* wait_;
};

enum class Outcome { Done, Failed, Cancelled };

std::vector<SharedCookie> ParsedCookies(curl_slist* lines) {
    std::vector<SharedCookie> cookies;
    SharedCookie cookie;
    for (curl_slist* line = lines; line; line = line->next)
        if (line->data && ParseCookieLine(line->data, cookie))
            cookies.push_back(cookie);
    curl_slist_free_all(lines);
    return cookies;
}

bool Holds(const std::vector<SharedCookie>& cookies, const SharedCookie& cookie, bool sameValue) {
    for (const SharedCookie& held : cookies)
        if (SameCookie(held, cookie) &&
            (!sameValue || (held.value == cookie.value && held.expires == cookie.expires &&
                            held.secure == cookie.secure && held.httpOnly == cookie.httpOnly &&
                            held.includeSubdomains == cookie.includeSubdomains)))
            return true;
    return false;
}

class Request {
public:
    Request() : curl_(curl_easy_init()) {}
    ~Request() {
        if (headers_)
            curl_slist_free_all(headers_);
        if (connectTo_)
            curl_slist_free_all(connectTo_);
        if (curl_)
            curl_easy_cleanup(curl_);
    }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    bool Prepare(const std::string& url, Body& body) {
        if (!curl_)
            return false;
        bool ok = Set(CURLOPT_URL, url.c_str()) && Set(CURLOPT_HTTPGET, 1L) && Set(CURLOPT_USERAGENT, USER_AGENT) &&
                  Set(CURLOPT_NOSIGNAL, 1L) && Set(CURLOPT_FRESH_CONNECT, 1L) && Set(CURLOPT_FORBID_REUSE, 1L) &&
                  Set(CURLOPT_FOLLOWLOCATION, 1L) && Set(CURLOPT_MAXREDIRS, 10L) &&
                  Set(CURLOPT_REDIR_PROTOCOLS_STR, "http") && Set(CURLOPT_PROTOCOLS_STR, "http") &&
                  Set(CURLOPT_CONNECTTIMEOUT, gTuning.connectTimeoutSeconds) && Set(CURLOPT_LOW_SPEED_LIMIT, 1L) &&
                  Set(CURLOPT_LOW_SPEED_TIME, gTuning.stallSeconds) && Set(CURLOPT_WRITEFUNCTION, AppendBody) &&
                  Set(CURLOPT_WRITEDATA, &body) && Set(CURLOPT_HEADERFUNCTION, NoteHeader) &&
                  Set(CURLOPT_HEADERDATA, &body);
        // Always from the server, never from a cache on the way.
        headers_ = curl_slist_append(headers_, "Cache-Control: no-cache");
        headers_ = curl_slist_append(headers_, "Pragma: no-cache");
        ok = ok && headers_ && Set(CURLOPT_HTTPHEADER, headers_);
        if (CURLSH* share = SharedCookies())
            ok = ok && Set(CURLOPT_SHARE, share);
        // The engine on, with no file of libcurl's own: the file is read and
        // written here, so that it is merged rather than overwritten.
        ok = ok && Set(CURLOPT_COOKIEFILE, "");
        return ok;
    }

    // The store in memory becomes the file's cookies.
    void LoadCookies(const std::vector<SharedCookie>& cookies) {
        Set(CURLOPT_COOKIELIST, "ALL");
        for (const SharedCookie& cookie : cookies)
            Set(CURLOPT_COOKIELIST, CookieLine(cookie).c_str());
    }

    std::vector<SharedCookie> Cookies() {
        curl_slist* lines = nullptr;
        if (curl_easy_getinfo(curl_, CURLINFO_COOKIELIST, &lines) != CURLE_OK)
            return {};
        return ParsedCookies(lines);
    }

    bool UseProxy(const std::string& proxy) { return Set(CURLOPT_PROXY, proxy.c_str()); }

    bool ConnectTo(const std::string& target) {
        connectTo_ = curl_slist_append(connectTo_, ("::" + target).c_str());
        // The seam stands for the server itself: no proxy from the environment.
        return connectTo_ && Set(CURLOPT_CONNECT_TO, connectTo_) && Set(CURLOPT_PROXY, "");
    }

    // Runs the transfer in slices of at most WAIT_SLICE_MS, handing control
    // to the waiter between them and stopping as soon as a cancel is asked.
    Outcome PerformWithStatus200() {
        if (CancelRequested())
            return Outcome::Cancelled;
        CURLM* multi = curl_multi_init();
        if (!multi)
            return Outcome::Failed;
        if (curl_multi_add_handle(multi, curl_) != CURLM_OK) {
            curl_multi_cleanup(multi);
            return Outcome::Failed;
        }
        Outcome outcome = Outcome::Failed;
        for (;;) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK)
                break;
            if (running == 0) {
                outcome = Finished(multi);
                break;
            }
            if (curl_multi_poll(multi, nullptr, 0, WAIT_SLICE_MS, nullptr) != CURLM_OK)
                break;
            if (gWait)
                gWait->WhileFetching();
            if (CancelRequested()) {
                outcome = Outcome::Cancelled;
                break;
            }
        }
        curl_multi_remove_handle(multi, curl_);
        curl_multi_cleanup(multi);
        return outcome;
    }

private:
    Outcome Finished(CURLM* multi) {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE || message->easy_handle != curl_)
                continue;
            if (message->data.result != CURLE_OK)
                return Outcome::Failed;
            long status = 0;
            return curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200
                       ? Outcome::Done
                       : Outcome::Failed;
        }
        return Outcome::Failed;
    }

    template <typename T> bool Set(CURLoption option, T value) { return curl_easy_setopt(curl_, option, value) == CURLE_OK; }

    CURL* curl_;
    curl_slist* headers_ = nullptr;
    curl_slist* connectTo_ = nullptr;
};

// Only the changes this answer made go into the file, so that a cookie the
// browser pane stored while the page was on its way stays there.
void SaveCookieChanges(const std::string& cookieFile, const std::vector<SharedCookie>& before,
                       const std::vector<SharedCookie>& after) {
    std::vector<SharedCookie> stored;
    std::vector<SharedCookie> removed;
    for (const SharedCookie& cookie : after)
        if (!Holds(before, cookie, true))
            stored.push_back(cookie);
    for (const SharedCookie& cookie : before)
        if (!Holds(after, cookie, false))
            removed.push_back(cookie);
    if (stored.empty() && removed.empty())
        return;
    const bool changedMeanwhile = gCookieWatch.NeedsLoading(cookieFile);
    UpdateCookieFile(cookieFile, stored, removed);
    // What someone else wrote is not in memory yet: read the file next time.
    if (changedMeanwhile)
        gCookieWatch.Forget();
    else
        gCookieWatch.Seen(cookieFile);
}

bool FetchInForeground(std::string_view server, std::string_view object, std::string& page);

} // namespace

class BackgroundFetchAccess {
public:
    static bool CancelRequested(const BackgroundFetchScope& scope) {
        return scope.interrupted_ || (scope.cancel_ && scope.cancel_());
    }
    // A fetch of the user while the background one waits: the background
    // fetch gives way, and this one runs as if it were alone.
    static bool FetchOverBackground(std::string_view server, std::string_view object, std::string& page) {
        BackgroundFetchScope* const background = gBackgroundScope;
        const int nestedDepth = gNestedDepth;
        background->interrupted_ = true;
        gBackgroundScope = background->outer_;
        gBackgroundFetching = false;
        gFetching = false;
        gNestedDepth = 0;
        const bool fetched = FetchPage(server, object, page);
        gNestedDepth = nestedDepth;
        gFetching = true;
        gBackgroundFetching = true;
        gBackgroundScope = background;
        return fetched;
    }
    // The scope's own fetch: quiet towards the waiter, cancelled by the scope.
    static bool FetchInBackground(BackgroundFetchScope& scope, std::string_view server, std::string_view object,
                                  std::string& page) {
        scope.fetching_ = true;
        gBackgroundFetching = true;
        ++gNestedDepth;
        const bool fetched = FetchInForeground(server, object, page);
        --gNestedDepth;
        gBackgroundFetching = false;
        scope.fetching_ = false;
        return fetched;
    }
    static bool Fetching(const BackgroundFetchScope& scope) { return scope.fetching_; }
};

namespace {

bool BackgroundCancelRequested() {
    return gBackgroundScope && BackgroundFetchAccess::CancelRequested(*gBackgroundScope);
}

} // namespace

bool FetchPage(std::string_view server, std::string_view object, std::string& page) {
    if (gFetching && gBackgroundFetching)
        return BackgroundFetchAccess::FetchOverBackground(server, object, page);
    if (!gFetching && gBackgroundScope && !BackgroundFetchAccess::Fetching(*gBackgroundScope))
        return BackgroundFetchAccess::FetchInBackground(*gBackgroundScope, server, object, page);
    return FetchInForeground(server, object, page);
}

namespace {

bool FetchInForeground(std::string_view server, std::string_view object, std::string& page) {
    page.clear();
    gLastCancelled = false;
    if (gFetching)
        return false;
    gFetching = true;
    SettingsStore& store = Profile();
    const std::string cookieFile = SharedCookieFile();

    Outcome outcome = Outcome::Failed;
    {
        Body body{&page};
        Request request;
        bool prepared = request.Prepare(RequestTarget(server, object), body);
        if (prepared && ProxyIsOn(store))
            prepared = request.UseProxy(ProxyAddress(store));
        if (prepared && !gTuning.connectToPort.empty())
            prepared = request.ConnectTo(gTuning.connectToPort);
        if (prepared) {
            if (gCookieWatch.NeedsLoading(cookieFile)) {
                request.LoadCookies(ReadCookieFile(cookieFile));
                gCookieWatch.Seen(cookieFile);
            }
            const std::vector<SharedCookie> before = request.Cookies();
            {
                WaiterNotice notice(gNestedDepth == 0 ? gWait : nullptr);
                outcome = request.PerformWithStatus200();
            }
            if (body.tooLarge && outcome == Outcome::Done)
                outcome = Outcome::Failed;
            if (body.setsCookie)
                SaveCookieChanges(cookieFile, before, request.Cookies());
        }
    }
    gFetching = false;
    gLastCancelled = outcome == Outcome::Cancelled;
    if (outcome != Outcome::Done)
        page.clear();
    return outcome == Outcome::Done;
}

} // namespace

void SetFetchWait(FetchWait* wait) { gWait = wait; }
FetchWait* CurrentFetchWait() { return gWait; }
bool FetchWasCancelled() { return gLastCancelled; }

FetchCancelScope::FetchCancelScope(std::function<bool()> cancel)
    : cancel_(std::move(cancel)), outer_(gInnermostScope) {
    gInnermostScope = this;
}

FetchCancelScope::~FetchCancelScope() { gInnermostScope = outer_; }

bool FetchCancelScope::AnyRequested() {
    for (const FetchCancelScope* scope = gInnermostScope; scope; scope = scope->outer_)
        if (scope->cancel_ && scope->cancel_())
            return true;
    return false;
}

NestedFetchScope::NestedFetchScope()
    : outerScopes_(gInnermostScope), outerFetching_(gFetching), outerBackground_(gBackgroundFetching) {
    if (!outerFetching_)
        return;
    gInnermostScope = nullptr;
    gFetching = false;
    gBackgroundFetching = false;
    ++gNestedDepth;
}

NestedFetchScope::~NestedFetchScope() {
    if (!outerFetching_)
        return;
    --gNestedDepth;
    gBackgroundFetching = outerBackground_;
    gFetching = true;
    gInnermostScope = outerScopes_;
}

BackgroundFetchScope::BackgroundFetchScope(std::function<bool()> cancel)
    : cancel_(std::move(cancel)), outer_(gBackgroundScope) {
    gBackgroundScope = this;
}

BackgroundFetchScope::~BackgroundFetchScope() { gBackgroundScope = outer_; }

void SetFetchTuning(const FetchTuning& tuning) { gTuning = tuning; }
const FetchTuning& CurrentFetchTuning() { return gTuning; }

std::string UserDataFolder() {
    std::string folder;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        folder = std::string(xdg) + "/Kelo";
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::string(home) + "/.local/share/Kelo";
    else
        folder = "Kelo";
    std::error_code ignored;
    if (!std::filesystem::exists(folder, ignored)) {
        std::filesystem::create_directories(folder, ignored);
        chmod(folder.c_str(), S_IRWXU);
    }
    return folder;
}

std::string CookieFilePath() { return UserDataFolder() + "/cookies.txt"; }

} // namespace kelo
