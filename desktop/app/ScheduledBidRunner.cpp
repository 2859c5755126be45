/*
 * Runs the scheduled bids held in a ScheduledBids store while the window is open. Start loads the
 * store, shows bids left over from an earlier run and watches the store's folder for other
 * processes. It then calls FollowStore, which keeps the sleep inhibitor, a repeating TICK_MS timer
 * and a one-shot precise timer in step with whether a bid waits. Each Tick prepares bids due
 * within PREPARE_AHEAD_MS, fires those whose moment has passed using the password, settles
 * outcomes and calls FollowStore again. News leaves through Report (tray or status bar), Alert
 * (status bar plus alerted) and the storeChanged, bidFinished and outcomeKnown signals.
 */
#include "app/ScheduledBidRunner.h"

#include "base/DesktopText.h"
#include "base/MessageBox.h"
#include "base/NetworkOperation.h"
#include "base/SettingsStore.h"
#include "base/SettingsTable.h"
#include "app/SignIn.h"
#include "item/BidGroups.h"
#include "item/BattleListModel.h"
#include "item/KeloScheduleBidDlg.h"
#include "net/FetchWait.h"
#include "net/SiteClock.h"

#include "LogindSleepInhibitor.h"

#include <QApplication>
#include <QFileSystemWatcher>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <filesystem>

namespace kelo::desktop {
namespace {

// A value outside the listed states gives empty text.
QString StateText(ScheduledBidState state) {
    switch (state) {
    case ScheduledBidState::Leads: return QStringLiteral("最高額入札者になりました");
    case ScheduledBidState::Outbid: return QStringLiteral("最高額を超えられました");
    case ScheduledBidState::Failed: return QStringLiteral("入札できませんでした");
    case ScheduledBidState::Missed: return QStringLiteral("入札の時刻を逃しました");
    case ScheduledBidState::InFlight: return QStringLiteral("入札中です");
    case ScheduledBidState::Pending: return QStringLiteral("予約中です");
    case ScheduledBidState::Won: return QStringLiteral("落札しました");
    case ScheduledBidState::Lost: return QStringLiteral("落札できませんでした");
    case ScheduledBidState::Skipped: return QStringLiteral("ｸﾞﾙｰﾌﾟのため入札しませんでした");
    }
    return {};
}

// The outcome is added in parentheses only when the store gave one.
QString BidText(const ScheduledBid& bid) {
    QString text = QStringLiteral("予約入札「%1」: %2").arg(FromSjis(bid.title), StateText(bid.state));
    if (!bid.outcome.empty())
        text += QStringLiteral(" (%1)").arg(FromSjis(bid.outcome));
    return text;
}

} // namespace

// A change in the store's folder means another process may have changed the bids. The logind
// inhibitor is the default until SetSleepInhibitor replaces it.
ScheduledBidRunner::ScheduledBidRunner(QWidget* window, QStatusBar* statusBar,
                                       std::function<QSystemTrayIcon*()> tray)
    : QObject(window), window_(window), statusBar_(statusBar), tray_(std::move(tray)), timer_(new QTimer(this)),
      storeWatcher_(new QFileSystemWatcher(this)) {
    timer_->setInterval(TICK_MS);
    connect(timer_, &QTimer::timeout, this, &ScheduledBidRunner::Tick);
    connect(storeWatcher_, &QFileSystemWatcher::directoryChanged, this, &ScheduledBidRunner::FollowOtherProcesses);
    SetSleepInhibitor(std::make_unique<LogindSleepInhibitor>());
}

// The old StayAwake is dropped before the inhibitor it was built on is replaced, and a new one is
// built on the new inhibitor.
void ScheduledBidRunner::SetSleepInhibitor(std::unique_ptr<SleepInhibitor> inhibitor) {
    awake_.reset();
    inhibitor_ = std::move(inhibitor);
    awake_ = std::make_unique<StayAwake>(*inhibitor_);
}

ScheduledBidRunner::~ScheduledBidRunner() = default;

// On a load failure only the error is reported: no folder watch, timer or password prompt follows.
// The password prompt for leftover bids goes through a zero-delay timer, so it appears after Start
// returns and the event loop runs.
void ScheduledBidRunner::Start() {
    std::vector<ScheduledBid> reported;
    if (!store_.Load(SiteNowMs(), &reported)) {
        Report(QStringLiteral("予約入札のファイル %1 を読めません").arg(QString::fromStdString(ScheduledBidsPath())));
        return;
    }
    if (!reported.empty()) {
        QStringList lines;
        for (const ScheduledBid& bid : reported)
            lines << BidText(bid);
        // Not modal: the window comes up and can be used while this is read.
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("予約入札"), lines.join(u'\n'),
                                    QMessageBox::Ok, window_);
        box->setObjectName(QStringLiteral("missedScheduledBids"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
        lastReport_ = lines.join(u'\n');
    }
    // A scheduler may send the window's bids, and kelo-cli schedule more,
    // while the window is open.
    const QString folder = QString::fromStdString(std::filesystem::path(ScheduledBidsPath()).parent_path().string());
    if (!storeWatcher_->directories().contains(folder))
        storeWatcher_->addPath(folder);
    FollowStore();
    // Listeners reread the store just loaded.
    emit storeChanged();
    // A bid left waiting by an earlier run needs the password before its moment.
    if (store_.NextFireAtMs() >= 0 && Password().empty())
        QTimer::singleShot(0, this, [this] { EnsurePassword(); });
}

// The options' password comes first; the one typed this session is the fallback.
std::string ScheduledBidRunner::Password() const {
    const std::string stored = ReadStringSetting(Profile(), Setting::VantoPassword);
    return stored.empty() ? typedPassword_ : stored;
}

// Returns true at once when a password is known. The prompt's parent is the active modal dialog,
// such as the schedule dialog, when there is one. A cancel or empty entry returns false and keeps
// nothing.
bool ScheduledBidRunner::EnsurePassword() {
    if (!Password().empty())
        return true;
    QWidget* owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : window_;
    bool ok = false;
    const QString typed = QInputDialog::getText(owner, QStringLiteral("予約入札"),
                                                QStringLiteral("Vantoのﾊﾟｽﾜｰﾄﾞ (Keloを終了するまで覚えます)"),
                                                QLineEdit::Password, QString(), &ok);
    if (!ok || typed.isEmpty())
        return false;
    typedPassword_ = ToSjis(typed);
    return true;
}

// The item page is fetched inside its own NetworkOperation scope, which ends before the dialog
// opens. If the operation cannot start, nothing happens.
void ScheduledBidRunner::ScheduleFor(const std::string& url, const std::string& title) {
    long long endMs = -1;
    {
        NetworkOperation operation;
        if (!operation.Started())
            return;
        endMs = FetchItemEndMs(url);
    }
    // -2 means the fetch failed; a fetch cancelled by the user is not told. Any other negative
    // value means the page had no end time.
    if (endMs == -2) {
        if (!FetchWasCancelled())
            ShowMessageBox(ToSjis(QStringLiteral("商品ページを取得できませんでした。")));
        return;
    }
    if (endMs < 0) {
        ShowMessageBox(ToSjis(QStringLiteral("商品ページに終了日時がありません。オークションは終了しているかもしれません。")));
        return;
    }
    // The store is reloaded (its result is ignored) so a bid scheduled meanwhile by another
    // process prefills the dialog. Only a pending bid is taken over, with the fetched title and
    // end replacing its own.
    store_.Load(SiteNowMs());
    const ScheduledBid* held = store_.Find(url);
    const bool pending = held && held->state == ScheduledBidState::Pending;
    ScheduledBid bid;
    if (pending) {
        bid = *held;
    }
    bid.url = url;
    bid.title = title;
    bid.endMs = endMs;

    KeloScheduleBidDlg dialog(window_);
    dialog.SetBid(bid, pending);
    QStringList groups;
    for (const std::string& name : GroupNames(store_.Bids()))
        groups << FromSjis(name);
    dialog.SetGroups(groups, [this](const ScheduledBid& entry) { return GroupWarning(entry); });
    dialog.SetActions([this](const ScheduledBid& entry, std::string& refusal) { return Schedule(entry, refusal); },
                      [this, url](std::string& refusal) {
                          if (!store_.Remove(url, refusal))
                              return false;
                          FollowStore();
                          Report(QStringLiteral("予約入札を取り消しました"));
                          emit storeChanged();
                          return true;
                      });
    dialog.exec();
}

// Refused once the fire moment has passed. The seconds left are clamped at 0, so an end 20,500 ms
// away shows 20, and one already past shows 0. The password is ensured only after that check.
bool ScheduledBidRunner::Schedule(ScheduledBid bid, std::string& refusal) {
    const long long left = bid.endMs - SiteNowMs();
    if (SiteNowMs() > bid.FireAtMs()) {
        refusal = ToSjis(QStringLiteral("終了まで%1秒しかありません。").arg(std::max(0LL, left / 1000)));
        return false;
    }
    if (!EnsurePassword()) {
        refusal = ToSjis(QStringLiteral("ﾊﾟｽﾜｰﾄﾞがないと予約できません。"));
        return false;
    }
    if (!store_.Schedule(bid, refusal))
        return false;
    FollowStore();
    emit storeChanged();
    Report(QStringLiteral("予約入札「%1」: %2円まで、%3の%4秒前")
               .arg(FromSjis(bid.title))
               .arg(bid.maxAmount)
               .arg(KeloScheduleBidDlg::EndText(bid.endMs))
               .arg(bid.leadSeconds));
    return true;
}

// Empty when no bid of the same group ends too close to this one; otherwise names them and the
// margin in whole seconds.
QString ScheduledBidRunner::GroupWarning(const ScheduledBid& bid) const {
    const std::vector<ScheduledBid> close = GroupEndsTooClose(store_.Bids(), bid);
    if (close.empty())
        return {};
    QStringList titles;
    for (const ScheduledBid& other : close)
        titles << QStringLiteral("「%1」").arg(FromSjis(other.title));
    return QStringLiteral("同じｸﾞﾙｰﾌﾟの%1と終了が%2秒以内です。先の結果が分かる前に次の入札時刻が来るため、"
                          "ｸﾞﾙｰﾌﾟはそこで止まります。")
        .arg(titles.join(QStringLiteral("、")))
        .arg(GROUP_OUTCOME_MARGIN_MS / 1000);
}

// A true result from Follow is reported to the user.
void ScheduledBidRunner::FollowStore() {
    const bool waiting = store_.WantsAwake();
    if (awake_->Follow(waiting, "a scheduled bid waits for its moment"))
        Report(QStringLiteral("ｽﾘｰﾌﾟを止められません。予約入札の時刻にPCがｽﾘｰﾌﾟしていると入札されません。"));
    // Idle without a bid waiting: nothing is read or sent unless scheduled.
    if (waiting) {
        if (!timer_->isActive())
            timer_->start();
    } else {
        timer_->stop();
    }
    // The tick alone could leave a bid up to a tick late: the last stretch
    // before a moment is timed to the millisecond.
    const long long next = store_.NextFireAtMs();
    // Example: with the next moment 70 ms away, a precise one-shot Tick runs at 70 ms, and
    // momentArmed_ stops later calls from arming another. A wait of 0 or less, or over TICK_MS, is
    // left to the repeating timer.
    const long long wait = next < 0 ? -1 : next - SiteNowMs();
    if (wait > 0 && wait <= TICK_MS && !momentArmed_) {
        momentArmed_ = true;
        QTimer::singleShot(static_cast<int>(wait), Qt::PreciseTimer, this, [this] {
            momentArmed_ = false;
            Tick();
        });
    }
}

// Nothing is done until the next moment is within PREPARE_AHEAD_MS. A missing password is told,
// but preparation still runs.
void ScheduledBidRunner::PrepareDue() {
    const long long next = store_.NextFireAtMs();
    if (next < 0 || next - SiteNowMs() > PREPARE_AHEAD_MS)
        return;
    if (Password().empty())
        TellPasswordMissing();
    for (const PrepareNotice& notice : store_.Prepare(Password())) {
        switch (notice.kind) {
        case PrepareNotice::Kind::EndMoved: emit storeChanged(); break;
        case PrepareNotice::Kind::NoMember: SignInAgain(notice.bid); break;
        case PrepareNotice::Kind::Prepared:
        case PrepareNotice::Kind::Failed: break; // tried again; the moment falls back to the whole exchange
        }
    }
}

// Busy is checked before the insert, so a busy network does not use up the one try per URL. A
// successful sign-in drops the preparations so the next Prepare redoes them signed in.
void ScheduledBidRunner::SignInAgain(const ScheduledBid& bid) {
    const std::string id = ReadStringSetting(Profile(), Setting::VantoId);
    const std::string password = Password();
    // Once per bid: a refused sign-in would be refused again at every try,
    // each time with its message.
    if (!id.empty() && !password.empty() && !NetworkOperation::Busy() && signInTried_.insert(bid.url).second &&
        kelo::SignIn(id, password)) {
        store_.ForgetPreparations();
        Report(QStringLiteral("予約入札のためVantoに%1としてﾛｸﾞｲﾝし直しました").arg(FromSjis(id)));
        return;
    }
    // Told once per bid, well before its moment.
    if (!signInAsked_.insert(bid.url).second)
        return;
    Alert(QStringLiteral("予約入札「%1」: Vantoにﾛｸﾞｲﾝしていません。入札の時刻までにﾛｸﾞｲﾝしてください"
                         "(ｵﾌﾟｼｮﾝにIDとﾊﾟｽﾜｰﾄﾞがあれば自動でﾛｸﾞｲﾝします)")
              .arg(FromSjis(bid.title)));
}

// Only pending bids within PREPARE_AHEAD_MS of their moment count, and each URL is alerted at most
// once.
void ScheduledBidRunner::TellPasswordMissing() {
    // The bids are only read and sent with the password; without it, each
    // one near its moment would fail there unannounced.
    const long long now = SiteNowMs();
    for (const ScheduledBid& bid : store_.Bids()) {
        if (bid.state != ScheduledBidState::Pending || bid.FireAtMs() - now > PREPARE_AHEAD_MS ||
            !passwordTold_.insert(bid.url).second)
            continue;
        Alert(QStringLiteral("予約入札「%1」: Vantoのﾊﾟｽﾜｰﾄﾞがないため入札できません。入札の時刻までに"
                             "ｵﾌﾟｼｮﾝでﾊﾟｽﾜｰﾄﾞを設定するか、予約し直してください")
                  .arg(FromSjis(bid.title)));
    }
}

// Preparation runs before firing, and bids fire only once the site clock reaches the next moment.
// FollowStore comes last so the timers follow the store as it stands after firing and settling.
void ScheduledBidRunner::Tick() {
    PrepareDue();
    const long long next = store_.NextFireAtMs();
    if (next >= 0 && SiteNowMs() >= next) {
        const std::vector<ScheduledBid> fired = store_.FireDue(Password());
        for (const ScheduledBid& bid : fired) {
            const QString text = BidText(bid);
            Report(text);
            emit bidFinished(FromSjis(bid.url), static_cast<int>(bid.state), text);
        }
        if (!fired.empty())
            emit storeChanged();
    }
    ReadOutcomes();
    FollowStore();
}

void ScheduledBidRunner::ReadOutcomes() {
    // Settled bids are told through TellResults; storeChanged is emitted only when there were
    // some.
    const std::vector<ScheduledBid> settled = store_.SettleOutcomes();
    TellResults(settled);
    if (!settled.empty())
        emit storeChanged();
}

// When Refresh reports nothing, nothing is told or followed.
void ScheduledBidRunner::FollowOtherProcesses() {
    std::vector<ScheduledBid> changed;
    if (!store_.Refresh(&changed))
        return;
    // A bid scheduled or on its way elsewhere is shown, not told.
    std::vector<ScheduledBid> results;
    for (const ScheduledBid& bid : changed)
        if (bid.state != ScheduledBidState::Pending && bid.state != ScheduledBidState::InFlight)
            results.push_back(bid);
    TellResults(results);
    FollowStore();
    emit storeChanged();
}

// Only wins carry a price. States other than Won and Lost are reported as plain news.
void ScheduledBidRunner::TellResults(const std::vector<ScheduledBid>& bids) {
    for (const ScheduledBid& bid : bids) {
        if (bid.state == ScheduledBidState::Won || bid.state == ScheduledBidState::Lost) {
            const bool won = bid.state == ScheduledBidState::Won;
            const std::string price = won ? WonPrice(bid) : std::string();
            emit outcomeKnown(FromSjis(bid.url), won,
                              BattleNoticeText(won ? BattleNotice::Won : BattleNotice::Lost, FromSjis(bid.title),
                                               FromSjis(price)));
        } else {
            Report(BidText(bid));
        }
    }
}

// Unlike Report, the status bar is always written when there is one, and the window also gets the
// text.
void ScheduledBidRunner::Alert(const QString& text) {
    lastReport_ = text;
    if (statusBar_)
        statusBar_->showMessage(text);
    emit alerted(text);
}

// The tray is used only while its icon is visible; otherwise the status bar, if any.
void ScheduledBidRunner::Report(const QString& text) {
    lastReport_ = text;
    QSystemTrayIcon* tray = tray_ ? tray_() : nullptr;
    if (tray && tray->isVisible())
        tray->showMessage(QStringLiteral("Kelo"), text);
    else if (statusBar_)
        statusBar_->showMessage(text);
}

} // namespace kelo::desktop
