// Cold start to the first painted main window, web engine included, against
// a bare window that holds only a web view showing the same start page. Each
// start is a fresh process (this program run again in a child role), both in
// turn within one run, so that the machine's drift hits both alike.
// Run it on a display: xvfb-run -a build/bench/startup/kelo_startup_bench

#include "app/KeloApp.h"
#include "app/KeloMainFrame.h"
#include "app/KeloRightPaneFrame.h"
#include "item/KeloHtmlView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QTimer>
#include <QWebEngineView>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

const char* const ROLE_KELO = "--child-kelo";
const char* const ROLE_BARE = "--child-bare";

// Ends the child once its window has painted and its page has loaded.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget& window, QWebEngineView& view) : window_(window) {
        // The window's own area may be covered by its children: any paint of
        // a widget in it counts.
        QCoreApplication::instance()->installEventFilter(this);
        connect(&view, &QWebEngineView::loadFinished, this, [this] {
            loaded_ = true;
            QuitWhenDone();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!painted_ && event->type() == QEvent::Paint && widget && widget->window() == &window_) {
            painted_ = true;
            QTimer::singleShot(0, this, [this] { QuitWhenDone(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void QuitWhenDone() {
        if (painted_ && loaded_)
            QCoreApplication::exit(0);
    }
    QWidget& window_;
    bool painted_ = false;
    bool loaded_ = false;
};

int RunKelo(int argc, char** argv) {
    kelo::desktop::KeloApp app(argc, argv);
    if (!app.InitInstance())
        return 1;
    QWebEngineView* view = app.MainFrame()->HtmlView()->View();
    FirstPaint watch(*app.MainFrame(), *view);
    return app.exec();
}

int RunBare(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    auto* view = new QWebEngineView(&window);
    window.setCentralWidget(view);
    window.resize(640, 560);
    FirstPaint watch(window, *view);
    view->load(QUrl::fromLocalFile(QString::fromLocal8Bit(std::getenv("KELO_BENCH_PAGE"))));
    window.show();
    return app.exec();
}

double Seconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string gSelf;

// One start of the child role, wall seconds; negative when it failed.
double TimeStart(const char* role) {
    const double start = Seconds();
    const pid_t child = fork();
    if (child == 0) {
        execl(gSelf.c_str(), gSelf.c_str(), role, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return Seconds() - start;
}

// A home of the benchmark's own: an empty profile, no cookies, the start page.
void PrepareHome() {
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "kelo-startup-bench";
    std::filesystem::create_directories(home / "config");
    std::filesystem::create_directories(home / "data");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    const std::filesystem::path page = home / "welcome.htm";
    QFile::remove(QString::fromStdString(page.string()));
    QFile::copy(QStringLiteral(":/resources/welcome.htm"), QString::fromStdString(page.string()));
    setenv("KELO_BENCH_PAGE", page.c_str(), 1);
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
}

void BM_ColdStartToFirstPaint(benchmark::State& state) {
    double kelo = 0;
    double bare = 0;
    for (auto _ : state) {
        const double one = TimeStart(ROLE_KELO);
        const double peer = TimeStart(ROLE_BARE);
        if (one < 0 || peer < 0) {
            state.SkipWithError("a start failed (is there a display?)");
            return;
        }
        kelo += one;
        bare += peer;
        state.SetIterationTime(one);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["kelo_ms"] = kelo / runs * 1000;
    state.counters["bare_webview_ms"] = bare / runs * 1000;
    state.counters["kelo_over_bare"] = bare > 0 ? kelo / bare : 0;
}
BENCHMARK(BM_ColdStartToFirstPaint)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == ROLE_KELO)
        return RunKelo(argc, argv);
    if (argc > 1 && std::string(argv[1]) == ROLE_BARE)
        return RunBare(argc, argv);
    gSelf = std::filesystem::canonical("/proc/self/exe").string();
    {
        // The start page comes out of the program's resources.
        int zero = 0;
        QCoreApplication resources(zero, argv);
        PrepareHome();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
