// The battle window's refresh of a row against the bare reading of its item
// page, in the client's CPU time. One window holds N rows of an in-process
// sitesim; a round advances the window's clock by a minute, so that every row
// is due again, and ticks the window N times, each tick reading one row, with
// the events handled after each tick as the window's event loop would (the
// redraw of the countdown and of the row read). The peer, in the same run,
// is N bare FetchItemPageState calls for the same pages. The window and the
// peer take turns, so that neither always meets a warm cache. N more ticks
// with no row due tell how much of a tick is the countdown's redraw, which
// the window pays every second whether it reads a row or not
// (countdown_cpu_us_per_tick).
//
// The client's CPU is this thread's: the fetch runs on the calling thread and
// the window paints on it. sitesim serves on threads of its own in the same
// process; their CPU (the process's less this thread's) is reported apart as
// server_us_per_row and peer_server_us_per_row, and is in neither client
// figure.
//
// The goal: refreshing a row costs the client a small fraction of a CPU
// millisecond beyond the bare reading (added_cpu_us_per_row). The figures
// are reported, not asserted. The time column is the window's client CPU for
// a round of N rows.

#include "BenchSupport.h"
#include "InProcessSite.h"

#include "item/ItemPageState.h"
#include "item/KeloBattleWnd.h"
#include "net/PageFetch.h"
#include "net/SiteClock.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>

#include <string>
#include <time.h>
#include <vector>

namespace kelo {
namespace {

// Auctions ending later than this stay running through every round.
constexpr long long RUNNING_FOR_MS = 3LL * 60 * 60 * 1000;
// A minute and a second: every row read in a round is due again in the next.
constexpr long long ROUND_MS = 61'000;

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Cpu {
    double client = 0; // this thread
    double others = 0; // the rest of the process: sitesim's threads
};

class CpuSpan {
public:
    CpuSpan() : thread_(bench::ThreadCpuSeconds()), process_(ProcessCpuSeconds()) {}
    void AddTo(Cpu& cpu) const {
        const double thread = bench::ThreadCpuSeconds() - thread_;
        cpu.client += thread;
        cpu.others += ProcessCpuSeconds() - process_ - thread;
    }

private:
    double thread_;
    double process_;
};

struct Auction {
    std::string url; // as the core takes it
    QString title;
};

// Running auctions of the in-process sitesim, as many as asked when it has them.
std::vector<Auction> RunningAuctions(sitesim::SiteServer& site, int count) {
    std::vector<Auction> auctions;
    std::lock_guard lock(site.House().Mutex());
    const long long now = SiteNowMs();
    for (const auto& item : site.House().Current().Items()) {
        if (item.EndMs() < now + RUNNING_FOR_MS)
            continue;
        const std::string host = item.host == 0 ? "page" : "page" + std::to_string(item.host);
        auctions.push_back({"http://" + host + ".vanto.test/jp/auction/" + item.id, QString::fromStdString(item.title)});
        if (static_cast<int>(auctions.size()) == count)
            break;
    }
    return auctions;
}

void BM_BattleRefreshPerRow(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    bench::InProcessSite site;
    if (!site.Started()) {
        state.SkipWithError("sitesim did not start");
        return;
    }
    const std::vector<Auction> auctions = RunningAuctions(site.Site(), rows);
    if (static_cast<int>(auctions.size()) < rows) {
        state.SkipWithError("sitesim has too few running auctions");
        return;
    }

    // The site's sources, on a clock the rounds move on, with no member
    // lists; the reading is counted so that a failed one is not timed as a
    // refresh.
    long long clockOffset = 0;
    int windowReads = 0;
    bool windowFailed = false;
    desktop::BattleSources sources = desktop::BattleSources::Site();
    sources.loadMyAuctionList = nullptr;
    sources.nowMs = [&clockOffset] { return SiteNowMs() + clockOffset; };
    sources.fetchState = [&, read = sources.fetchState](const QString& url, ItemPageState& page) {
        const bool ok = read(url, page);
        ++windowReads;
        windowFailed = windowFailed || !ok;
        return ok;
    };
    desktop::KeloBattleWnd* window = desktop::KeloBattleWnd::Open(std::move(sources));
    // The rounds tick the window; its own second must not add readings.
    for (QTimer* timer : window->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
        timer->stop();
    for (const Auction& auction : auctions)
        window->AddItem(QString::fromStdString(auction.url), auction.title);
    QCoreApplication::processEvents();

    int peerReads = 0;
    bool peerFailed = false;
    // N ticks; with rowsDue the clock moves a minute first, so that each tick
    // reads a row, else no row is due and the ticks redraw the countdown alone.
    auto tickRound = [&](Cpu& cpu, bool rowsDue) {
        if (rowsDue)
            clockOffset += ROUND_MS;
        const CpuSpan span;
        for (int tick = 0; tick < rows; ++tick) {
            window->Tick();
            QCoreApplication::processEvents();
        }
        span.AddTo(cpu);
    };
    auto peerRound = [&](Cpu& cpu) {
        const CpuSpan span;
        for (const Auction& auction : auctions) {
            ItemPageState page;
            peerFailed = !FetchItemPageState(auction.url, page) || peerFailed;
            benchmark::DoNotOptimize(page);
        }
        span.AddTo(cpu);
        peerReads += rows;
    };

    // A round of each untimed: the first readings lay out the rows and warm
    // the fetch.
    Cpu warmUp;
    tickRound(warmUp, true);
    peerRound(warmUp);
    windowReads = 0;
    peerReads = 0;

    Cpu windowCpu;
    Cpu countdownCpu;
    Cpu peerCpu;
    bool windowFirst = true;
    for (auto _ : state) {
        const double before = windowCpu.client;
        if (windowFirst) {
            tickRound(windowCpu, true);
            tickRound(countdownCpu, false);
            peerRound(peerCpu);
        } else {
            peerRound(peerCpu);
            tickRound(windowCpu, true);
            tickRound(countdownCpu, false);
        }
        windowFirst = !windowFirst;
        state.SetIterationTime(windowCpu.client - before);
    }
    delete window;

    if (windowFailed || peerFailed || windowReads != peerReads) {
        state.SkipWithError(("an item page was not read (window " + std::to_string(windowReads) + " readings, peer " +
                             std::to_string(peerReads) + ")")
                                .c_str());
        return;
    }
    const double perRow = 1e6 / static_cast<double>(peerReads);
    state.counters["cpu_us_per_row"] = windowCpu.client * perRow;
    state.counters["peer_cpu_us_per_row"] = peerCpu.client * perRow;
    state.counters["added_cpu_us_per_row"] = (windowCpu.client - peerCpu.client) * perRow;
    state.counters["countdown_cpu_us_per_tick"] = countdownCpu.client * perRow;
    state.counters["server_us_per_row"] = windowCpu.others * perRow;
    state.counters["peer_server_us_per_row"] = peerCpu.others * perRow;
    state.SetLabel(std::to_string(rows) + " rows");
}
BENCHMARK(BM_BattleRefreshPerRow)->Arg(10)->Arg(50)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kelo
