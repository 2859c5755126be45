// The desktop panes against bare Qt: rows put into the result list one at a
// time with the events handled between them, as a listing does, against the
// same rows appended to a QStandardItemModel in a QTreeView; and a heading
// click's sort of 10,000 rows against std::stable_sort of ready-made keys.
// Also the category tree pane's refresh over a large tree, unchanged and
// after the favourites changed. Runs on the offscreen platform unless
// another is chosen.

#include "base/Artwork.h"
#include "base/DesktopText.h"
#include "collections/CategoryTree.h"
#include "collections/KeloCategoryView.h"
#include "listing/KeloDataView.h"
#include "listing/ListCtrlSort.h"
#include "net/TimeLeft.h"
#include "net/Unicode.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

using kelo::ListingRow;

std::string Price(int yen) {
    std::string digits = std::to_string(yen);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

// Rows like a listing's: every kind of time left, prices up to six digits,
// Japanese titles of varying length and all the flags.
std::vector<ListingRow> SampleRows(int count) {
    std::mt19937 random(20021);
    const std::string words[] = {kelo::Utf8ToSjis("ノートパソコン"), kelo::Utf8ToSjis("中古"),
                                 kelo::Utf8ToSjis("美品"), kelo::Utf8ToSjis("カメラ"), "Mk.II", "USB",
                                 kelo::Utf8ToSjis("限定版"), kelo::Utf8ToSjis("送料無料")};
    const std::string units[] = {kelo::Utf8ToSjis("日"), kelo::Utf8ToSjis("時間"), kelo::Utf8ToSjis("分")};
    std::vector<ListingRow> rows(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        ListingRow& row = rows[static_cast<std::size_t>(i)];
        row.flags = random() & 0x3D;
        for (int word = 0, words_ = 2 + static_cast<int>(random() % 6); word < words_; ++word)
            row.title += words[random() % std::size(words)] + " ";
        row.title += std::to_string(i);
        row.price = Price(static_cast<int>(random() % 300000) + 1);
        row.bids = random() % 10 == 0 ? "-" : std::to_string(random() % 60);
        row.timeLeft = random() % 20 == 0 ? std::string("-")
                                          : std::to_string(1 + random() % 59) + units[random() % std::size(units)];
        row.url = "http://page" + std::to_string(random() % 10) + ".vanto.test/jp/auction/a" + std::to_string(i);
    }
    return rows;
}

void Pump() { QCoreApplication::processEvents(); }

double InsertThroughPane(const std::vector<ListingRow>& rows) {
    kelo::desktop::KeloDataView pane;
    pane.resize(900, 500);
    pane.show();
    Pump();
    QElapsedTimer timer;
    timer.start();
    for (const ListingRow& row : rows) {
        pane.AppendRow(row);
        Pump();
    }
    return static_cast<double>(timer.nsecsElapsed()) * 1e-6;
}

// The same rows as a plain item model would take them: texts converted, the
// main picture on the first cell, the eleven cells of a row appended at once.
double InsertIntoBareModel(const std::vector<ListingRow>& rows) {
    QStandardItemModel model(0, kelo::RESULT_COLUMN_COUNT);
    QTreeView view;
    view.setRootIsDecorated(false);
    view.setModel(&model);
    view.resize(900, 500);
    view.show();
    const QIcon icon = kelo::desktop::ArtworkIcon(QStringLiteral("list-primary"));
    Pump();
    QElapsedTimer timer;
    timer.start();
    for (const ListingRow& row : rows) {
        QList<QStandardItem*> cells;
        for (int column = 0; column < kelo::RESULT_COLUMN_COUNT; ++column)
            cells.append(new QStandardItem(kelo::desktop::FromSjis(kelo::ResultCellText(row, column))));
        cells.front()->setIcon(icon);
        model.appendRow(cells);
        Pump();
    }
    return static_cast<double>(timer.nsecsElapsed()) * 1e-6;
}

void BM_InsertRows_PaneAgainstBareModel(benchmark::State& state) {
    const std::vector<ListingRow> rows = SampleRows(static_cast<int>(state.range(0)));
    double pane = 0;
    double bare = 0;
    bool paneFirst = true;
    for (auto _ : state) {
        // Taken in turns, so that neither side always meets a warm cache.
        double paneNow = 0;
        if (paneFirst) {
            paneNow = InsertThroughPane(rows);
            bare += InsertIntoBareModel(rows);
        } else {
            bare += InsertIntoBareModel(rows);
            paneNow = InsertThroughPane(rows);
        }
        pane += paneNow;
        paneFirst = !paneFirst;
        state.SetIterationTime(paneNow * 1e-3);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["pane_ms"] = pane / runs;
    state.counters["bare_ms"] = bare / runs;
    state.counters["ratio"] = bare > 0 ? pane / bare : 0;
}
BENCHMARK(BM_InsertRows_PaneAgainstBareModel)->Arg(1000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SortThroughPane(benchmark::State& state) {
    const int column = static_cast<int>(state.range(0));
    kelo::desktop::KeloDataView pane;
    pane.resize(900, 500);
    pane.show();
    for (const ListingRow& row : SampleRows(10000))
        pane.AppendRow(row);
    Pump();
    for (auto _ : state) {
        // Each click turns the direction, as the user's clicks do.
        pane.OnColumnClick(column);
        state.PauseTiming();
        Pump();
        state.ResumeTiming();
    }
    state.SetLabel(column == kelo::RESULT_COLUMN_TIME_LEFT ? "time left" : "price");
}
BENCHMARK(BM_SortThroughPane)
    ->Arg(kelo::RESULT_COLUMN_TIME_LEFT)
    ->Arg(kelo::RESULT_COLUMN_PRICE)
    ->Unit(benchmark::kMillisecond);

// The floor: the keys made before timing, only the stable sort timed.
void BM_SortKeysFloor(benchmark::State& state) {
    const int column = static_cast<int>(state.range(0));
    const std::vector<ListingRow> rows = SampleRows(10000);
    std::vector<int> keys(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        keys[i] = kelo::TimeLeftSortKey(kelo::ResultCellText(rows[i], column));
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    bool ascending = true;
    for (auto _ : state) {
        std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
            return ascending ? keys[x] < keys[y] : keys[y] < keys[x];
        });
        ascending = !ascending;
        benchmark::DoNotOptimize(order.data());
    }
    state.SetLabel(column == kelo::RESULT_COLUMN_TIME_LEFT ? "time left" : "price");
}
BENCHMARK(BM_SortKeysFloor)
    ->Arg(kelo::RESULT_COLUMN_TIME_LEFT)
    ->Arg(kelo::RESULT_COLUMN_PRICE)
    ->Unit(benchmark::kMillisecond);

// A primary category file of 3000 rows, three levels deep, shown fully open.
void BM_TreeRefresh(benchmark::State& state) {
    const bool favouritesChange = state.range(0) != 0;
    kelo::CategoryList primary;
    for (int i = 0; i < 3000; ++i) {
        kelo::CategoryEntry entry;
        entry.Url = "/jp/list/" + std::to_string(i) + "-category.html";
        entry.Name = kelo::Utf8ToSjis("カテゴリ") + std::to_string(i);
        entry.Level = static_cast<std::uint16_t>(i % 10 == 0 ? 0 : i % 10 < 4 ? 1 : 2);
        primary.push_back(entry);
    }
    kelo::CategoryTree tree;
    tree.BuildCategoryTree(primary, "no-such-sorel.lst");
    std::vector<std::string> favourites;
    for (int i = 0; i < 50; ++i)
        favourites.push_back("favourite " + std::to_string(i));
    tree.SetFavorites(favourites);
    kelo::desktop::KeloCategoryView pane;
    pane.resize(300, 700);
    pane.show();
    pane.Attach(tree);
    static_cast<QTreeView*>(pane.TreeControl())->expandAll();
    Pump();
    for (auto _ : state) {
        if (favouritesChange) {
            state.PauseTiming();
            favourites.back() = "favourite " + std::to_string(state.iterations());
            tree.SetFavorites(favourites);
            state.ResumeTiming();
        }
        pane.Refresh();
    }
    state.SetLabel(favouritesChange ? "favourites changed" : "unchanged");
}
BENCHMARK(BM_TreeRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
