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

// Whether a window manager has announced itself on the display.
bool WindowManagerRuns() {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    return xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window id");
}

// openbox on the test's own display for as long as the object lives.
class Openbox {
public:
    bool Start() {
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            return false;
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        return process_.waitForStarted(5000) && QTest::qWaitFor(WindowManagerRuns, 10000);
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
    // outer rectangle while it was up.
    QRect StartAndClose(const char* screenshot = nullptr) {
        KeloMainFrame frame;
        frame.show();
        if (!QTest::qWaitForWindowExposed(&frame))
            return {};
        // What the window manager does with the window has settled.
        QTest::qWait(500);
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
        QTest::newRow("bare display") << false;
        QTest::newRow("openbox") << true;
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
            MemorySettingsStore store;
            SetProfile(store);
            if (!c.empty)
                StorePlacement(store, c.stored);
            for (int start = 1; start <= 3; ++start) {
                const QString step = QStringLiteral("%1, %2x%3, start %4")
                                         .arg(where).arg(c.stored.width()).arg(c.stored.height()).arg(start);
                const QRect shown = StartAndClose(start == 1 && !c.empty ? (windowManager ? "placement-openbox"
                                                                                          : "placement-bare")
                                                                         : nullptr);
                // The window stood where it was stored, frame included, and
                // stores that rectangle again.
                QVERIFY2(shown.size() == c.stored.size(), qPrintable(step));
                QVERIFY2(c.empty || shown.topLeft() == c.stored.topLeft(), qPrintable(step));
                const QRect stored = StoredPlacement(store);
                QVERIFY2(stored == (c.empty ? QRect(shown.topLeft(), c.stored.size()) : c.stored),
                         qPrintable(step + QStringLiteral(": stored %1,%2 %3x%4")
                                               .arg(stored.left()).arg(stored.top())
                                               .arg(stored.width()).arg(stored.height())));
            }
        }
        SetProfile(world_->Settings());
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
        MemorySettingsStore store;
        SetProfile(store);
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
        SetProfile(world_->Settings());
    }
};

QTEST_MAIN(TrayAndPlacementWebTest)
#include "TrayAndPlacementWebTest.moc"
