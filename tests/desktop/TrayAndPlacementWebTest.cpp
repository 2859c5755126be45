// The main window's placement across starts, on a bare display and under a
// real window manager (openbox, started here on the test's display), and the
// notification-area icon: the clicks that bring the window back and its menu.

#include "DesktopWorld.h"

#include "app/KeloMainFrame.h"
#include "base/SettingsTable.h"

#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>

#include <memory>

using namespace kelo;
using namespace kelo::desktop;
using kelo::desktop::test::DesktopWorld;
using kelo::desktop::test::SaveScreenshot;

namespace {

// A store of the test's own as the profile, the world's one back afterwards
// however the test ends.
class OwnProfile {
public:
    explicit OwnProfile(SettingsStore& world) : world_(world) { SetProfile(store); }
    ~OwnProfile() { SetProfile(world_); }
    MemorySettingsStore store;

private:
    SettingsStore& world_;
};

QRect StoredPlacement(SettingsStore& store) {
    return QRect(ReadIntSetting(store, Setting::WindowLeft), ReadIntSetting(store, Setting::WindowTop),
                 ReadIntSetting(store, Setting::WindowWidth), ReadIntSetting(store, Setting::WindowHeight));
}

void StorePlacement(SettingsStore& store, const QRect& rect) {
    WriteIntSetting(store, Setting::WindowLeft, rect.left());
    WriteIntSetting(store, Setting::WindowTop, rect.top());
    WriteIntSetting(store, Setting::WindowWidth, rect.width());
    WriteIntSetting(store, Setting::WindowHeight, rect.height());
}

QString Xprop(const QStringList& arguments, int* status = nullptr) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), arguments);
    const bool finished = xprop.waitForFinished(5000);
    if (status)
        *status = finished && xprop.exitStatus() == QProcess::NormalExit ? xprop.exitCode() : -1;
    return QString::fromUtf8(xprop.readAllStandardOutput());
}

// Whether a window manager runs on the display: the window it announced on
// the root window still exists (one that ended leaves the announcement).
bool WindowManagerRuns() {
    const QString announced = Xprop({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    const qsizetype at = announced.indexOf(QStringLiteral("# "));
    if (!announced.contains(QStringLiteral("window id")) || at < 0)
        return false;
    int status = -1;
    Xprop({QStringLiteral("-id"), announced.mid(at + 2).trimmed(), QStringLiteral("_NET_WM_NAME")}, &status);
    return status == 0;
}

// openbox on the test's own display for as long as the object lives.
class Openbox {
public:
    bool Start() {
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            return false;
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!process_.waitForStarted(5000) || !QTest::qWaitFor(WindowManagerRuns, 10000))
            return false;
        // It announces itself before it has taken the screen on; a window
        // mapped in between may never be managed.
        QTest::qWait(1500);
        return true;
    }
    ~Openbox() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
        (void)QTest::qWaitFor([] { return !WindowManagerRuns(); }, 5000);
    }

private:
    QProcess process_;
};

} // namespace

class TrayAndPlacementWebTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DesktopWorld> world_;

    // One start and close of the window with nothing changed; the window's
    // outer rectangle while it was up, once it has the size it should have
    // (a window manager tells the frame a moment after the window shows).
    QRect StartAndClose(const QSize& size, const char* screenshot = nullptr) {
        KeloMainFrame frame;
        frame.show();
        if (!QTest::qWaitForWindowExposed(&frame, 20000))
            return {};
        (void)QTest::qWaitFor([&] { return frame.frameGeometry().size() == size; }, 5000);
        QTest::qWait(200);
        const QRect shown = frame.frameGeometry();
        if (screenshot)
            SaveScreenshot(&frame, screenshot);
        frame.close();
        return shown;
    }

private slots:
    void initTestCase() { world_ = std::make_unique<DesktopWorld>(); }
    void cleanupTestCase() { world_.reset(); }

    void startsAndClosesKeepThePlacement_data() {
        QTest::addColumn<bool>("windowManager");
        // openbox first: a window manager that comes to a display where the
        // process has shown windows already is slow to take them on.
        QTest::newRow("openbox") << true;
        QTest::newRow("bare display") << false;
    }

    void startsAndClosesKeepThePlacement() {
        QFETCH(bool, windowManager);
        Openbox openbox;
        if (windowManager && !openbox.Start())
            QSKIP("openbox is not installed (scripts/install-deps installs it): no window manager to place under");
        QCOMPARE(WindowManagerRuns(), windowManager);
        const QString where = windowManager ? QStringLiteral("openbox") : QStringLiteral("bare");

        struct Case {
            QRect stored;
            bool empty; // a first start: nothing stored yet
        };
        const Case cases[] = {{QRect(0, 0, 640, 560), true}, {QRect(100, 50, 700, 500), false}};
        for (const Case& c : cases) {
            OwnProfile profile(world_->Settings());
            MemorySettingsStore& store = profile.store;
            if (!c.empty)
                StorePlacement(store, c.stored);
            for (int start = 1; start <= 3; ++start) {
                const QString step = QStringLiteral("%1, %2x%3, start %4")
                                         .arg(where).arg(c.stored.width()).arg(c.stored.height()).arg(start);
                const QRect shown = StartAndClose(c.stored.size(), start == 1 && !c.empty ? (windowManager ? "placement-openbox"
                                                                                          : "placement-bare")
                                                                         : nullptr);
                // The window stood where it was stored, frame included, and
                // stores that rectangle again.
                QVERIFY2(shown.size() == c.stored.size(),
                         qPrintable(step + QStringLiteral(": shown %1x%2").arg(shown.width()).arg(shown.height())));
                QVERIFY2(c.empty || shown.topLeft() == c.stored.topLeft(), qPrintable(step));
                const QRect stored = StoredPlacement(store);
                QVERIFY2(stored == (c.empty ? QRect(shown.topLeft(), c.stored.size()) : c.stored),
                         qPrintable(step + QStringLiteral(": stored %1,%2 %3x%4")
                                               .arg(stored.left()).arg(stored.top())
                                               .arg(stored.width()).arg(stored.height())));
            }
        }
    }

    void trayIconBringsTheWindowBack_data() {
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("restores");
        // StatusNotifierItem hosts report a single click as a trigger and
        // never a double click; the older hosts report both.
        QTest::newRow("single click") << int(QSystemTrayIcon::Trigger) << true;
        QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << true;
        QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick) << false;
        QTest::newRow("menu") << int(QSystemTrayIcon::Context) << false;
    }

    void trayIconBringsTheWindowBack() {
        QFETCH(int, reason);
        QFETCH(bool, restores);
        KeloMainFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // In the notification area, as minimising leaves it where there is one.
        frame.EnsureTrayIcon();
        frame.hide();
        frame.TrayIcon()->show();
        QVERIFY(frame.IsInTray());

        emit frame.TrayIcon()->activated(static_cast<QSystemTrayIcon::ActivationReason>(reason));

        QCOMPARE(frame.IsInTray(), !restores);
        QCOMPARE(frame.isVisible(), restores);
        QCOMPARE(frame.TrayIcon()->isVisible(), !restores);
        if (restores) {
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            QCOMPARE(frame.windowState(), Qt::WindowNoState);
        }
    }

    void trayMenuShowsTheWindowOrEndsStoringThePlacement() {
        OwnProfile profile(world_->Settings());
        MemorySettingsStore& store = profile.store;
        StorePlacement(store, QRect(120, 80, 660, 520));
        KeloMainFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.EnsureTrayIcon();
        QMenu* menu = frame.TrayIcon()->contextMenu();
        QVERIFY(menu);
        QStringList texts;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                texts << action->text();
        QCOMPARE(texts, (QStringList{QStringLiteral("表示"), QStringLiteral("終了")}));
        QAction* show = menu->actions().first();
        QAction* quit = menu->actions().last();

        frame.hide();
        frame.TrayIcon()->show();
        show->trigger();
        QVERIFY(frame.isVisible());
        QVERIFY(!frame.IsInTray());
        QVERIFY(QTest::qWaitForWindowExposed(&frame));

        // Moved, then ended from the tray: the place it was left is kept.
        frame.move(150, 90);
        QTRY_COMPARE(frame.frameGeometry().topLeft(), QPoint(150, 90));
        frame.hide();
        frame.TrayIcon()->show();
        StorePlacement(store, QRect());
        QSignalSpy closed(&frame, &KeloMainFrame::closed);
        quit->trigger();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!frame.TrayIcon()->isVisible());
        QCOMPARE(StoredPlacement(store), QRect(150, 90, 660, 520));
    }
};

QTEST_MAIN(TrayAndPlacementWebTest)
#include "TrayAndPlacementWebTest.moc"
