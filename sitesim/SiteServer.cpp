/*
 * Runs the simulated sites over HTTP on the loopback address. Each request is split into host and
 * target, then goes either to the control host, which sets faults, delays, auctions and reports,
 * or through the fault list and the router to a site page. Send applies any fault, encodes the
 * page text in its site's charset and writes the headers, and Answer adds the optional hold and
 * the Date header. A ticker thread started by Start lets timed rivals bid while no request
 * arrives, and Stop's stopping_ flag also cuts short every hold and stall.
 */
#include "SiteServer.h"

#include "PictureSite.h"
#include "TextCodec.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace sitesim {

namespace {

const char* const CONTROL_HOST = "control.sitesim.test";

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string WithoutPort(const std::string& host)
{
    size_t colon = host.find(':');
    return colon == std::string::npos ? host : host.substr(0, colon);
}

// Host and target ("/path?query") of a request in either form.
void SplitTarget(const httplib::Request& request, std::string& host, std::string& target)
{
    target = request.target;
    const std::string scheme = "http://";
    if (Lower(target.substr(0, scheme.size())) == scheme) {
        size_t slash = target.find('/', scheme.size());
        host = target.substr(scheme.size(), slash == std::string::npos ? std::string::npos : slash - scheme.size());
        target = slash == std::string::npos ? "/" : target.substr(slash);
    } else {
        host = request.get_header_value("Host");
    }
    host = Lower(WithoutPort(host));
    if (target.empty())
        target = "/";
}

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// "Sat, 12 Dec 2026 13:26:00 GMT", without the locale's say in the names.
std::string HttpDate(std::int64_t ms)
{
    static const char* const DAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm t{};
    gmtime_r(&seconds, &t);
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", DAYS[t.tm_wday], t.tm_mday,
                  MONTHS[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

// A number of seconds, fractions allowed, as milliseconds; false for
// anything else, negative numbers included.
bool ParseSeconds(const std::string& text, std::int64_t& ms)
{
    // The character filter rejects signs, spaces and exponents before strtod sees them, so "-1"
    // and "1e3" both fail.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos)
        return false;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // strtod must consume every character: "1.2.3" stops at the second dot and "." consumes
    // nothing, so both fail; more than 1e8 seconds is refused.
    if (end != text.c_str() + text.size() || !(value >= 0) || value > 1e8)
        return false;
    // Rounded to the nearest millisecond: "1.5" gives 1500 and "0.0004" gives 0.
    ms = static_cast<std::int64_t>(value * 1000 + 0.5);
    return true;
}

SiteRequest ParseRequest(const std::string& host, const std::string& target, const std::string& cookie,
                         std::int64_t arrivalMs)
{
    SiteRequest request;
    request.host = host;
    request.cookie = cookie;
    request.arrivalMs = arrivalMs;
    size_t question = target.find('?');
    // The path is decoded here, and so are field names, but values stay raw as SiteRequest
    // expects.
    request.path = TextCodec::FormDecode(target.substr(0, question));
    if (question == std::string::npos)
        return request;
    std::string query = target.substr(question + 1);
    size_t hash = query.find('#');
    if (hash != std::string::npos)
        query.erase(hash);
    // Pairs split on '&', empty ones are skipped and a pair without '=' gets an empty value:
    // "a=1&&b" gives a = "1" and b = "". The multimap keeps repeated names in arrival order.
    size_t at = 0;
    while (at <= query.size()) {
        size_t end = query.find('&', at);
        if (end == std::string::npos)
            end = query.size();
        std::string pair = query.substr(at, end - at);
        if (!pair.empty()) {
            size_t equals = pair.find('=');
            std::string name = TextCodec::FormDecode(pair.substr(0, equals));
            std::string value = equals == std::string::npos ? std::string() : pair.substr(equals + 1);
            request.query.emplace(name, value);
        }
        at = end + 1;
    }
    return request;
}

const char* ContentType(Page::Charset charset)
{
    switch (charset) {
    case Page::Charset::EucJp: return "text/html; charset=EUC-JP";
    case Page::Charset::ShiftJis: return "text/html; charset=Shift_JIS";
    case Page::Charset::Ascii:
    case Page::Charset::Binary: break;
    }
    // Ascii pages are plain text; Binary pages never reach here because Send returns before
    // asking.
    return "text/plain";
}

} // namespace

// startDelayMs_ keeps the configured delay so /reset can restore it after /delay has changed
// answerDelayMs_.
SiteServer::SiteServer(const SiteOptions& options)
    : house_(CatalogueSettings{options.seed, options.items, options.user, std::time(nullptr)}),
      sessions_(options.user, options.password), router_(house_, sessions_), server_(std::make_unique<httplib::Server>()),
      answerDelayMs_(options.answerDelayMs), startDelayMs_(options.answerDelayMs),
      listEveryMs_(static_cast<std::int64_t>(options.listEverySeconds) * 1000)
{
    for (const FaultRule& rule : options.faults)
        faults_.Add(rule);
    // Stalled and delayed answers hold a worker each; leave room for the
    // others, and for a client sending a few dozen requests at once.
    server_->new_task_queue = [] { return new httplib::ThreadPool(64); };
    // Address reuse only: sharing the port with a running instance would
    // hide a busy port behind a second server that never gets a request.
    server_->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const void*>(&yes), sizeof yes);
    });
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) { Answer(request, response); });
    // A form a browser posts (the Q&A page's) is read as the same form sent
    // with GET: its fields join the query.
    server_->Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
        // Example: a POST to "/qa?aID=x" with body "q=hi" is answered as a GET of
        // "/qa?aID=x&q=hi"; the body is appended unchanged and parsed as query text.
        httplib::Request asQuery = request;
        if (!request.body.empty())
            asQuery.target += (request.target.find('?') == std::string::npos ? "?" : "&") + request.body;
        Answer(asQuery, response);
    });
}

SiteServer::~SiteServer()
{
    Stop();
}

bool SiteServer::Start(int port, std::string& error)
{
    if (port < 0 || port > 65535) {
        error = "port " + std::to_string(port) + " is out of range";
        return false;
    }
    if (port == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) {
            error = "cannot listen on 127.0.0.1: no free port";
            return false;
        }
    } else if (server_->bind_to_port("127.0.0.1", port)) {
        port_ = port;
    } else {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + " (port busy or not allowed)";
        return false;
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Timed rivals bid on time even while no request comes in.
    ticker_ = std::thread([this] {
        while (!stopping_) {
            // Each pass reads the clock afresh, so a due rival bids within about one 10 ms tick.
            house_.FireDueRivals(NowMs());
            house_.ListAsClockAdvances(listEveryMs_, NowMs());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    return true;
}

void SiteServer::Stop()
{
    // Set first, so the ticker loop, HoldAnswer and any stalled content provider see it and return
    // before the joins wait on them.
    stopping_ = true;
    if (server_)
        server_->stop();
    if (thread_.joinable())
        thread_.join();
    if (ticker_.joinable())
        ticker_.join();
}

void SiteServer::Answer(const httplib::Request& request, httplib::Response& response)
{
    const std::int64_t arrivalMs = NowMs();
    // A rival due before this request has bid before it, whatever the ticker's pace.
    house_.FireDueRivals(arrivalMs);
    // The site acts at arrival and only the reply is held, so a delay lengthens the wait without
    // moving the moment the site acted.
    Serve(request, response, arrivalMs);
    HoldAnswer(request);
    const std::int64_t sentMs = NowMs();
    // Date and X-Site-Time-Ms give the moment of sending, after any hold.
    response.set_header("Date", HttpDate(sentMs));
    response.set_header("X-Site-Time-Ms", std::to_string(sentMs));
}

void SiteServer::HoldAnswer(const httplib::Request& request)
{
    // Copied once so the whole hold uses one value even if /delay changes it on another worker
    // meanwhile.
    const int delayMs = answerDelayMs_;
    if (delayMs <= 0)
        return;
    std::string host, target;
    SplitTarget(request, host, target);
    // Control requests are never held, so a client can always reach /delay and /reset.
    if (host == CONTROL_HOST)
        return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
    while (!stopping_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_until(std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)));
}

void SiteServer::Serve(const httplib::Request& request, httplib::Response& response, std::int64_t arrivalMs)
{
    std::string host, target;
    SplitTarget(request, host, target);
    if (host == CONTROL_HOST) {
        AnswerControl(target, response, arrivalMs);
        return;
    }
    // A fault is for the page a reader asked for, not for the pictures a
    // browser fetches around it.
    std::optional<FaultRule> fault =
        PictureSite::Serves(host, target.substr(0, target.find('?'))) ? std::nullopt : faults_.Take(host + target);
    // NotFound, ServerError and Empty answer without routing, so the page's handler never runs;
    // the other kinds let the page be built and are applied in Send.
    if (fault) {
        switch (fault->kind) {
        case FaultRule::Kind::NotFound:
            response.status = 404;
            response.set_content("Not Found\n", "text/plain");
            return;
        case FaultRule::Kind::ServerError:
            response.status = 500;
            response.set_content("Internal Server Error\n", "text/plain");
            return;
        case FaultRule::Kind::Empty:
            response.status = 200;
            response.set_content("", "text/html");
            return;
        default:
            break;
        }
    }
    Page page = router_.Handle(ParseRequest(host, target, request.get_header_value("Cookie"), arrivalMs),
                               static_cast<std::time_t>(arrivalMs / 1000));
    Send(fault ? &*fault : nullptr, std::move(page), response);
}

void SiteServer::Send(const FaultRule* fault, Page page, httplib::Response& response)
{
    if (fault)
        Faults::ApplyToText(*fault, page);
    std::string body;
    bool encoded = true;
    // Binary pages leave with only status, bytes and content type: no break handling, no cookies
    // or extra headers, no Cache-Control.
    if (page.charset == Page::Charset::Binary) {
        response.status = page.status;
        response.set_content(page.text, page.contentType);
        return;
    }
    std::string text = Faults::ResolveBreaks(page.text, fault && fault->kind == FaultRule::Kind::LongLines);
    if (page.charset == Page::Charset::EucJp)
        encoded = TextCodec::Utf8ToEucJp(text, body);
    else if (page.charset == Page::Charset::ShiftJis)
        encoded = TextCodec::Utf8ToShiftJis(text, body);
    else
        body = std::move(text);
    // A page whose text the site's charset cannot hold is answered with 500 instead of the page.
    if (!encoded) {
        response.status = 500;
        response.set_content("page text has no form in the site's encoding\n", "text/plain");
        return;
    }
    if (fault)
        Faults::ApplyToBytes(*fault, body);

    response.status = page.status;
    // set_header is called once per cookie, so several Set-Cookie headers go out side by side.
    for (const std::string& cookie : page.setCookies)
        response.set_header("Set-Cookie", cookie);
    for (const auto& [name, value] : page.headers)
        response.set_header(name, value);
    response.set_header("Cache-Control", "no-cache");
    const char* type = ContentType(page.charset);
    if (!fault || fault->kind != FaultRule::Kind::Stall) {
        response.set_content(body, type);
        return;
    }
    // Half the page, then silence: the reader must give up on its own.
    auto shared = std::make_shared<std::string>(std::move(body));
    const int seconds = fault->stallSeconds;
    // The first call writes half the body and returns true; the next, at a nonzero offset, waits
    // stallSeconds or until Stop and returns false, which ends the response with the second half
    // unsent. The declared length is the full size, so the reader gets a short body.
    response.set_content_provider(shared->size(), type, [this, shared, seconds](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset == 0) {
            sink.write(shared->data(), shared->size() / 2);
            return true;
        }
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!stopping_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return false;
    });
}

void SiteServer::AnswerControl(const std::string& target, httplib::Response& response, std::int64_t nowMs)
{
    SiteRequest request = ParseRequest(CONTROL_HOST, target, {}, nowMs);
    // Every setting a client can change goes back: faults, the answer delay, the auctions and the
    // reports.
    if (request.path == "/reset") {
        faults_.Clear();
        answerDelayMs_ = startDelayMs_;
        house_.Reset();
        {
            std::lock_guard lock(reportsMutex_);
            reports_.clear();
        }
        response.set_content("ok\n", "text/plain");
        return;
    }
    if (request.path == "/list") {
        const std::string hours = request.Raw("hours");
        // ParseSeconds reads hours as if they were seconds, giving thousandths of an hour, and the
        // multiply by 3600 makes milliseconds: hours=2 gives 2000, then 7,200,000 ms, and 7200
        // seconds are passed on. Without hours, 72 hours gives 259200 seconds.
        std::int64_t runsMs = 72 * 3600 * 1000LL;
        if (!hours.empty() && (!ParseSeconds(hours, runsMs) || runsMs == 0)) {
            response.status = 400;
            response.set_content("hours: a number of hours above 0\n", "text/plain");
            return;
        }
        if (!hours.empty())
            runsMs *= 3600;
        // category goes through atol, so a missing or non-numeric value gives 0.
        const std::string id = house_.ListNew(TextCodec::FormDecode(request.Raw("title")),
                                              std::atol(request.Raw("category").c_str()), nowMs,
                                              static_cast<long>(runsMs / 1000));
        response.set_content(id + "\n", "text/plain");
        return;
    }
    if (request.path == "/signout") {
        sessions_.CloseAll();
        response.set_content("ok\n", "text/plain");
        return;
    }
    if (request.path == "/end" || request.path == "/rival" || request.path == "/bidlog") {
        AnswerAuctionControl(request, response, nowMs);
        return;
    }
    if (request.path == "/delay") {
        const std::string ms = request.Raw("ms");
        // At most six digits keeps the delay between 0 and 999999 ms and keeps atoi from
        // overflowing.
        if (ms.empty() || ms.size() > 6 || ms.find_first_not_of("0123456789") != std::string::npos) {
            response.status = 400;
            response.set_content("ms: whole milliseconds from 0 to 999999\n", "text/plain");
            return;
        }
        answerDelayMs_ = std::atoi(ms.c_str());
        response.set_content("ok\n", "text/plain");
        return;
    }
    if (request.path == "/describe" || request.path == "/report" || request.path == "/reports") {
        AnswerPageControl(request, response);
        return;
    }
    if (request.path != "/fault") {
        response.status = 404;
        response.set_content("control paths: /fault?kind=..&match=..&count=.., /reset, /end?aID=..&seconds=.., "
                             "/rival?aID=..&max=..[&at=..], /bidlog[?aID=..], /list[?title=..&category=..&hours=..], "
                             "/delay?ms=.., /describe?aID=..&html=.., /report?.., /reports, /signout\n",
                             "text/plain");
        return;
    }
    FaultRule rule;
    if (!Faults::ParseKind(TextCodec::FormDecode(request.Raw("kind")), rule.kind)) {
        response.status = 400;
        response.set_content("unknown fault kind; one of 404 500 empty nomarker stall huge badeuc crlf longlines\n",
                             "text/plain");
        return;
    }
    rule.match = TextCodec::FormDecode(request.Raw("match"));
    // A missing count means one use; a count of 0 or below is stored as -1.
    rule.remaining = request.Has("count") ? std::atoi(request.Raw("count").c_str()) : 1;
    if (rule.remaining <= 0)
        rule.remaining = -1;
    // Negative seconds and bytes are raised to 0.
    if (request.Has("seconds"))
        rule.stallSeconds = std::max(0, std::atoi(request.Raw("seconds").c_str()));
    if (request.Has("bytes"))
        rule.hugeBytes = static_cast<size_t>(std::max(0L, std::atol(request.Raw("bytes").c_str())));
    rule.marker = TextCodec::FormDecode(request.Raw("marker"));
    faults_.Add(rule);
    response.set_content("ok\n", "text/plain");
}

} // namespace sitesim

namespace sitesim {

void SiteServer::AnswerAuctionControl(const SiteRequest& request, httplib::Response& response, std::int64_t nowMs)
{
    const std::string id = TextCodec::FormDecode(request.Raw("aID"));
    // refuse returns nothing, so each "return refuse(...)" writes the error and leaves the method.
    auto refuse = [&response](int status, const std::string& why) {
        response.status = status;
        response.set_content(why + "\n", "text/plain");
    };
    if (request.path == "/bidlog") {
        response.set_content(house_.BidLogText(id), "text/plain; charset=UTF-8");
        return;
    }
    if (request.path == "/end") {
        std::int64_t ms = 0;
        if (!ParseSeconds(request.Raw("seconds"), ms))
            return refuse(400, "seconds: a number of seconds, 0 or more");
        // The new end is arrival time plus seconds, so seconds=0 ends the auction at this
        // request's moment; the header echoes that end in milliseconds.
        if (!house_.MoveEnd(id, nowMs + ms))
            return refuse(404, "no auction " + id);
        response.set_header("X-Auction-End-Ms", std::to_string(nowMs + ms));
        response.set_content("ok\n", "text/plain");
        return;
    }
    const std::string maxText = request.Raw("max");
    // max must be 1 to 10 decimal digits and above 0, so signs, spaces and 0 are refused.
    if (maxText.empty() || maxText.size() > 10 || maxText.find_first_not_of("0123456789") != std::string::npos
        || std::atol(maxText.c_str()) <= 0)
        return refuse(400, "max: an amount in yen above 0");
    std::int64_t leadMs = 0;
    // Without at, leadMs stays 0 and timed is false; with it, at says how many seconds before the
    // end the rival bids.
    const bool timed = request.Has("at");
    if (timed && !ParseSeconds(request.Raw("at"), leadMs))
        return refuse(400, "at: a number of seconds before the end, 0 or more");
    if (!house_.SetRival(id, std::atol(maxText.c_str()), leadMs, timed, nowMs))
        return refuse(404, "no auction " + id);
    response.set_content("ok\n", "text/plain");
}

} // namespace sitesim
