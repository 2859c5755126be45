/*
 * Reads the member's lists one per turn of the event loop, with next_ as the cursor. ReadLists
 * sets it to 0, and each ReadNextList reads list next_ and queues the next. When next_ reaches
 * LIST_COUNT, Running turns false and listsRead is sent. The periodic timer and start-up both
 * enter through ReadLists, each gated by its setting.
 */
#include "listing/MemberListsWatcher.h"

#include "base/NetworkOperation.h"
#include "base/SettingsTable.h"
#include "item/KeloBattleWnd.h"

#include <QStatusBar>
#include <QTimer>

namespace kelo::desktop {
namespace {

constexpr int BUSY_RETRY_MS = 1000;

} // namespace

MemberListsWatcher::MemberListsWatcher(QStatusBar& statusBar, QObject* parent)
    : QObject(parent), statusBar_(statusBar) {
    setObjectName(QStringLiteral("memberListsWatcher"));
    periodic_ = new QTimer(this);
    periodic_->setInterval(EVERY_MS);
    connect(periodic_, &QTimer::timeout, this, [this] {
        // The setting is read at each tick, so switching the option takes effect without
        // restarting the timer.
        if (ReadIntSetting(Profile(), Setting::MyAuctionPeriodicRead) != 0)
            ReadLists();
    });
    periodic_->start();
}

void MemberListsWatcher::OnStartUp() {
    if (ReadIntSetting(Profile(), Setting::MyAuctionReadAtStart) != 0)
        ReadLists();
}

void MemberListsWatcher::ReadLists() {
    if (Running())
        return;
    next_ = 0;
    // A zero delay lets the caller return before the first list is read.
    QTimer::singleShot(0, this, &MemberListsWatcher::ReadNextList);
}

void MemberListsWatcher::ReadNextList() {
    if (!Running())
        return;
    // Another exchange with the site runs: this one waits rather than be refused.
    if (NetworkOperation::Busy()) {
        // next_ is unchanged, so the same list is tried again one second later.
        QTimer::singleShot(BUSY_RETRY_MS, this, &MemberListsWatcher::ReadNextList);
        return;
    }
    // The battle window's quiet reading of a list, shared so that both say the same.
    static const BattleSources site = BattleSources::Site();
    QString failure;
    const std::size_t rows = site.loadMyAuctionList(next_, failure).size();
    if (failure.isEmpty())
        counts_[static_cast<std::size_t>(next_)] = static_cast<int>(rows);
    else
        statusBar_.showMessage(failure);
    // The cursor moves on after a failure too, so one refused list does not stop the others.
    if (++next_ < LIST_COUNT) {
        QTimer::singleShot(0, this, &MemberListsWatcher::ReadNextList);
        return;
    }
    emit listsRead();
}

} // namespace kelo::desktop
