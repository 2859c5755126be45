// Cold start of the desktop application, web engine included, against a bare
// window that holds only a web view showing the same start page: the first
// paint of the window and the start page shown, each from the moment the
// process was started. Each start is a fresh process (this program run again
// in a child role), both in turn within one run, so that the machine's drift
// hits both alike. The memory of each, with the web engine's own processes,
// is read once the start page shows and again after 20 items were opened
// from a sitesim started here.
// Run it on a display: xvfb-run -a build/bench/kelo_startup_bench

#include "ChildProcess.h"

#include "app/KeloApp.h"
#include "app/KeloCommands.h"
#include "app/KeloMainFrame.h"
#include "base/DesktopText.h"
#include "base/MemorySettingsStore.h"
#include "base/SettingsTable.h"
#include "collections/Blacklist.h"
#include "item/KeloHtmlView.h"
#include "listing/ListingLoader.h"
#include "listing/MemoryResultList.h"
#include "listing/QuietPorts.h"
#include "net/JString.h"
#include "net/SiteRequests.h"

#include "QtSettingsStore.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QNetworkProxy>
#include <QTimer>
#include <QWebEngineView>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const ROLE_KELO = "--child-kelo";
const char* const ROLE_BARE = "--child-bare";
constexpr int ITEMS_OPENED = 20;
constexpr int CHILD_LIMIT_MS = 120'000;

double Seconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Kilobytes of one process's memory from /proc: resident and proportional
// (its share of pages it shares, so that a sum over processes counts each
// page once).
struct Memory {
    long rssKb = 0;
    long pssKb = 0;
};

long FieldKb(const std::string& file, const std::string& field) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + field.size(), nullptr, 10);
    return 0;
}

// This process and every process below it: the web engine's zygote,
// renderers and GPU process.
Memory ProcessTreeMemory() {
    std::map<int, int> parentOf;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        std::getline(stat, text);
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(text.substr(close + 2));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        parentOf[std::stoi(name)] = parent;
    }
    Memory memory;
    const int self = getpid();
    for (const auto& [pid, parent] : parentOf) {
        bool below = false;
        for (int at = pid; at > 1 && !below; at = parentOf.count(at) ? parentOf[at] : 0)
            below = at == self;
        if (!below)
            continue;
        const std::string folder = "/proc/" + std::to_string(pid);
        memory.rssKb += FieldKb(folder + "/status", "VmRSS:");
        memory.pssKb += FieldKb(folder + "/smaps_rollup", "Pss:");
    }
    return memory;
}

// What a child tells its parent, one "name value" a line on standard output.
void Report(const char* name, double value) {
    std::printf("%s %.6f\n", name, value);
    std::fflush(stdout);
}

// Ends the child once its window has painted, its start page has loaded and
// the items were opened; reports each moment and the memory on the way.
class Watch : public QObject {
public:
    Watch(QWidget& window, QWebEngineView& view, std::function<void(std::function<void()>)> openItems)
        : window_(window), openItems_(std::move(openItems)) {
        // A page that never comes fails the start instead of stalling the run.
        QTimer::singleShot(CHILD_LIMIT_MS, this, [] { QCoreApplication::exit(3); });
        // The window's own area may be covered by its children: any paint of
        // a widget in it counts.
        QCoreApplication::instance()->installEventFilter(this);
        connect(&view, &QWebEngineView::loadFinished, this, [this] {
            if (started_)
                return;
            started_ = true;
            Report("start_page", Seconds());
            // The engine's processes settle a moment after the first page.
            QTimer::singleShot(500, this, [this] {
                const Memory memory = ProcessTreeMemory();
                Report("start_rss_kb", static_cast<double>(memory.rssKb));
                Report("start_pss_kb", static_cast<double>(memory.pssKb));
                openItems_([] {
                    QTimer::singleShot(500, [] {
                        const Memory memory = ProcessTreeMemory();
                        Report("items_rss_kb", static_cast<double>(memory.rssKb));
                        Report("items_pss_kb", static_cast<double>(memory.pssKb));
                        std::fflush(stdout);
                        QCoreApplication::exit(0);
                    });
                });
            });
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!painted_ && event->type() == QEvent::Paint && widget && widget->window() == &window_) {
            painted_ = true;
            Report("first_paint", Seconds());
            QCoreApplication::instance()->removeEventFilter(this);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& window_;
    std::function<void(std::function<void()>)> openItems_;
    bool painted_ = false;
    bool started_ = false;
};

std::vector<std::string> ItemUrls() {
    std::vector<std::string> urls;
    std::ifstream in(std::getenv("KELO_BENCH_ITEMS"));
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            urls.push_back(line);
    return urls;
}

int RunKelo(int argc, char** argv) {
    kelo::desktop::KeloApp app(argc, argv);
    if (!app.InitInstance())
        return 1;
    kelo::desktop::KeloMainFrame* frame = app.MainFrame();
    Watch watch(*frame, *frame->HtmlView()->View(), [frame](std::function<void()> done) {
        // As a double click on a row opens it: the fetch, the saved part
        // and the browser pane showing it.
        auto urls = std::make_shared<std::vector<std::string>>(ItemUrls());
        auto next = std::make_shared<std::function<void()>>();
        auto at = std::make_shared<std::size_t>(0);
        *next = [frame, urls, next, at, done] {
            if (*at == urls->size()) {
                done();
                return;
            }
            const std::string url = (*urls)[(*at)++];
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection = QObject::connect(frame->HtmlView(), &kelo::desktop::KeloHtmlView::pageLoaded, frame,
                                           [connection, next] {
                                               QObject::disconnect(*connection);
                                               QTimer::singleShot(0, *next);
                                           });
            frame->Commands().OpenItem(url, "item");
        };
        (*next)();
    });
    return app.exec();
}

int RunBare(int argc, char** argv) {
    QApplication app(argc, argv);
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"),
                      static_cast<quint16>(std::atoi(std::getenv("KELO_BENCH_PROXY_PORT")))));
    QMainWindow window;
    auto* view = new QWebEngineView(&window);
    window.setCentralWidget(view);
    window.resize(640, 560);
    Watch watch(window, *view, [view](std::function<void()> done) {
        // The item pages themselves, one after another.
        auto urls = std::make_shared<std::vector<std::string>>(ItemUrls());
        auto next = std::make_shared<std::function<void()>>();
        auto at = std::make_shared<std::size_t>(0);
        *next = [view, urls, next, at, done] {
            if (*at == urls->size()) {
                done();
                return;
            }
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection = QObject::connect(view, &QWebEngineView::loadFinished, view, [connection, next] {
                QObject::disconnect(*connection);
                QTimer::singleShot(0, *next);
            });
            view->load(QUrl(QString::fromStdString((*urls)[(*at)++])));
        };
        (*next)();
    });
    view->load(QUrl::fromLocalFile(QString::fromLocal8Bit(std::getenv("KELO_BENCH_PAGE"))));
    window.show();
    return app.exec();
}

std::string gSelf;

// One start of the child role: its reports, the moments counted from the
// start of the process; empty when it failed.
std::map<std::string, double> TimeStart(const char* role) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const double start = Seconds();
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execl(gSelf.c_str(), gSelf.c_str(), role, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    std::map<std::string, double> reports;
    std::istringstream lines(output);
    std::string name;
    double value = 0;
    while (lines >> name >> value)
        reports[name] = value;
    for (const char* moment : {"first_paint", "start_page"})
        reports[moment] -= start;
    return reports;
}

// A home of the benchmark's own: a profile whose proxy leads to the sitesim
// started here, no cookies, the start page, and the addresses of the items
// both windows open.
bool PrepareHome(int proxyPort) {
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "kelo-startup-bench";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / "config");
    std::filesystem::create_directories(home / "data");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("KELO_BENCH_PROXY_PORT", std::to_string(proxyPort).c_str(), 1);
    const std::filesystem::path page = home / "welcome.htm";
    QFile::copy(QStringLiteral(":/resources/welcome.htm"), QString::fromStdString(page.string()));
    setenv("KELO_BENCH_PAGE", page.c_str(), 1);
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);

    kelo::MemorySettingsStore listing;
    kelo::QtSettingsStore profile;
    for (kelo::SettingsStore* store : {static_cast<kelo::SettingsStore*>(&listing),
                                       static_cast<kelo::SettingsStore*>(&profile)}) {
        kelo::WriteStringSetting(*store, kelo::Setting::ProxySwitch, "1");
        kelo::WriteStringSetting(*store, kelo::Setting::ProxyAddress, "127.0.0.1");
        kelo::WriteStringSetting(*store, kelo::Setting::ProxyPort, std::to_string(proxyPort));
    }
    // The first items of a keyword search.
    kelo::SetProfile(listing);
    kelo::MemoryResultList rows;
    kelo::QuietProgress progress;
    kelo::NoMessages pump;
    kelo::Blacklist blacklist;
    const std::string keyword = kelo::desktop::ToSjis(QStringLiteral("管理00番"));
    kelo::LoadListingPages(kelo::ListingPorts{rows, progress, pump}, blacklist,
                           kelo::KeywordSearchUrl(kelo::EncodeKeyword(keyword)), kelo::LISTING_SEARCH);
    const std::filesystem::path items = home / "items.txt";
    std::ofstream out(items);
    int written = 0;
    for (const kelo::ListingRow& row : rows.Rows()) {
        if (written == ITEMS_OPENED)
            break;
        out << row.url << '\n';
        ++written;
    }
    setenv("KELO_BENCH_ITEMS", items.c_str(), 1);
    return written == ITEMS_OPENED;
}

void BM_ColdStart(benchmark::State& state) {
    std::map<std::string, double> kelo;
    std::map<std::string, double> bare;
    for (auto _ : state) {
        const std::map<std::string, double> one = TimeStart(ROLE_KELO);
        const std::map<std::string, double> peer = TimeStart(ROLE_BARE);
        if (one.size() < 6 || peer.size() < 6) {
            state.SkipWithError("a start failed (is there a display?)");
            return;
        }
        for (const auto& [name, value] : one)
            kelo[name] += value;
        for (const auto& [name, value] : peer)
            bare[name] += value;
        state.SetIterationTime(one.at("first_paint"));
    }
    const double runs = static_cast<double>(state.iterations());
    for (const char* moment : {"first_paint", "start_page"}) {
        state.counters[std::string("kelo_") + moment + "_ms"] = kelo[moment] / runs * 1000;
        state.counters[std::string("bare_") + moment + "_ms"] = bare[moment] / runs * 1000;
        state.counters[std::string(moment) + "_kelo_over_bare"] = bare[moment] > 0 ? kelo[moment] / bare[moment] : 0;
    }
    for (const char* memory : {"start_rss_kb", "start_pss_kb", "items_rss_kb", "items_pss_kb"}) {
        const std::string name = std::string(memory).substr(0, std::string(memory).size() - 3) + "_mb";
        state.counters["kelo_" + name] = kelo[memory] / runs / 1024;
        state.counters["bare_" + name] = bare[memory] / runs / 1024;
    }
}
BENCHMARK(BM_ColdStart)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == ROLE_KELO)
        return RunKelo(argc, argv);
    if (argc > 1 && std::string(argv[1]) == ROLE_BARE)
        return RunBare(argc, argv);
    gSelf = std::filesystem::canonical("/proc/self/exe").string();
    kelo::test::SitesimProcess site;
    {
        // The start page comes out of the program's resources.
        int zero = 0;
        QCoreApplication resources(zero, argv);
        if (site.Port() == 0 || !PrepareHome(site.Port())) {
            std::fprintf(stderr, "kelo_startup_bench: sitesim did not serve the items to open\n");
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
