#include "app/ScheduledBidRunner.h"

#include "base/DesktopText.h"
#include "base/MessageBox.h"
#include "base/NetworkOperation.h"
#include "base/SettingsStore.h"
#include "base/SettingsTable.h"
#include "item/BattleListModel.h"
#include "item/KeloScheduleBidDlg.h"
#include "net/FetchWait.h"
#include "net/SiteClock.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>

namespace kelo::desktop {
namespace {

// The item page is read again once before the moment, as kelo-cli does: the
// clocks may have drifted apart and the site may have moved the end. Halfway
// through a short wait, this long before the moment of a long one.
constexpr long long REFRESH_BEFORE_MS = 30'000;
constexpr long long MIN_WAIT_FOR_REFRESH_MS = 2'000;
// The ended page of a bid that led is read this long after the end, and
// again a few times while the site has not closed its books.
constexpr long long OUTCOME_AFTER_END_MS = 1'500;
constexpr int OUTCOME_READINGS = 3;

QString StateText(ScheduledBidState state) {
    switch (state) {
    case ScheduledBidState::Leads: return QStringLiteral("最高額入札者になりました");
    case ScheduledBidState::Outbid: return QStringLiteral("最高額を超えられました");
    case ScheduledBidState::Failed: return QStringLiteral("入札できませんでした");
    case ScheduledBidState::Missed: return QStringLiteral("入札の時刻を逃しました");
    case ScheduledBidState::InFlight: return QStringLiteral("入札中です");
    case ScheduledBidState::Pending: return QStringLiteral("予約中です");
    }
    return {};
}

QString BidText(const ScheduledBid& bid) {
    QString text = QStringLiteral("予約入札「%1」: %2").arg(FromSjis(bid.title), StateText(bid.state));
    if (!bid.outcome.empty())
        text += QStringLiteral(" (%1)").arg(FromSjis(bid.outcome));
    return text;
}

} // namespace

ScheduledBidRunner::ScheduledBidRunner(QWidget* window, QStatusBar* statusBar,
                                       std::function<QSystemTrayIcon*()> tray)
    : QObject(window), window_(window), statusBar_(statusBar), tray_(std::move(tray)), timer_(new QTimer(this)) {
    timer_->setInterval(TICK_MS);
    connect(timer_, &QTimer::timeout, this, &ScheduledBidRunner::Tick);
}

ScheduledBidRunner::~ScheduledBidRunner() = default;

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
    for (const ScheduledBid& bid : store_.Bids())
        PlanRefresh(bid);
    FollowStore();
    emit storeChanged();
    // A bid left waiting by an earlier run needs the password before its moment.
    if (store_.NextFireAtMs() >= 0 && Password().empty())
        QTimer::singleShot(0, this, [this] { EnsurePassword(); });
}

std::string ScheduledBidRunner::Password() const {
    const std::string stored = ReadStringSetting(Profile(), Setting::VantoPassword);
    return stored.empty() ? typedPassword_ : stored;
}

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

void ScheduledBidRunner::ScheduleFor(const std::string& url, const std::string& title) {
    long long endMs = -1;
    {
        NetworkOperation operation;
        if (!operation.Started())
            return;
        endMs = FetchItemEndMs(url);
    }
    if (endMs == -2) {
        if (!FetchWasCancelled())
            ShowMessageBox(ToSjis(QStringLiteral("商品ページを取得できませんでした。")));
        return;
    }
    if (endMs < 0) {
        ShowMessageBox(ToSjis(QStringLiteral("商品ページに終了日時がありません。オークションは終了しているかもしれません。")));
        return;
    }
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
    dialog.SetActions([this](const ScheduledBid& entry, std::string& refusal) { return Schedule(entry, refusal); },
                      [this, url](std::string& refusal) {
                          if (!store_.Remove(url, refusal))
                              return false;
                          refreshAt_.erase(url);
                          FollowStore();
                          Report(QStringLiteral("予約入札を取り消しました"));
                          emit storeChanged();
                          return true;
                      });
    dialog.exec();
}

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
    PlanRefresh(bid);
    FollowStore();
    emit storeChanged();
    Report(QStringLiteral("予約入札「%1」: %2円まで、%3の%4秒前")
               .arg(FromSjis(bid.title))
               .arg(bid.maxAmount)
               .arg(KeloScheduleBidDlg::EndText(bid.endMs))
               .arg(bid.leadSeconds));
    return true;
}

void ScheduledBidRunner::PlanRefresh(const ScheduledBid& bid) {
    refreshAt_.erase(bid.url);
    if (bid.state != ScheduledBidState::Pending)
        return;
    const long long wait = bid.FireAtMs() - SiteNowMs();
    if (wait > MIN_WAIT_FOR_REFRESH_MS)
        refreshAt_[bid.url] = bid.FireAtMs() - std::min(REFRESH_BEFORE_MS, wait / 2);
}

void ScheduledBidRunner::FollowStore() {
    // Idle without a bid waiting: nothing is read or sent unless scheduled.
    if (store_.NextFireAtMs() >= 0 || !refreshAt_.empty() || !outcomeAt_.empty()) {
        if (!timer_->isActive())
            timer_->start();
    } else {
        timer_->stop();
    }
    // The tick alone could leave a bid up to a tick late: the last stretch
    // before a moment is timed to the millisecond.
    const long long next = store_.NextFireAtMs();
    const long long wait = next < 0 ? -1 : next - SiteNowMs();
    if (wait > 0 && wait <= TICK_MS && !momentArmed_) {
        momentArmed_ = true;
        QTimer::singleShot(static_cast<int>(wait), Qt::PreciseTimer, this, [this] {
            momentArmed_ = false;
            Tick();
        });
    }
}

void ScheduledBidRunner::RefreshEnds() {
    // Never inside another exchange: a user's command or a bid being sent
    // holds the network, and the refresh is only a refinement.
    if (refreshing_ || NetworkOperation::Busy())
        return;
    const long long now = SiteNowMs();
    for (auto entry = refreshAt_.begin(); entry != refreshAt_.end(); ++entry) {
        if (now < entry->second)
            continue;
        const std::string url = entry->first;
        refreshAt_.erase(entry);
        const ScheduledBid* held = store_.Find(url);
        if (!held || held->state != ScheduledBidState::Pending)
            return;
        const long long known = held->endMs;
        long long end = -1;
        refreshing_ = true;
        {
            NetworkOperation operation;
            if (operation.Started())
                end = FetchItemEndMs(url);
        }
        refreshing_ = false;
        if (end >= 0 && end != known && store_.Move(url, end))
            emit storeChanged();
        return;
    }
}

void ScheduledBidRunner::Tick() {
    RefreshEnds();
    const long long next = store_.NextFireAtMs();
    if (next >= 0 && SiteNowMs() >= next) {
        const std::vector<ScheduledBid> fired = store_.FireDue(Password());
        for (const ScheduledBid& bid : fired) {
            const QString text = BidText(bid);
            Report(text);
            if (bid.state == ScheduledBidState::Leads)
                outcomeAt_[bid.url] = bid.endMs + OUTCOME_AFTER_END_MS;
            emit bidFinished(FromSjis(bid.url), static_cast<int>(bid.state), text);
        }
        if (!fired.empty())
            emit storeChanged();
    }
    ReadOutcomes();
    FollowStore();
}

void ScheduledBidRunner::ReadOutcomes() {
    if (refreshing_ || NetworkOperation::Busy())
        return;
    const long long now = SiteNowMs();
    for (auto entry = outcomeAt_.begin(); entry != outcomeAt_.end(); ++entry) {
        if (now < entry->second)
            continue;
        const std::string url = entry->first;
        ItemPageState state;
        bool read = false;
        refreshing_ = true;
        {
            NetworkOperation operation;
            if (operation.Started())
                read = FetchItemPageState(url, state);
        }
        refreshing_ = false;
        const bool settled = read && state.Ended();
        if (!settled && ++outcomeReadings_[url] < OUTCOME_READINGS) {
            outcomeAt_[url] = SiteNowMs() + OUTCOME_AFTER_END_MS;
            return;
        }
        outcomeAt_.erase(url);
        outcomeReadings_.erase(url);
        if (state.outcome != AuctionOutcome::Won && state.outcome != AuctionOutcome::Lost)
            return;
        const bool won = state.outcome == AuctionOutcome::Won;
        const ScheduledBid* bid = store_.Find(url);
        const QString title = bid ? FromSjis(bid->title) : FromSjis(url);
        emit outcomeKnown(FromSjis(url), won,
                          BattleNoticeText(won ? BattleNotice::Won : BattleNotice::Lost, title, FromSjis(state.price)));
        return;
    }
}

void ScheduledBidRunner::Report(const QString& text) {
    lastReport_ = text;
    QSystemTrayIcon* tray = tray_ ? tray_() : nullptr;
    if (tray && tray->isVisible())
        tray->showMessage(QStringLiteral("Kelo"), text);
    else if (statusBar_)
        statusBar_->showMessage(text);
}

} // namespace kelo::desktop
