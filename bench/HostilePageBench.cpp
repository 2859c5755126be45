// Hostile pages (issue 7): for each page parser, the slowest of its hostile
// 1 MB shapes (fuzz/scaling/HostilePages.h: the real page repeated, each
// marker removed, only at the end, repeated in a run) against one memmem pass
// over the same bytes. Goal: within 30 times memmem, and no shape above
// 0.1 s. The shape is picked by one timing of every shape, then measured on
// this thread's CPU clock; the label names it.

#include "FuzzEnvironment.h"
#include "FuzzTarget.h"
#include "HostilePages.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace kelo {
namespace {

using namespace kelo::fuzz;

constexpr std::size_t PAGE_BYTES = 1u << 20;

void BM_HostilePage(benchmark::State& state, const char* name) {
    const TargetDef* target = FindTarget(name);
    if (target == nullptr) {
        state.SkipWithError("no such fuzz target");
        return;
    }
    SetUpEnvironment();
    const std::vector<HostileShape> shapes =
        HostileShapes(BasePage(KELO_FUZZ_CORPUS_DIR, *target), target->markers(), PAGE_BYTES);
    const HostileShape* worst = nullptr;
    double worstSeconds = -1;
    for (const HostileShape& shape : shapes) {
        const double seconds = SecondsToParse(*target, shape.page);
        if (seconds > worstSeconds) {
            worstSeconds = seconds;
            worst = &shape;
        }
    }
    if (worst == nullptr) {
        TearDownEnvironment();
        state.SkipWithError("no seed page");
        return;
    }
    double parse = 0;
    double scan = 0;
    for (auto _ : state) {
        const double seconds = SecondsToParse(*target, worst->page);
        scan += SecondsForMemmem(worst->page);
        parse += seconds;
        state.SetIterationTime(seconds);
    }
    TearDownEnvironment();
    const double iterations = static_cast<double>(state.iterations());
    state.counters["shapes"] = static_cast<double>(shapes.size());
    state.counters["parse_ms"] = parse / iterations * 1e3;
    state.counters["memmem_ms"] = scan / iterations * 1e3;
    state.counters["x_memmem"] = scan > 0 ? parse / scan : 0;
    state.SetLabel(worst->name);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(PAGE_BYTES));
}

BENCHMARK_CAPTURE(BM_HostilePage, results_page, "results_page")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePage, my_auction, "my_auction")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePage, sorel_page, "sorel_page")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePage, item_summary_item, "item_summary_item")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePage, item_summary_bids, "item_summary_bids")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePage, item_summary_qanda, "item_summary_qanda")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePage, bid_exchange, "bid_exchange")->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kelo
