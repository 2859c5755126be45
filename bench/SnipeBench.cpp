// Firing accuracy of scheduled bids: 20 auctions of an in-process sitesim
// moved to end a quarter of a second apart, a bid scheduled on each, and the
// difference between each bid's planned moment (end minus lead, on the site's
// clock) and its arrival in sitesim's bid log. The goal is a largest
// difference below 300 ms. Wall time, not CPU time: lateness is what counts.

#include "InProcessSite.h"

#include "app/SignIn.h"
#include "item/ScheduledBids.h"
#include "net/PageFetch.h"
#include "net/SiteClock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace kelo {
namespace {

constexpr int BIDS = 20;
constexpr int LEAD_SECONDS = 1;

bool Control(const std::string& target, long long* endMs = nullptr) {
    std::string page;
    ForgetAuctionEnd();
    const bool answered = FetchPage("control.sitesim.test", target, page);
    if (endMs)
        *endMs = NotedAuctionEndMs();
    return answered;
}

void BM_ScheduledBidLateness(benchmark::State& state) {
    bench::InProcessSite inProcess;
    if (!inProcess.Started()) {
        state.SkipWithError("sitesim did not start");
        return;
    }
    sitesim::SiteServer& site = inProcess.Site();
    const test::TempDir& scratch = inProcess.Scratch();

    std::vector<std::pair<std::string, std::string>> auctions; // id, item URL
    {
        std::lock_guard lock(site.House().Mutex());
        const long long now = SiteNowMs();
        for (const auto& item : site.House().Current().Items()) {
            if (item.bids != 0 || item.EndMs() < now + 600'000)
                continue;
            const std::string host = item.host == 0 ? "page" : "page" + std::to_string(item.host);
            auctions.emplace_back(item.id, "http://" + host + ".vanto.test/jp/auction/" + item.id);
            if (static_cast<int>(auctions.size()) == BIDS)
                break;
        }
    }
    if (static_cast<int>(auctions.size()) < BIDS || !SignIn("demo", "demo")) {
        state.SkipWithError("no auctions to bid on, or the sign-in failed");
        return;
    }

    double largest = 0;
    double total = 0;
    int arrived = 0; // a bid that never arrived shows here, not in the times
    for (auto _ : state) {
        ScheduledBids bids(scratch / "scheduled-bids.txt");
        std::vector<long long> planned;
        for (int i = 0; i < BIDS; ++i) {
            ScheduledBid bid;
            bid.url = auctions[static_cast<std::size_t>(i)].second;
            bid.maxAmount = 5'000'000;
            bid.leadSeconds = LEAD_SECONDS;
            Control("/end?aID=" + auctions[static_cast<std::size_t>(i)].first + "&seconds=" +
                        std::to_string(1.5 + 0.25 * i),
                    &bid.endMs);
            std::string refusal;
            bids.Schedule(bid, refusal);
            planned.push_back(bid.FireAtMs());
        }
        // As a front end's timer would: a check every 10 ms.
        while (bids.NextFireAtMs() >= 0) {
            bids.FireDue("demo");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        for (int i = 0; i < BIDS; ++i) {
            std::string log;
            FetchPage("control.sitesim.test", "/bidlog?aID=" + auctions[static_cast<std::size_t>(i)].first, log);
            std::istringstream lines(log);
            for (std::string line; std::getline(lines, line);) {
                std::istringstream fields(line);
                std::string id, bidder;
                long amount = 0;
                long long arrival = 0;
                std::getline(fields, id, '\t');
                std::getline(fields, bidder, '\t');
                fields >> amount >> arrival;
                if (bidder != "demo")
                    continue;
                const double late = static_cast<double>(arrival - planned[static_cast<std::size_t>(i)]);
                largest = std::max(largest, std::abs(late));
                total += late;
                ++arrived;
            }
        }
        site.House().Reset();
    }
    state.counters["largest_ms"] = largest;
    state.counters["mean_late_ms"] = arrived ? total / arrived : 0;
    state.counters["arrived"] = arrived;
}
BENCHMARK(BM_ScheduledBidLateness)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace kelo
