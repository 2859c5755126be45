// The application as a user meets it on a desktop, with the application
// object of the program itself: how Kelo ends beside its battle windows, the
// captions the window system shows, Qt's own texts in Japanese with a Retry
// that answers, and no menu of Qt's own on the bars.

#include "DesktopWorld.h"
#include "NextModal.h"

#include "app/AboutBox.h"
#include "app/CommandIds.h"
#include "app/DesktopMessageBox.h"
#include "app/KeloApp.h"
#include "app/KeloMainFrame.h"
#include "app/ScheduledBidRunner.h"
#include "base/DesktopText.h"
#include "base/SettingsTable.h"
#include "collections/KeloAddFavoritesDlg.h"
#include "controls/KeloToolBar.h"
#include "item/KeloBattleWnd.h"
#include "item/KeloBidDlg.h"
#include "item/KeloBidPlaceDlg.h"
#include "item/KeloHtmlView.h"
#include "item/KeloQuestionDlg.h"
#include "item/KeloScheduleBidDlg.h"
#include "item/ScheduledBids.h"
#include "listing/KeloProgressDialog.h"
#include "net/SiteClock.h"
#include "options/KeloTabOptions.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace kelo;
using namespace kelo::desktop;
using kelo::desktop::test::DesktopWorld;
using kelo::desktop::test::OnNextModal;

namespace {

// The caption the window system holds for the window, as a window manager
// or a task bar reads it.
QString WindowSystemCaption(QWidget* window) {
    // Runs xprop on the window's X id for its _NET_WM_NAME property, so the caption read is the
    // one the X server holds, not the widget's own title; it needs an X display and xprop on the
    // path.
    QProcess xprop;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Fixes the locale for xprop alone so that its output comes in UTF-8, the encoding fromUtf8
    // below reads it in.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    xprop.setProcessEnvironment(environment);
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                          QStringLiteral("_NET_WM_NAME")});
    // Waits at most 5 s; the marker text returned instead never equals a caption, so the
    // comparison fails and shows it.
    if (!xprop.waitForFinished(5000))
        return QStringLiteral("(xprop did not answer)");
    const QString line = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    // xprop prints a line such as _NET_WM_NAME(UTF8_STRING) = "Kelo"; the text between the first
    // and the last quote, here Kelo, is the caption.
    const qsizetype first = line.indexOf(u'"');
    const qsizetype last = line.lastIndexOf(u'"');
    // Without a pair of quotes, as when the property is not set, the whole line comes back, so the
    // comparison fails and shows what xprop said.
    return first >= 0 && last > first ? line.mid(first + 1, last - first - 1) : line;
}

// Only visible battle windows count; QPointer lets callers hold the list across a close and see a
// deleted window as null rather than dangling.
QList<QPointer<KeloBattleWnd>> BattleWindows() {
    QList<QPointer<KeloBattleWnd>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<KeloBattleWnd*>(widget); window && window->isVisible())
            windows.append(window);
    return windows;
}

// Steps run one after another inside the application's own event loop, each
// a given time after the one before; the loop is ended after `limit` ms
// whatever happened, with 99. The loop's own end code otherwise.
int RunInEventLoop(const std::vector<std::pair<int, std::function<void()>>>& steps, int limit) {
    // Delays add up, so each step is timed from the one before: {0, A}, {1500, B} runs A at 0 ms
    // and B at 1500 ms.
    int at = 0;
    for (const auto& [delay, step] : steps) {
        at += delay;
        QTimer::singleShot(at, qApp, step);
    }
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Exit code 99 marks that no step ended the loop in time; tests tell it from a step's own
    // exit(0) or the application's own end.
    QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    watchdog.start(limit);
    // Blocks until something calls exit; the watchdog is local and stops with this function, so it
    // cannot end a later loop.
    return QCoreApplication::exec();
}

} // namespace

class KeloAppWebTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DesktopWorld> world_;

    // The cast holds because main builds a KeloApp before any test runs.
    KeloApp& App() { return *static_cast<KeloApp*>(qApp); }

    // Hands the frame to EndWith before showing it; null comes back when the window is never
    // exposed, and each caller checks for that.
    std::unique_ptr<KeloMainFrame> ShownFrame() {
        auto frame = std::make_unique<KeloMainFrame>();
        App().EndWith(*frame);
        frame->show();
        if (!QTest::qWaitForWindowExposed(frame.get()))
            return nullptr;
        return frame;
    }

    // A scheduled bid an hour away: it waits through the whole test.
    std::string ScheduleWaitingBid() {
        ScheduledBid bid;
        bid.url = "http://page.vanto.test/jp/auction/waiting1";
        bid.title = "待機中";
        bid.maxAmount = 5000;
        // An end an hour past the site's clock keeps the bid pending for as long as any test here
        // runs.
        bid.endMs = SiteNowMs() + 3600 * 1000;
        ScheduledBids store;
        // The store is loaded at the site's now before the new bid is added to it.
        store.Load(SiteNowMs());
        std::string refusal;
        // On refusal the refusal text is returned in place of the address, so the later Find fails
        // rather than passing on a bid never stored.
        return store.Schedule(bid, refusal) ? bid.url : refusal;
    }

private slots:
    void initTestCase() {
        world_ = std::make_unique<DesktopWorld>();
        QVERIFY(world_->SiteIsUp());
        // The options' password: a waiting bid asks for none.
        WriteStringSetting(world_->Settings(), Setting::VantoPassword, "demo");
        // Runs after the password is written, and before any browser pane exists, as its name
        // asks.
        KeloHtmlView::ApplyProxySettingsBeforeStart(world_->Settings());
    }
    void cleanupTestCase() { world_.reset(); }

    void captionsAreTheSystemsOwn() {
        auto frame = ShownFrame();
        QVERIFY(frame);
        struct Window {
            QString caption;
            std::function<QWidget*()> make;
        };
        // Each window is made only when its entry is reached, in this order; all but the first are
        // children of the frame.
        const std::vector<Window> windows = {
            {QStringLiteral("Kelo"), [&] { return static_cast<QWidget*>(frame.get()); }},
            {QStringLiteral("ﾊﾞﾄﾙﾓｰﾄﾞ"), [&] {
                 frame->OnCommand(ID_BATTLE_MODE);
                 // The battle command opens a window, and the last visible battle window in the
                 // list is taken as the one to check.
                 return static_cast<QWidget*>(BattleWindows().last().data());
             }},
            {QStringLiteral("ｵﾌﾟｼｮﾝ"), [&] { return new KeloTabOptions(frame.get(), world_->Settings()); }},
            {QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"), [&] { return new AboutBox(frame.get()); }},
            {QStringLiteral("進行状況"), [&] { return new KeloProgressDialog(frame.get()); }},
            {QStringLiteral("入札"), [&] { return new KeloBidDlg(frame.get()); }},
            {QStringLiteral("入札確認"), [&] { return new KeloBidPlaceDlg(frame.get()); }},
            {QStringLiteral("質問"), [&] { return new KeloQuestionDlg(frame.get()); }},
            {QStringLiteral("お気に入りに追加"), [&] { return new KeloAddFavoritesDlg(frame.get()); }},
            {QStringLiteral("予約入札"), [&] { return new KeloScheduleBidDlg(frame.get()); }},
        };
        for (const Window& entry : windows) {
            QWidget* window = entry.make();
            QVERIFY(window);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QCOMPARE(window->windowTitle(), entry.caption);
            QCOMPARE(WindowSystemCaption(window), entry.caption);
            // The frame stays open because every later entry uses it as parent.
            if (window != frame.get())
                window->close();
        }
        // The core's message boxes carry the application title alone.
        QString boxCaption;
        // Set up before ShowMessage, which does not return until the box is done; done(Ok) is what
        // ends it.
        OnNextModal([&](QWidget* modal) {
            boxCaption = WindowSystemCaption(modal);
            qobject_cast<QMessageBox*>(modal)->done(QMessageBox::Ok);
        });
        DesktopMessageBox(frame.get()).ShowMessage("ﾃｽﾄ", MessageIcon::Exclamation, MessageButtons::Ok);
        // The box over the frame must carry the application title, not the message or a window's
        // own caption.
        QCOMPARE(boxCaption, QStringLiteral("Kelo"));
        frame->close();
    }

    void qtTextsAreJapaneseAndRetryAnswers() {
        QStringList buttons;
        OnNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            QAbstractButton* retry = nullptr;
            for (QAbstractButton* button : box->buttons()) {
                buttons << button->text();
                if (box->standardButton(button) == QMessageBox::Retry)
                    retry = button;
            }
            QVERIFY(retry);
            // A real mouse click, so the answer shows that the translated Retry button maps back
            // to Retry.
            QTest::mouseClick(retry, Qt::LeftButton);
        });
        DesktopMessageBox messages;
        const MessageAnswer answer = messages.ShowMessage("htmlﾌｧｲﾙの取得に失敗しました(010002)",
                                                          MessageIcon::Exclamation, MessageButtons::AbortRetryIgnore);
        QCOMPARE(answer, MessageAnswer::Retry);
        // Both lists are sorted, so the order Qt lays the buttons out in does not matter.
        buttons.sort();
        QStringList expected{QStringLiteral("中止"), QStringLiteral("再試行"), QStringLiteral("無視")};
        expected.sort();
        QCOMPARE(buttons, expected);

        // An edit field's own menu.
        QLineEdit field;
        // The menu belongs to the caller; unique_ptr deletes it at the end of the scope.
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QStringList entries;
        for (QAction* action : menu->actions())
            entries << action->text().section(u'\t', 0, 0);
        // Each expected word is searched in the joined text, and on failure the whole of it is
        // printed.
        const QString all = entries.join(u'|');
        for (const char* text : {"元に戻す", "切り取り", "コピー", "貼り付け"})
            QVERIFY2(all.contains(QString::fromUtf8(text)), qPrintable(all));
    }

    void barsOfferNoMenuOfQtsOwn() {
        auto frame = ShownFrame();
        QVERIFY(frame);
        const std::vector<std::pair<const char*, QWidget*>> bars = {
            {"tool bar", frame->ToolBar()}, {"menu bar", frame->menuBar()}, {"status bar", frame->statusBar()}};
        for (const auto& [name, bar] : bars) {
            // A menu that comes up is read and closed, so that the test goes on.
            QString shown;
            // Fires at 300 ms, inside the 400 ms wait below, so the reference to shown is still
            // alive when it runs; with no popup active it does nothing.
            QTimer::singleShot(300, [&shown] {
                if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                    for (QAction* action : popup->actions())
                        shown += QLatin1Char('[') + action->text() + QLatin1Char(']');
                    popup->close();
                }
            });
            // A point 5 pixels in from the bar's right edge at half its height, given in local and
            // global coordinates.
            const QPoint at(bar->width() - 5, bar->height() / 2);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
            QApplication::sendEvent(bar, &event);
            QTest::qWait(400);
            QVERIFY2(shown.isEmpty(), qPrintable(QString::fromUtf8(name) + QStringLiteral(": ") + shown));
        }
        // The tool bar is still visible afterwards: the right click did not hide it.
        QVERIFY(frame->ToolBar()->isVisible());
        frame->close();
    }

    // Last: they run the application's own event loop to its end.
    void closingABattleWindowNeverEndsKelo() {
        const std::string url = ScheduleWaitingBid();
        auto frame = ShownFrame();
        QVERIFY(frame);
        // The frame's bid runner must already hold the bid scheduled before it opened.
        QVERIFY(frame->BidRunner()->Store().Find(url));
        bool running = false;
        bool bidWaits = false;
        const int code = RunInEventLoop(
            {{0, [&] {
                  frame->OnCommand(ID_BATTLE_MODE);
                  // The main window in the notification area, the battle window closed.
                  frame->EnsureTrayIcon();
                  frame->hide();
                  // The tray icon is shown before the battle window closes, so the main window is
                  // hidden and the battle window is the last visible one.
                  frame->TrayIcon()->show();
                  for (const QPointer<KeloBattleWnd>& window : BattleWindows())
                      window->close();
              }},
             {1500, [&] {
                  // Set only if the loop still runs 1.5 s after the battle window closed; had the
                  // application ended then, exec would have returned first.
                  running = true;
                  const ScheduledBid* bid = frame->BidRunner()->Store().Find(url);
                  bidWaits = bid && bid->state == ScheduledBidState::Pending;
                  // Ends the loop with 0, the code the test expects.
                  QCoreApplication::exit(0);
              }}},
            15000);
        QCOMPARE(code, 0);
        QVERIFY2(running, "Kelo ended when a battle window closed");
        QVERIFY(bidWaits);
        QVERIFY(BattleWindows().isEmpty());
        QVERIFY(frame->IsInTray());
        frame->LeaveTray();
        frame->close();
        QCoreApplication::processEvents(); // takes the queued end of the loop away
    }

    void closingTheMainWindowEndsKeloWithItsBattleWindows() {
        auto frame = ShownFrame();
        QVERIFY(frame);
        QList<QPointer<KeloBattleWnd>> opened;
        const int code = RunInEventLoop({{0, [&] {
                                              frame->OnCommand(ID_BATTLE_MODE);
                                              // Two commands open two separate windows, both
                                              // listed here.
                                              frame->OnCommand(ID_BATTLE_MODE);
                                              opened = BattleWindows();
                                          }},
                                         {500, [&] { frame->close(); }}},
                                        15000);
        QVERIFY2(code != 99, "Kelo kept running after its main window closed");
        QCOMPARE(opened.size(), 2);
        // Delivers pending deleteLater calls so that battle windows deleted by the close read as
        // null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<KeloBattleWnd>& window : opened)
            QVERIFY(window.isNull() || !window->isVisible());
    }
};

int main(int argc, char** argv) {
    // The application object must be a KeloApp and exist before the test object; this is why main
    // is written out here instead of the usual test macro.
    KeloApp app(argc, argv);
    KeloAppWebTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "KeloAppWebTest.moc"
