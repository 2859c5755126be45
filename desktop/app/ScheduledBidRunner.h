#pragma once
// Runs the scheduled bids of the desktop: the store, its dialog, and a timer
// that fires what is due while the window is open, whatever else runs. The
// password is the options' one, or else asked once and kept in memory only,
// never written anywhere.

#include "base/SleepInhibitor.h"
#include "item/ScheduledBids.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <set>
#include <string>

class QFileSystemWatcher;
class QStatusBar;
class QSystemTrayIcon;
class QTimer;
class QWidget;

namespace kelo::desktop {

class ScheduledBidRunner : public QObject {
    Q_OBJECT
public:
    static constexpr int TICK_MS = 100;

    // tray gives the notification area's icon when there is one (nullptr
    // otherwise); news goes there, else to the status bar.
    ScheduledBidRunner(QWidget* window, QStatusBar* statusBar, std::function<QSystemTrayIcon*()> tray);
    // The system's sleep is held off while a bid waits (logind by default).
    void SetSleepInhibitor(std::unique_ptr<SleepInhibitor> inhibitor);
    ~ScheduledBidRunner() override;

    // Reads the store, tells the user of bids missed or interrupted while
    // no Kelo ran, and starts the timer for those still waiting.
    void Start();
    // The dialog for one item; its end is read from the item page first.
    void ScheduleFor(const std::string& url, const std::string& title);

    const ScheduledBids& Store() const { return store_; }
    // The last news given to the user.
    QString LastReport() const { return lastReport_; }
    // News for the user: in the notification area while the window is
    // there, else in the status bar.
    void Report(const QString& text);

signals:
    // A bid fired or was missed; text is what the user was told.
    void bidFinished(const QString& url, int state, const QString& text);
    // The store's bids changed: scheduled, cancelled, moved or fired.
    void storeChanged();
    // The ended page of an item whose bid led told the outcome (not yet
    // reported: the battle window may tell the same).
    void outcomeKnown(const QString& url, bool won, const QString& text);
    // Alert gave this text: the window pops it up in the notification area.
    void alerted(const QString& text);

private:
    void Tick();
    // Item page and confirmation of the bids due within half a minute.
    void PrepareDue();
    // The item page greeted no member: signs in with the options' ID and
    // password, once per bid, else tells the user once.
    void SignInAgain(const ScheduledBid& bid);
    // A bid near its moment with no password to send it: the user is told once.
    void TellPasswordMissing();
    // News the user must act on before a bid's moment: in the status bar,
    // and popped up in the notification area by the window (alerted).
    void Alert(const QString& text);
    bool Schedule(ScheduledBid bid, std::string& refusal);
    std::string Password() const;
    bool EnsurePassword();
    QString GroupWarning(const ScheduledBid& bid) const;
    void FollowStore();
    void ReadOutcomes();
    // Another Kelo (a headless scheduler, kelo-cli schedule) changed the
    // store: its bids are taken up, and what became of them is told.
    void FollowOtherProcesses();
    // Wins and losses as outcomeKnown, other results as news.
    void TellResults(const std::vector<ScheduledBid>& bids);

    QWidget* window_;
    QStatusBar* statusBar_;
    std::function<QSystemTrayIcon*()> tray_;
    QTimer* timer_;
    // The store's folder: its file is replaced whole at every change.
    QFileSystemWatcher* storeWatcher_;
    ScheduledBids store_;
    std::string typedPassword_;
    std::unique_ptr<SleepInhibitor> inhibitor_;
    std::unique_ptr<StayAwake> awake_;
    // The bids a sign-in was tried for, and those whose missing sign-in or
    // password the user was told of.
    std::set<std::string> signInTried_;
    std::set<std::string> signInAsked_;
    std::set<std::string> passwordTold_;
    bool momentArmed_ = false; // a timer is set for the next bid's moment
    QString lastReport_;
};

} // namespace kelo::desktop
