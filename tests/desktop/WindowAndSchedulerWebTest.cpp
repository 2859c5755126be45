// The window and a headless scheduler (kelo-cli scheduler) running at once on
// one profile and one store, as when the scheduler runs as a user service and
// the user has the window open: bids due together, prepared by both ahead of
// their moment, each reach the site exactly once, the store ends with one
// final state per bid, and neither front end tells of a failure, a missed
// bid or an interruption for a bid the other one sent.

#include "DesktopWorld.h"
#include "NextModal.h"

#include "app/CommandIds.h"
#include "app/KeloCommands.h"
#include "app/KeloMainFrame.h"
#include "app/ScheduledBidRunner.h"
#include "base/DesktopText.h"
#include "base/SettingsTable.h"
#include "item/KeloBattleWnd.h"
#include "item/BattleListModel.h"
#include "item/KeloHtmlView.h"
#include "item/KeloScheduleBidDlg.h"
#include "item/ScheduledBids.h"
#include "listing/KeloDataView.h"
#include "net/JString.h"
#include "net/SiteClock.h"
#include "net/SiteRequests.h"

#include <QtSettingsStore.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <csignal>
#include <filesystem>
#include <memory>

using namespace kelo;
using namespace kelo::desktop;
using kelo::desktop::test::DesktopWorld;
using kelo::desktop::test::OnNextModal;

namespace {

const std::string CONTROL = "control.sitesim.test";
// Bids due together, on auctions ending together.
constexpr int BIDS = 3;
constexpr int LEAD_SECONDS = 2;
constexpr double END_IN_SECONDS = 14;

long Digits(std::string_view text) {
    long value = 0;
    for (char c : text)
        if (c >= '0' && c <= '9')
            value = value * 10 + (c - '0');
    return value;
}

bool Final(ScheduledBidState state) { return state == ScheduledBidState::Won || state == ScheduledBidState::Lost; }

// kelo-cli run from the user's working folder, with the environment of this
// process: the same home, profile and data folder as the window.
class Cli {
public:
    explicit Cli(std::string program, std::string folder) : program_(std::move(program)), folder_(std::move(folder)) {}

    QProcess* Start(const QStringList& args) {
        process_ = std::make_unique<QProcess>();
        process_->setWorkingDirectory(QString::fromStdString(folder_));
        QObject::connect(process_.get(), &QProcess::readyReadStandardOutput, process_.get(), [this] { ReadStreams(); });
        QObject::connect(process_.get(), &QProcess::readyReadStandardError, process_.get(), [this] { ReadStreams(); });
        process_->start(QString::fromStdString(program_), args);
        return process_.get();
    }
    // Runs it to its end, at most a minute; its exit status, -1 when it did not end.
    int Run(const QStringList& args) {
        Start(args);
        if (!process_->waitForFinished(60000)) {
            Stop();
            return -1;
        }
        ReadStreams();
        return process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
    }
    void Signal(int signal) const { ::kill(static_cast<pid_t>(process_->processId()), signal); }
    // Ctrl+C, as a user ends the scheduler; killed when it does not end.
    int Interrupt() {
        if (!process_ || process_->state() == QProcess::NotRunning)
            return -1;
        Signal(SIGINT);
        if (!process_->waitForFinished(10000)) {
            Stop();
            return -1;
        }
        ReadStreams();
        return process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
    }
    void Stop() {
        if (process_ && process_->state() != QProcess::NotRunning) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
    ~Cli() { Stop(); }

    // Standard output's records: time, event, state, group, URL, what happened.
    QList<QStringList> Events() const {
        QList<QStringList> events;
        for (const QString& line : out_.split(u'\n', Qt::SkipEmptyParts))
            events << line.split(u'\t');
        return events;
    }
    QString Out() const { return out_; }
    QString Err() const { return err_; }

private:
    void ReadStreams() {
        out_ += QString::fromUtf8(process_->readAllStandardOutput());
        err_ += QString::fromUtf8(process_->readAllStandardError());
    }

    std::string program_;
    std::string folder_;
    std::unique_ptr<QProcess> process_;
    QString out_;
    QString err_;
};

} // namespace

class WindowAndSchedulerWebTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DesktopWorld> world_;
    // The profile both front ends read: the one file of the user's options.
    std::unique_ptr<QtSettingsStore> profile_;
    std::unique_ptr<KeloMainFrame> frame_;
    std::string cliPath_;
    KeloBattleWnd* battle_ = nullptr;

    Cli NewCli() const { return Cli(cliPath_, world_->Work()); }

    bool EndIn(const ListingRow& row, double seconds) {
        int status = 0;
        world_->Site().Get(CONTROL, "/end?aID=" + ItemIdFromUrl(row.url) + "&seconds=" + std::to_string(seconds),
                           &status);
        return status == 200;
    }

    int MemberBids(const std::string& url, QString* lines) {
        int count = 0;
        for (const QString& line :
             QString::fromStdString(world_->Site().Get(CONTROL, "/bidlog?aID=" + ItemIdFromUrl(url))).split(u'\n'))
            if (line.section(u'\t', 1, 1) == QStringLiteral("demo")) {
                ++count;
                *lines += line + u'\n';
            }
        return count;
    }

    // Through the list's menu and the dialog, as the user schedules one.
    QString ScheduleInTheWindow(int row, long maximum) {
        frame_->DataView()->SelectRow(row);
        QString refusal = QStringLiteral("the dialog did not open");
        OnNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<KeloScheduleBidDlg*>(modal);
            if (!dialog)
                return;
            dialog->AmountField()->setText(QString::number(maximum));
            dialog->LeadField()->setText(QString::number(LEAD_SECONDS));
            QTest::mouseClick(dialog->ScheduleButton(), Qt::LeftButton);
            refusal = dialog->isVisible() ? dialog->RefusalLine()->text() : QString();
        });
        emit frame_->DataView()->menuCommand(ID_SCHEDULE_BID);
        return refusal;
    }

    QString ScheduleWithCli(const std::string& url, long maximum) {
        Cli schedule = NewCli();
        const int status = schedule.Run({QStringLiteral("schedule"), QString::fromStdString(url),
                                         QString::number(maximum), QStringLiteral("--lead"),
                                         QString::number(LEAD_SECONDS)});
        return status == 0 ? QString() : QStringLiteral("status %1: %2").arg(status).arg(schedule.Err());
    }

    QString BattleCell(const std::string& url) const {
        const int row = battle_->Model()->RowOfUrl(FromSjis(url));
        return row < 0 ? QStringLiteral("(no row)")
                       : battle_->Model()->index(row, BATTLE_COLUMN_SCHEDULED).data().toString();
    }

private slots:
    void initTestCase() {
        // A site a little slow to answer: a bid stays on its way long
        // enough for the other front end to look at it meanwhile.
        world_ = std::make_unique<DesktopWorld>(std::vector<std::string>{"--delay", "100"});
        QVERIFY(world_->SiteIsUp());
        const char* config = std::getenv("XDG_CONFIG_HOME");
        QVERIFY(config);
        profile_ = std::make_unique<QtSettingsStore>(
            QString::fromLocal8Bit(config) + QStringLiteral("/Local AppWizard-Generated Applications/Kelo.ini"));
        for (Setting setting : {Setting::ProxySwitch, Setting::ProxyAddress, Setting::ProxyPort})
            WriteStringSetting(*profile_, setting, ReadStringSetting(world_->Settings(), setting));
        WriteStringSetting(*profile_, Setting::VantoId, "demo");
        WriteStringSetting(*profile_, Setting::VantoPassword, "demo");
        SetProfile(*profile_);
        // Its cache folder beside it, as the window's.
        cliPath_ = (std::filesystem::path(world_->CacheFolder()).parent_path() / "kelo-cli").string();
        std::filesystem::copy_file(KELO_CLI_PATH, cliPath_);

        KeloHtmlView::ApplyProxySettingsBeforeStart(*profile_);
        frame_ = std::make_unique<KeloMainFrame>();
        frame_->OnInitialUpdate();
        frame_->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
        QVERIFY(world_->SignIn());
        frame_->KeywordBox()->setCurrentText(QStringLiteral("管理00番"));
        frame_->OnCommand(SEARCH_TARGET_ALL);
        QVERIFY(frame_->DataView()->RowCount() >= 3 * BIDS + 2);
        frame_->OnCommand(ID_BATTLE_MODE);
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<KeloBattleWnd*>(window))
                battle_ = found;
        QVERIFY(battle_);
        battle_->resize(900, battle_->height());
    }

    void cleanupTestCase() {
        frame_.reset();
        SetProfile(world_->Settings());
        profile_.reset();
        world_.reset();
    }

    void eachBidIsSentByExactlyOneOfThem_data() {
        QTest::addColumn<bool>("inTheWindow");
        // The scheduler held up over the moment, as on a loaded machine.
        QTest::addColumn<bool>("schedulerHeldUp");
        // Without it the window cannot send a bid; the scheduler is given
        // it on its command line.
        QTest::addColumn<bool>("windowHasPassword");
        // "window", "kelo-cli", or empty: whichever is first.
        QTest::addColumn<QString>("sender");
        QTest::addColumn<int>("firstRow");
        QTest::newRow("scheduled in the window, both at the moment") << true << false << true << QString() << 2;
        QTest::newRow("scheduled with kelo-cli, the scheduler held up")
            << false << true << true << QStringLiteral("window") << 2 + BIDS;
        QTest::newRow("the window without the password, the scheduler held up")
            << false << true << false << QStringLiteral("kelo-cli") << 2 + 2 * BIDS;
    }

    void eachBidIsSentByExactlyOneOfThem() {
        QFETCH(bool, inTheWindow);
        QFETCH(bool, schedulerHeldUp);
        QFETCH(bool, windowHasPassword);
        QFETCH(QString, sender);
        QFETCH(int, firstRow);
        WriteStringSetting(*profile_, Setting::VantoPassword, windowHasPassword ? "demo" : "");
        ScheduledBidRunner* runner = frame_->BidRunner();
        QSignalSpy windowSent(runner, &ScheduledBidRunner::bidFinished);
        QStringList windowTold;
        const auto told = connect(frame_->statusBar(), &QStatusBar::messageChanged, this,
                                  [&](const QString& text) { windowTold << text; });

        // The scheduler runs before the bids are scheduled, as a user service does.
        Cli scheduler = NewCli();
        QStringList schedulerArgs{QStringLiteral("scheduler")};
        if (!windowHasPassword)
            schedulerArgs << QStringLiteral("--password") << QStringLiteral("demo");
        QVERIFY(scheduler.Start(schedulerArgs)->waitForStarted(10000));

        std::vector<std::string> urls;
        for (int row = firstRow; row < firstRow + BIDS; ++row) {
            const ListingRow listed = frame_->DataView()->Row(row);
            urls.push_back(listed.url);
            QVERIFY(EndIn(listed, END_IN_SECONDS));
            // Far above anything the catalogue's bidders go to.
            const long maximum = Digits(listed.price) * 10 + 100000;
            const QString refusal = inTheWindow ? ScheduleInTheWindow(row, maximum) : ScheduleWithCli(listed.url, maximum);
            QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        }
        // The first of the bids' moments.
        long long moment = 0;
        {
            ScheduledBids store;
            QVERIFY(store.Load(SiteNowMs()));
            for (const std::string& url : urls) {
                QVERIFY(store.Find(url));
                const long long at = store.Find(url)->FireAtMs();
                moment = moment == 0 ? at : std::min(moment, at);
            }
        }

        // Both are armed before the moment: each that has the password has
        // read every item page and confirmation ahead.
        const auto cliPrepared = [&] {
            int prepared = 0;
            for (const QStringList& event : scheduler.Events())
                prepared += event.value(1) == QStringLiteral("prepared");
            return prepared;
        };
        const auto windowPrepared = [&] {
            int prepared = 0;
            for (const std::string& url : urls)
                prepared += runner->Store().IsPrepared(url);
            return prepared;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(cliPrepared() == BIDS && windowPrepared() == (windowHasPassword ? BIDS : 0),
                                  qPrintable(QStringLiteral("prepared: kelo-cli %1, the window %2\n%3%4")
                                                 .arg(cliPrepared())
                                                 .arg(windowPrepared())
                                                 .arg(scheduler.Out(), scheduler.Err())),
                                  int(std::max(1000LL, moment - SiteNowMs())));
        QVERIFY2(SiteNowMs() < moment, "the moment came before both were prepared");
        if (schedulerHeldUp) {
            // Until shortly after the moment: should it stop holding the
            // store's lock, the window waits for it and must still be within
            // the moment's grace.
            QTest::qWait(int(std::max(0LL, moment - 1500 - SiteNowMs())));
            scheduler.Signal(SIGSTOP);
            // A machine so loaded that this came after the moment leaves
            // the race to either of them.
            if (SiteNowMs() >= moment - 100) {
                qInfo("the scheduler was held up too late to leave the bids to the window");
                sender.clear();
            }
            QTest::qWait(int(std::max(0LL, moment + 300 - SiteNowMs())));
            scheduler.Signal(SIGCONT);
        }

        // Both end with every outcome known, the window's store as the file's.
        const auto windowSettled = [&] {
            for (const std::string& url : urls)
                if (!runner->Store().Find(url) || !Final(runner->Store().Find(url)->state))
                    return false;
            return true;
        };
        const auto windowStates = [&] {
            QString states;
            for (const std::string& url : urls)
                states += QString::fromStdString(url) + u' ' +
                          (runner->Store().Find(url) ? QString::fromLatin1(ScheduledBidStateName(runner->Store().Find(url)->state))
                                                      : QStringLiteral("(none)")) + u'\n';
            return states + QString::fromStdString(kelo::test::ReadFileBytes(ScheduledBidsPath())) + scheduler.Out();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(windowSettled(), qPrintable(windowStates()), 30000);
        QCOMPARE(scheduler.Interrupt(), 0);
        disconnect(told);

        const QList<QStringList> events = scheduler.Events();
        const QString report = QStringLiteral("kelo-cli:\n%1%2\nthe window:\n%3")
                                   .arg(scheduler.Out(), scheduler.Err(), windowTold.join(u'\n'));
        ScheduledBids stored;
        QVERIFY(stored.Load(SiteNowMs()));
        for (const std::string& url : urls) {
            const QString address = FromSjis(url);
            int byWindow = 0;
            for (const QList<QVariant>& sent : windowSent) {
                byWindow += sent.at(0).toString() == address;
                QVERIFY2(sent.at(0).toString() != address || sent.at(1).toInt() == int(ScheduledBidState::Leads),
                         qPrintable(sent.at(2).toString()));
            }
            int byCli = 0;
            for (const QStringList& event : events)
                if (event.value(4) == address && event.value(1) == QStringLiteral("fired")) {
                    ++byCli;
                    QVERIFY2(event.value(2) == QStringLiteral("leads"), qPrintable(event.join(u'\t')));
                }
            qInfo("%s sent by %s", url.c_str(), byWindow ? "the window" : byCli ? "kelo-cli" : "neither");
            QVERIFY2(byWindow + byCli == 1, qPrintable(report));
            QVERIFY2(sender.isEmpty() || (sender == QStringLiteral("window") ? byWindow : byCli) == 1,
                     qPrintable(report));
            QString lines;
            QVERIFY2(MemberBids(url, &lines) == 1, qPrintable(lines + report));
            QVERIFY2(lines.trimmed().endsWith(QStringLiteral("accepted")), qPrintable(lines));

            // One line for the bid in the store, final, as the window shows it.
            int held = 0;
            for (const ScheduledBid& bid : stored.Bids())
                held += bid.url == url;
            QCOMPARE(held, 1);
            QVERIFY2(Final(stored.Find(url)->state), stored.Find(url)->outcome.c_str());
            QCOMPARE(runner->Store().Find(url)->state, stored.Find(url)->state);
            const QString cell = BattleCell(url);
            QVERIFY2(!cell.isEmpty() && !cell.endsWith(QStringLiteral("円")) && cell != QStringLiteral("入札中"),
                     qPrintable(QString::fromStdString(url) + u' ' + cell));
        }
        kelo::desktop::test::SaveScreenshot(battle_, "battle-window-beside-scheduler");
        // Neither told of anything gone wrong with a bid: none failed,
        // missed or interrupted, none found unfinished. (The scheduler's
        // other news, such as the machine's sleep, is not about them.)
        for (const QStringList& event : events)
            QVERIFY2(event.value(4) == QStringLiteral("-") || event.value(1) == QStringLiteral("prepared") ||
                         event.value(1) == QStringLiteral("fired") || event.value(1) == QStringLiteral("outcome"),
                     qPrintable(event.join(u'\t')));
        for (const QString& line : scheduler.Err().split(u'\n'))
            QVERIFY2(!line.startsWith(QStringLiteral("kelo-cli:")) && !line.startsWith(QStringLiteral("Kelo:")),
                     qPrintable(line));
        for (const QString& text : windowTold)
            QVERIFY2(!text.contains(QStringLiteral("入札できませんでした")) && !text.contains(QStringLiteral("逃しました")) &&
                         !text.contains(QStringLiteral("中断")),
                     qPrintable(text));
        QVERIFY(!frame_->findChild<QMessageBox*>(QStringLiteral("missedScheduledBids")));
    }
};

QTEST_MAIN(WindowAndSchedulerWebTest)
#include "WindowAndSchedulerWebTest.moc"
