#pragma once
// One loopback port that serves every host of both sites, in proxy form
// ("GET http://host/path") and in origin form with a Host header, plus the
// control host control.sitesim.test that switches faults and steers auctions.

#include "AuctionHouse.h"
#include "Faults.h"
#include "Sessions.h"
#include "SiteRouter.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace sitesim {

struct SiteOptions {
    std::uint64_t seed = 1;
    int items = 3000;
    std::string user = "demo";
    std::string password = "demo";
    std::vector<FaultRule> faults;
    int answerDelayMs = 0; // every site answer leaves this much later (control answers do not)
    // A new auction listed this often as the clock advances; 0: none.
    int listEverySeconds = 0;
};

class SiteServer {
public:
    explicit SiteServer(const SiteOptions& options);
    ~SiteServer();
    SiteServer(const SiteServer&) = delete;
    SiteServer& operator=(const SiteServer&) = delete;

    // Listens on 127.0.0.1:port (0 picks a free port) and serves on a thread
    // of its own. False with a reason when the port cannot be had.
    bool Start(int port, std::string& error);
    int Port() const { return port_; }
    // Ends every answer in progress, stalled ones included, and returns when
    // the server has stopped.
    void Stop();

    AuctionHouse& House() { return house_; }
    Faults& FaultSwitches() { return faults_; }
    // A slow site: each answer of either site is held this long after its
    // request was handled (the bid log keeps the arrival).
    void SetAnswerDelayMs(int ms) { answerDelayMs_ = ms; }

private:
    // Every answer, control ones included, carries the site's clock.
    void Answer(const httplib::Request& request, httplib::Response& response);
    void Serve(const httplib::Request& request, httplib::Response& response, std::int64_t arrivalMs);
    void AnswerControl(const std::string& target, httplib::Response& response, std::int64_t nowMs);
    void AnswerAuctionControl(const SiteRequest& request, httplib::Response& response, std::int64_t nowMs);
    // /describe, /report and /reports: a seller's markup in a description and
    // what the pages' scripts report back.
    void AnswerPageControl(const SiteRequest& request, httplib::Response& response);
    void Send(const FaultRule* fault, Page page, httplib::Response& response);
    void HoldAnswer(const httplib::Request& request);

    AuctionHouse house_;
    Sessions sessions_;
    Faults faults_;
    SiteRouter router_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::thread ticker_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> answerDelayMs_{0};
    int startDelayMs_ = 0; // what /reset comes back to
    std::mutex reportsMutex_;
    std::vector<std::string> reports_;
    int port_ = 0;
    std::int64_t listEveryMs_ = 0;
};

} // namespace sitesim
