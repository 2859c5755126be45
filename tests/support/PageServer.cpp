/*
 * Runs a cpp-httplib server on a loopback port in its own thread and answers every GET through
 * Answer, which records the request under mutex_ and then picks an exact page, a responder for the
 * path, or 404. A stalled page sends half its body and then blocks on stopped_ until the
 * destructor sets stopping_. SjisToEucJp converts page bytes for tests. ScopedFetchToServer saves
 * the current fetch tuning, installs one aimed at the server, and restores the saved tuning when
 * it goes.
 */
#include "PageServer.h"

#include "net/JString.h"
#include "net/PageFetch.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>

namespace kelo::test {
namespace {

// "a.example:8080" gives "a.example"; with no colon, find returns npos and substr keeps the whole
// string.
std::string HostWithoutPort(const std::string& host) { return host.substr(0, host.find(':')); }

// The target as the client sent it; older servers give only the decoded path.
std::string TargetOf(const httplib::Request& request) {
    if (!request.target.empty())
        return request.target;
    // Rebuilt from the decoded path and params in the params' order, so it can differ from the
    // bytes the client sent.
    std::string target = request.path;
    char separator = '?';
    for (const auto& [key, value] : request.params) {
        target += separator + key + "=" + value;
        separator = '&';
    }
    return target;
}

} // namespace

PageServer::PageServer() : server_(std::make_unique<httplib::Server>()) {
    server_->Get(".*", [this](const httplib::Request& in, httplib::Response& out) {
        Request request{HostWithoutPort(in.get_header_value("Host")), TargetOf(in), in.get_header_value("Cookie")};
        // Answer records the request first, so stalled and unknown pages also appear in
        // Requests().
        const Reply reply = Answer(request);
        out.status = reply.status;
        for (const auto& [name, value] : reply.headers)
            out.set_header(name, value);
        bool stall = false;
        {
            std::lock_guard lock(mutex_);
            // Checked under its own lock after Answer, which takes and releases mutex_ itself.
            stall = stalled_.count({request.host, request.target}) != 0;
        }
        if (!stall) {
            out.set_content(reply.body, "text/html");
            return;
        }
        // The declared length is one byte more than the body, so the client never gets a complete
        // page. For a 10-byte body the length is 11, the first write sends 6 bytes, and the
        // connection ends short.
        out.set_content_provider(reply.body.size() + 1, "text/html",
                                 [this, body = reply.body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset == 0)
                                         return sink.write(body.data(), body.size() / 2 + 1);
                                     std::unique_lock lock(mutex_);
                                     // Waits until the destructor sets stopping_, or at most 30
                                     // seconds. Returning false then aborts the response.
                                     stopped_.wait_for(lock, std::chrono::seconds(30), [this] { return stopping_; });
                                     return false;
                                 });
    });
    // Returns the chosen port, or -1 when binding fails.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("the page server cannot bind a loopback port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Gives the listener up to 10 seconds to start, so requests made right after construction are
    // not refused. After the deadline the constructor returns anyway.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

PageServer::~PageServer() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock and notified before stop(), so blocked stalled responses wake at
        // once. Otherwise join could wait their full 30 seconds.
        stopping_ = true;
    }
    stopped_.notify_all();
    server_->stop();
    if (thread_.joinable())
        thread_.join();
}

std::string PageServer::address() const { return "127.0.0.1:" + std::to_string(port_); }

void PageServer::SetPage(std::string_view host, std::string_view target, std::string body, int status) {
    std::lock_guard lock(mutex_);
    // Replaces any earlier page for the same host and target; the reply carries no headers.
    pages_[{std::string(host), std::string(target)}] = Reply{status, std::move(body), {}};
}

void PageServer::SetStalledPage(std::string_view host, std::string_view target, std::string body) {
    SetPage(host, target, std::move(body));
    std::lock_guard lock(mutex_);
    stalled_.emplace(std::string(host), std::string(target));
}

void PageServer::SetResponder(std::string_view host, std::string_view path, Responder responder) {
    std::lock_guard lock(mutex_);
    responders_[{std::string(host), std::string(path)}] = std::move(responder);
}

std::vector<PageServer::Request> PageServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> PageServer::Targets(std::string_view host) const {
    std::vector<std::string> targets;
    // Filters a copy, so mutex_ is not held while looping.
    for (const Request& request : Requests())
        if (request.host == host)
            targets.push_back(request.target);
    return targets;
}

void PageServer::ClearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

PageServer::Reply PageServer::Answer(const Request& request) {
    Responder responder;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        if (auto page = pages_.find({request.host, request.target}); page != pages_.end())
            return page->second;
        // Responders are keyed by the path without its query: "/list?p=2" looks up "/list". An
        // exact page always wins.
        const std::string path = request.target.substr(0, request.target.find('?'));
        if (auto found = responders_.find({request.host, path}); found != responders_.end())
            responder = found->second;
    }
    // Called outside the lock, so a responder may call SetPage or Requests without deadlocking on
    // mutex_.
    if (responder)
        return responder(request);
    return Reply{404, "not found", {}};
}

std::string SjisToEucJp(std::string_view sjis) {
    std::string euc;
    euc.reserve(sjis.size());
    for (std::size_t i = 0; i < sjis.size(); ++i) {
        const auto byte = static_cast<unsigned char>(sjis[i]);
        // A lead byte in the last position has no pair and is copied unchanged.
        if (IsSjisLeadByte(byte) && i + 1 < sjis.size()) {
            unsigned char pair[2];
            SjisToEuc(byte, static_cast<unsigned char>(sjis[i + 1]), pair);
            euc.push_back(static_cast<char>(pair[0]));
            euc.push_back(static_cast<char>(pair[1]));
            ++i;
        } else if (byte >= 0xA1 && byte <= 0xDF) {
            euc.push_back(static_cast<char>(0x8E));
            euc.push_back(static_cast<char>(byte));
        } else {
            euc.push_back(static_cast<char>(byte));
        }
    }
    return euc;
}

struct ScopedFetchToServer::Saved {
    FetchTuning tuning;
};

ScopedFetchToServer::ScopedFetchToServer(const PageServer& server)
    : saved_(std::make_unique<Saved>(Saved{CurrentFetchTuning()})) {
    FetchTuning tuning;
    tuning.connectTimeoutSeconds = 5;
    tuning.stallSeconds = 10;
    tuning.connectToPort = server.address();
    tuning.cookieFile = cookieFile();
    SetFetchTuning(tuning);
}

ScopedFetchToServer::~ScopedFetchToServer() { SetFetchTuning(saved_->tuning); }

} // namespace kelo::test
