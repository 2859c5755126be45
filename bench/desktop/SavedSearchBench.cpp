// A saved search of about a thousand rows run in the background while the
// user scrolls and sorts a thousand-row result list, against an in-process
// sitesim. Reported: the client's CPU per row that the background run adds
// (cpu_us_per_row), beside the bare reading of the same pages in one go
// (peer_cpu_us_per_row), and the longest time the event loop went without
// turning (longest_stall_ms) against the same scrolling and sorting with
// nothing running behind it (peer_stall_ms). The goal: no stall above 50 ms.
//
// The user: every 16 ms the list scrolls by three rows, every 250 ms it is
// sorted by the next of the price, bids and time-left columns. A probe timer
// every 2 ms notes the gaps between its turns. The client's CPU is this
// thread's; sitesim serves on threads of its own.

#include "BenchSupport.h"
#include "InProcessSite.h"

#include "base/DesktopText.h"
#include "collections/Blacklist.h"
#include "listing/KeloDataView.h"
#include "listing/MemoryResultList.h"
#include "listing/ResultListModel.h"
#include "listing/SavedSearchRun.h"
#include "listing/SavedSearchWatcher.h"
#include "net/SiteClock.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace kelo {
namespace {

// Ten of the 25 lot tags: some 1,150 running auctions of the 3,000.
const QString KEYWORD = QStringLiteral("管理0");

struct UserLoad {
    double cpuSeconds = 0;
    double longestStallMs = 0;
};

// Scrolls and sorts the list until done() holds (or limitMs passes).
UserLoad WhileTheUserScrollsAndSorts(desktop::KeloDataView& list, const std::function<bool()>& done, int limitMs) {
    UserLoad load;
    QTableView* view = list.ListControl();
    QTimer scroll;
    QObject::connect(&scroll, &QTimer::timeout, [view] {
        QScrollBar* bar = view->verticalScrollBar();
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + 3);
    });
    QTimer sort;
    int column = RESULT_COLUMN_PRICE;
    QObject::connect(&sort, &QTimer::timeout, [&list, &column] {
        list.OnColumnClick(column);
        column = column == RESULT_COLUMN_TIME_LEFT ? RESULT_COLUMN_PRICE : column + 1;
    });
    QElapsedTimer sinceTurn;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        load.longestStallMs = std::max(load.longestStallMs, sinceTurn.nsecsElapsed() / 1e6);
        sinceTurn.restart();
    });
    QEventLoop loop;
    QTimer check;
    QElapsedTimer wall;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done() || wall.elapsed() > limitMs)
            loop.quit();
    });
    const double cpu = bench::ThreadCpuSeconds();
    wall.start();
    sinceTurn.start();
    scroll.start(16);
    sort.start(250);
    probe.start(2);
    check.start(5);
    loop.exec();
    load.cpuSeconds = bench::ThreadCpuSeconds() - cpu;
    return load;
}

void BM_SavedSearchInTheBackground(benchmark::State& state) {
    bench::InProcessSite site;
    if (!site.Started()) {
        state.SkipWithError("sitesim did not start");
        return;
    }
    SavedSearches store(site.Scratch() / "saved-searches.txt");
    SavedSearch search;
    search.name = "bench";
    search.target = desktop::ToSjis(KEYWORD);
    search.intervalMinutes = 0;
    std::string refusal;
    if (!store.Add(search, refusal)) {
        state.SkipWithError("the saved search could not be stored");
        return;
    }
    const int id = store.FindByName("bench")->id;
    Blacklist blacklist;

    // The user's list: the same thousand rows.
    desktop::KeloDataView list;
    list.resize(900, 600);
    list.show();
    {
        SavedSearchRun run(*store.Find(id), blacklist);
        if (!RunSavedSearchNow(run)) {
            state.SkipWithError("the search could not be read");
            return;
        }
        for (const ListingRow& row : run.Rows())
            list.AppendRow(row);
    }
    QCoreApplication::processEvents();
    const int rows = list.RowCount();

    desktop::SavedSearchWatcher watcher(blacklist, store);
    bool finished = false;
    QObject::connect(&watcher, &desktop::SavedSearchWatcher::runFinished, [&finished] { finished = true; });

    double runCpu = 0, peerCpu = 0, stall = 0, peerStall = 0;
    int runs = 0;
    for (auto _ : state) {
        // The peer: the pages read in one go, nobody waiting.
        SavedSearchRun bare(*store.Find(id), blacklist);
        const double before = bench::ThreadCpuSeconds();
        RunSavedSearchNow(bare);
        RecordSavedSearchRun(store, bare, SiteNowMs());
        peerCpu += bench::ThreadCpuSeconds() - before;

        finished = false;
        QElapsedTimer wall;
        wall.start();
        watcher.RunNow(id);
        const UserLoad withRun = WhileTheUserScrollsAndSorts(list, [&finished] { return finished; }, 60'000);
        const int took = static_cast<int>(wall.elapsed());
        const UserLoad alone = WhileTheUserScrollsAndSorts(list, [] { return false; }, took);
        if (!finished) {
            state.SkipWithError("the background run did not end");
            return;
        }
        runCpu += withRun.cpuSeconds - alone.cpuSeconds;
        stall = std::max(stall, withRun.longestStallMs);
        peerStall = std::max(peerStall, alone.longestStallMs);
        state.SetIterationTime(withRun.cpuSeconds - alone.cpuSeconds);
        ++runs;
    }
    const double perRow = 1e6 / (static_cast<double>(rows) * runs);
    state.counters["rows"] = rows;
    state.counters["cpu_us_per_row"] = runCpu * perRow;
    state.counters["peer_cpu_us_per_row"] = peerCpu * perRow;
    state.counters["longest_stall_ms"] = stall;
    state.counters["peer_stall_ms"] = peerStall;
}
BENCHMARK(BM_SavedSearchInTheBackground)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kelo
