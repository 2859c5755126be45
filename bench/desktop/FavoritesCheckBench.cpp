// The favourites check of 200 favourites against an in-process sitesim, as
// the main window runs it: the watcher reads one item page a turn of the
// event loop (the fetch handing the loop a turn while it waits), the tree
// pane redraws the note of each favourite as it is read and every note once
// the check ends. Reported: the client's CPU per favourite (this thread's:
// the fetch and the windows run on it; sitesim serves on threads of its own),
// the peer's, a bare FetchItemPageState per favourite in the same run, and
// the longest stall of the event loop while the check runs, taken from a 1 ms
// precise timer (the longest gap between two of its turns, less its
// interval). The goal: no stall above 50 ms.

#include "BenchSupport.h"
#include "InProcessSite.h"

#include "app/DesktopFetchWait.h"
#include "collections/CategoryTree.h"
#include "collections/Favorites.h"
#include "collections/FavoritesWatcher.h"
#include "collections/KeloCategoryView.h"
#include "item/ItemPageState.h"
#include "net/SiteClock.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <string>
#include <vector>

namespace kelo {
namespace {

constexpr int FAVORITES = 200;
constexpr long long RUNNING_FOR_MS = 3LL * 60 * 60 * 1000;

std::vector<std::string> RunningUrls(sitesim::SiteServer& site, int count) {
    std::vector<std::string> urls;
    std::lock_guard lock(site.House().Mutex());
    const long long now = SiteNowMs();
    for (const auto& item : site.House().Current().Items()) {
        if (item.EndMs() < now + RUNNING_FOR_MS)
            continue;
        const std::string host = item.host == 0 ? "page" : "page" + std::to_string(item.host);
        urls.push_back("http://" + host + ".vanto.test/jp/auction/" + item.id);
        if (static_cast<int>(urls.size()) == count)
            break;
    }
    return urls;
}

// The longest time the event loop left a 1 ms timer waiting beyond its interval.
class StallProbe {
public:
    StallProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (last_ >= 0)
                longest_ = std::max(longest_, now - last_ - 1'000'000);
            last_ = now;
        });
    }
    void Start() {
        clock_.start();
        last_ = -1;
        timer_.start();
    }
    void Stop() { timer_.stop(); }
    double LongestMs() const { return static_cast<double>(longest_) / 1e6; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = -1;
    qint64 longest_ = 0;
};

void BM_FavoritesCheck(benchmark::State& state) {
    bench::InProcessSite site;
    if (!site.Started()) {
        state.SkipWithError("sitesim did not start");
        return;
    }
    Favorites::SetFavoritesDirForTests(site.Scratch() / "Favorites/Kelo");
    Favorites favorites;
    const std::vector<std::string> urls = RunningUrls(site.Site(), FAVORITES);
    if (static_cast<int>(urls.size()) < FAVORITES) {
        state.SkipWithError("sitesim has too few running auctions");
        return;
    }
    for (std::size_t i = 0; i < urls.size(); ++i)
        favorites.SaveFavorite(urls[i], "favourite " + std::to_string(i));

    // The window as the check meets it: the status bar, the fetch's waiter
    // and the tree with a note on every favourite.
    QMainWindow window;
    desktop::DesktopFetchWait fetchWait(window, *window.statusBar());
    CategoryTree tree;
    tree.SetFavorites(favorites.ListFavorites());
    auto* pane = new desktop::KeloCategoryView(&window);
    window.setCentralWidget(pane);
    pane->Attach(tree);
    window.resize(400, 800);
    window.show();
    desktop::FavoritesWatcher watcher(favorites, window, *window.statusBar());
    pane->SetNoteSource([&watcher](const TreeNode& node) {
        return node.kind == TreeNodeKind::Favorite ? watcher.FavoriteNote(node.text) : desktop::NodeNote{};
    });
    QObject::connect(&watcher, &desktop::FavoritesWatcher::valuesChanged, pane, &desktop::KeloCategoryView::RefreshNotes);
    QObject::connect(&watcher, &desktop::FavoritesWatcher::favoriteChecked, pane,
                     [pane, &tree](const std::string& name) { pane->RefreshNoteOf(tree.FavoritesRoot(), name); });
    pane->TreeControl()->expandAll();
    QCoreApplication::processEvents();

    StallProbe probe;
    double clientCpu = 0;
    double peerCpu = 0;
    double longestStall = 0;
    int checks = 0;
    bool peerFailed = false;
    for (auto _ : state) {
        // The watcher's check, until it ends.
        QEventLoop loop;
        QObject::connect(&watcher, &desktop::FavoritesWatcher::checkFinished, &loop, &QEventLoop::quit);
        const double before = bench::ThreadCpuSeconds();
        probe.Start();
        watcher.CheckAll();
        loop.exec();
        probe.Stop();
        const double spent = bench::ThreadCpuSeconds() - before;
        clientCpu += spent;
        longestStall = std::max(longestStall, probe.LongestMs());
        ++checks;
        state.SetIterationTime(spent);

        // The peer: the bare readings of the same pages.
        const double peerBefore = bench::ThreadCpuSeconds();
        for (const std::string& url : urls) {
            ItemPageState page;
            peerFailed = !FetchItemPageState(url, page) || peerFailed;
            benchmark::DoNotOptimize(page);
        }
        peerCpu += bench::ThreadCpuSeconds() - peerBefore;
    }
    Favorites::SetFavoritesDirForTests("");
    if (peerFailed) {
        state.SkipWithError("an item page was not read by the peer");
        return;
    }
    const double perFavorite = 1e6 / static_cast<double>(checks * FAVORITES);
    state.counters["cpu_us_per_favorite"] = clientCpu * perFavorite;
    state.counters["peer_cpu_us_per_favorite"] = peerCpu * perFavorite;
    state.counters["longest_stall_ms"] = longestStall;
    state.SetLabel(std::to_string(FAVORITES) + " favourites");
}
BENCHMARK(BM_FavoritesCheck)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kelo
