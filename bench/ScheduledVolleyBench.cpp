// Twenty scheduled bids due in the same second on a site that answers every
// request 150 ms late: how long after its moment each bid's final request
// reaches the site (from sitesim's bid log, on the site's clock). The goal
// is every bid within 100 ms after its moment and none before it.
//
// Measured two ways in the same run:
//   prepared_concurrent: Kelo's scheduled bids (item page and confirmation
//     read ahead, the bid requests of due bids sent together);
//   sequential_whole: the peer, each due bid's whole exchange at its moment,
//     one after another, a bid more than a second late counted missed.

#include "InProcessSite.h"

#include "app/SignIn.h"
#include "item/BidExchange.h"
#include "item/BidVolley.h"
#include "item/ScheduledBids.h"
#include "net/PageFetch.h"
#include "net/SiteClock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <thread>

namespace kelo {
namespace {

constexpr int BIDS = 20;
constexpr int DELAY_MS = 150;
constexpr int LEAD_SECONDS = 1;
// The moments: the first this far ahead, the others 50 ms apart after it.
constexpr double FIRST_END_SECONDS = 8.0;

struct Auction {
    std::string id;
    std::string url;
};

std::vector<Auction> UnbidAuctions(sitesim::SiteServer& site) {
    std::vector<Auction> found;
    std::lock_guard lock(site.House().Mutex());
    const long long now = SiteNowMs();
    for (const auto& item : site.House().Current().Items()) {
        if (item.bids != 0 || item.EndMs() < now + 600'000 || item.quantity != 1)
            continue;
        const std::string host = item.host == 0 ? "page" : "page" + std::to_string(item.host);
        found.push_back({item.id, "http://" + host + ".vanto.test/jp/auction/" + item.id});
        if (static_cast<int>(found.size()) == BIDS)
            break;
    }
    return found;
}

// Moves the auctions' ends into one second and returns the bids' moments.
std::vector<ScheduledBid> BidsDueInOneSecond(const std::vector<Auction>& auctions) {
    std::vector<ScheduledBid> bids;
    for (int i = 0; i < BIDS; ++i) {
        ScheduledBid bid;
        bid.url = auctions[static_cast<std::size_t>(i)].url;
        bid.maxAmount = 5'000'000;
        bid.leadSeconds = LEAD_SECONDS;
        std::string page;
        ForgetAuctionEnd();
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3f", FIRST_END_SECONDS + 0.05 * i);
        FetchPage("control.sitesim.test", "/end?aID=" + auctions[static_cast<std::size_t>(i)].id + "&seconds=" + seconds,
                  page);
        bid.endMs = NotedAuctionEndMs();
        bids.push_back(bid);
    }
    return bids;
}

struct Lateness {
    std::vector<double> late; // one per bid that arrived
    int missed = 0;
};

Lateness ReadBidLog(const std::vector<Auction>& auctions, const std::vector<ScheduledBid>& bids) {
    Lateness result;
    for (int i = 0; i < BIDS; ++i) {
        std::string log;
        FetchPage("control.sitesim.test", "/bidlog?aID=" + auctions[static_cast<std::size_t>(i)].id, log);
        std::istringstream lines(log);
        bool arrived = false;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string id, bidder;
            long amount = 0;
            long long arrival = 0;
            std::getline(fields, id, '\t');
            std::getline(fields, bidder, '\t');
            fields >> amount >> arrival;
            if (bidder != "demo" || arrived)
                continue;
            arrived = true;
            result.late.push_back(static_cast<double>(arrival - bids[static_cast<std::size_t>(i)].FireAtMs()));
        }
        if (!arrived)
            ++result.missed;
    }
    return result;
}

void Report(benchmark::State& state, const char* way, const std::vector<Lateness>& runs) {
    std::vector<double> all;
    int missed = 0;
    for (const Lateness& run : runs) {
        all.insert(all.end(), run.late.begin(), run.late.end());
        missed += run.missed;
        std::fprintf(stderr, "%s: ms after the moment:", way);
        for (double ms : run.late)
            std::fprintf(stderr, " %.0f", ms);
        std::fprintf(stderr, "  (missed %d)\n", run.missed);
    }
    if (all.empty()) {
        state.counters["arrived"] = 0;
        state.counters["missed"] = missed;
        return;
    }
    std::sort(all.begin(), all.end());
    double sum = 0;
    int onTime = 0;
    for (double ms : all) {
        sum += ms;
        onTime += ms >= 0 && ms <= 100;
    }
    state.counters["arrived"] = static_cast<double>(all.size());
    state.counters["missed"] = missed;
    state.counters["earliest_ms"] = all.front();
    state.counters["median_ms"] = all[all.size() / 2];
    state.counters["largest_ms"] = all.back();
    state.counters["mean_ms"] = sum / static_cast<double>(all.size());
    state.counters["within_0_100ms"] = onTime;
}

class SlowSite {
public:
    SlowSite() {
        if (!site_.Started())
            return;
        site_.Site().SetAnswerDelayMs(DELAY_MS);
        auctions_ = UnbidAuctions(site_.Site());
        ready_ = static_cast<int>(auctions_.size()) == BIDS && SignIn("demo", "demo");
    }
    bool Ready() const { return ready_; }
    const std::vector<Auction>& Auctions() const { return auctions_; }
    std::string StorePath() const { return site_.Scratch() / "scheduled-bids.txt"; }
    void Reset() {
        site_.Site().House().Reset();
        std::remove(StorePath().c_str());
    }

private:
    bench::InProcessSite site_;
    std::vector<Auction> auctions_;
    bool ready_ = false;
};

void BM_ScheduledBidsTogether_prepared_concurrent(benchmark::State& state) {
    SlowSite site;
    if (!site.Ready()) {
        state.SkipWithError("sitesim did not start, no auctions to bid on, or the sign-in failed");
        return;
    }
    std::vector<Lateness> runs;
    for (auto _ : state) {
        ScheduledBids store(site.StorePath());
        const std::vector<ScheduledBid> bids = BidsDueInOneSecond(site.Auctions());
        for (const ScheduledBid& bid : bids) {
            std::string refusal;
            store.Schedule(bid, refusal);
        }
        // As the front ends' timers do: prepare and fire, a look every 10 ms
        // and the last stretch slept to the moment.
        while (store.NextFireAtMs() >= 0) {
            store.Prepare("demo");
            if (SiteNowMs() >= store.NextFireAtMs())
                store.FireDue("demo");
            const long long next = store.NextFireAtMs();
            const long long wait = next < 0 ? 0 : std::clamp(next - SiteNowMs(), 0LL, 10LL);
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        }
        runs.push_back(ReadBidLog(site.Auctions(), bids));
        site.Reset();
    }
    Report(state, "prepared_concurrent", runs);
}
BENCHMARK(BM_ScheduledBidsTogether_prepared_concurrent)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScheduledBidsTogether_sequential_whole(benchmark::State& state) {
    SlowSite site;
    if (!site.Ready()) {
        state.SkipWithError("sitesim did not start, no auctions to bid on, or the sign-in failed");
        return;
    }
    std::vector<Lateness> runs;
    for (auto _ : state) {
        const std::vector<ScheduledBid> bids = BidsDueInOneSecond(site.Auctions());
        std::vector<bool> done(bids.size(), false);
        for (std::size_t left = bids.size(); left > 0;) {
            for (std::size_t i = 0; i < bids.size(); ++i) {
                const long long now = SiteNowMs();
                if (done[i] || now < bids[i].FireAtMs())
                    continue;
                done[i] = true;
                --left;
                if (now > bids[i].FireAtMs() + SCHEDULED_BID_GRACE_MS)
                    continue; // missed
                AutomaticBidDialog dialog(bids[i].maxAmount);
                PlaceScheduledBid(bids[i].url, bids[i].maxAmount, 1, "demo", dialog);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        runs.push_back(ReadBidLog(site.Auctions(), bids));
        site.Reset();
    }
    Report(state, "sequential_whole", runs);
}
BENCHMARK(BM_ScheduledBidsTogether_sequential_whole)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace kelo
