/*
 * Drives a FavoritesCheck one page per turn of the event loop and keeps the values that the tree
 * reads through FavoriteNote. Begin starts a check, installs an application-wide filter for Esc
 * and schedules Step on a zero timer. Step reads one favourite, retries later while the site is
 * busy, and calls Finish at the end, which removes the filter and emits the signals. A one-minute
 * timer reloads the values when idle and starts a check of the due favourites. running_ keeps two
 * checks from overlapping, stopped_ carries an Esc to the next Step, and urls_ caches the
 * name-to-URL lookups.
 */
#include "collections/FavoritesWatcher.h"

#include "base/DesktopText.h"
#include "base/SettingsTable.h"
#include "base/TimeLeftColours.h"
#include "collections/Favorites.h"
#include "listing/ListCtrlSort.h"
#include "net/SiteClock.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>

namespace kelo::desktop {
namespace {

// The periodic check looks for due favourites this often; each is read every
// 30 minutes, or every 5 in its last hour (FavoritesCheck).
constexpr int PERIODIC_TURN_MS = 60'000;
// Another exchange with the site runs: the next reading waits this long.
constexpr int BUSY_RETRY_MS = 500;

QString StateWord(FavoriteState state) { return FromSjis(FavoriteStateText(state)); }

} // namespace

FavoritesWatcher::FavoritesWatcher(Favorites& favorites, QWidget& mainWindow, QStatusBar& statusBar, QObject* parent)
    : QObject(parent), favorites_(favorites), mainWindow_(mainWindow), statusBar_(statusBar), check_(favorites) {
    setObjectName(QStringLiteral("favoritesWatcher"));
    // FavoriteNote has the stored values before any check runs.
    values_.Load();
    progress_ = new QProgressBar(&statusBar_);
    progress_->setObjectName(QStringLiteral("favoritesCheckProgress"));
    progress_->setMaximumWidth(180);
    // %v and %m are the bar's value and maximum: the position over the total.
    progress_->setFormat(QStringLiteral("お気に入り %v/%m"));
    progress_->hide();
    // Index 0 puts the bar before the other permanent widgets.
    statusBar_.insertPermanentWidget(0, progress_);

    periodic_ = new QTimer(this);
    periodic_->setInterval(PERIODIC_TURN_MS);
    connect(periodic_, &QTimer::timeout, this, [this] {
        // The time left on the tree moves on even without a reading.
        urls_.clear();
        // During a check, Step puts each new reading into the values, so they are not reloaded
        // from the file here.
        if (!running_) {
            values_.Load();
            emit valuesChanged();
        }
        CheckDue();
    });
    periodic_->start();
}

// A clock given to SetClock takes the place of the site's.
long long FavoritesWatcher::NowMs() const { return nowMs_ ? nowMs_() : SiteNowMs(); }

void FavoritesWatcher::CheckAll() {
    if (running_)
        return;
    Begin(favorites_.ListFavorites());
}

void FavoritesWatcher::OnStartUp() {
    // Any nonzero setting turns the check at start-up on.
    if (ReadIntSetting(Profile(), Setting::FavoritesCheckAtStart) != 0)
        CheckAll();
}

void FavoritesWatcher::CheckDue() {
    if (running_ || ReadIntSetting(Profile(), Setting::FavoritesPeriodicCheck) == 0)
        return;
    // The check decides which favourites are due from NowMs.
    const std::vector<std::string> due = check_.DueFavorites(NowMs());
    if (!due.empty())
        Begin(due);
}

void FavoritesWatcher::Begin(const std::vector<std::string>& names) {
    urls_.clear();
    check_.Begin(names);
    // A check with nothing to read ends here: running_ stays false and no filter is installed.
    if (check_.Total() == 0) {
        statusBar_.showMessage(QStringLiteral("調査するお気に入りがありません"));
        return;
    }
    running_ = true;
    stopped_ = false;
    // The filter is application-wide, so Esc reaches eventFilter whichever widget has the focus;
    // Finish removes it.
    QCoreApplication::instance()->installEventFilter(this);
    progress_->setRange(0, static_cast<int>(check_.Total()));
    ShowProgress();
    progress_->show();
    // A zero timer reads the first page once control is back in the event loop, not inside the
    // caller.
    QTimer::singleShot(0, this, &FavoritesWatcher::Step);
}

void FavoritesWatcher::ShowProgress() {
    progress_->setValue(static_cast<int>(check_.Position()));
    statusBar_.showMessage(QStringLiteral("お気に入りを調査中...  (Esc で中止)"));
}

void FavoritesWatcher::Step() {
    if (!running_)
        return;
    // An Esc caught by eventFilter takes effect here, before another page is read.
    if (stopped_) {
        check_.Stop();
        Finish();
        return;
    }
    const FavoriteStep step = check_.ReadNext();
    if (step == FavoriteStep::Busy) {
        // The same step is tried again after BUSY_RETRY_MS, 500 ms.
        QTimer::singleShot(BUSY_RETRY_MS, this, &FavoritesWatcher::Step);
        return;
    }
    if (step == FavoriteStep::Read) {
        values_.Put(check_.LastValues());
        emit favoriteChecked(check_.LastName());
    }
    // A check that stops running after any step also ends here, not only on Cancelled or Done.
    if (step == FavoriteStep::Cancelled || step == FavoriteStep::Done || !check_.Running()) {
        // Cancelled from the check is reported as stopped, the same as Esc.
        stopped_ = stopped_ || step == FavoriteStep::Cancelled;
        Finish();
        return;
    }
    ShowProgress();
    // One page a turn of the event loop: what the user does meanwhile comes first.
    QTimer::singleShot(0, this, &FavoritesWatcher::Step);
}

QString FavoritesWatcher::OutcomesText() const {
    QStringList parts;
    for (const FavoriteOutcome& outcome : check_.NewlyOver())
        parts << QStringLiteral("%1 (%2)").arg(FromSjis(outcome.name), StateWord(outcome.values.state));
    if (parts.isEmpty())
        return {};
    return QStringLiteral("終了したお気に入りがあります: ") + parts.join(QStringLiteral("、"));
}

void FavoritesWatcher::Finish() {
    // running_ is cleared before the signals below, so a handler can start a new check.
    running_ = false;
    QCoreApplication::instance()->removeEventFilter(this);
    progress_->hide();
    // For example, stopped after 3 of 10 gives "お気に入りの調査を中止しました: 3/10件".
    QString summary = QStringLiteral("お気に入りの調査%1: %2/%3件")
                          .arg(stopped_ ? QStringLiteral("を中止しました") : QStringLiteral("が終わりました"))
                          .arg(check_.Position())
                          .arg(check_.Total());
    if (check_.FailedCount() > 0)
        summary += QStringLiteral("、読めなかったもの %1件").arg(check_.FailedCount());
    if (!check_.Saved())
        summary += QStringLiteral("、値を保存できませんでした (%1)").arg(QString::fromStdString(FavoriteValuesStore::ValuesPath()));
    statusBar_.showMessage(summary);
    // Told first: a favourite is deleted only once the user has heard how it ended.
    const QString outcomes = OutcomesText();
    if (!outcomes.isEmpty())
        emit outcomesFound(outcomes);
    // Dropping the ended favourites changes the favourites themselves, so the URL cache and the
    // values are reloaded before favoritesChanged.
    if (ReadIntSetting(Profile(), Setting::FavoritesDropEnded) != 0 && !check_.DropEnded().empty()) {
        urls_.clear();
        values_.Load();
        emit favoritesChanged();
    }
    // valuesChanged always follows, then checkFinished, in that order.
    emit valuesChanged();
    emit checkFinished();
}

void FavoritesWatcher::Stop() {
    // Outside a check nothing is recorded, and Begin resets stopped_ in any case.
    if (running_)
        stopped_ = true;
}

bool FavoritesWatcher::eventFilter(QObject* watched, QEvent* event) {
    // This acts only while a check runs; other keys, and Esc in other windows, pass through.
    if (running_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == &mainWindow_) {
            Stop();
            // The key is consumed, so it does not also reach the widget.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

const std::string& FavoritesWatcher::UrlOf(const std::string& name) const {
    auto found = urls_.find(name);
    // A miss reads the favourite's shortcut once, and the entry stays until urls_ is cleared.
    if (found == urls_.end())
        found = urls_.emplace(name, favorites_.ReadFavoriteUrl(name)).first;
    // The reference stays valid until urls_ is cleared, because map nodes do not move when others
    // are inserted.
    return found->second;
}

NodeNote FavoritesWatcher::FavoriteNote(const std::string& name) const {
    const FavoriteValues* values = values_.Find(UrlOf(name));
    // A favourite with no values, or one never checked, gets an empty note.
    if (values == nullptr || values->state == FavoriteState::Unchecked)
        return {};
    NodeNote note;
    if (values->state == FavoriteState::Running) {
        // A running favourite shows the time left at NowMs, coloured as the lists colour it; any
        // other state shows its word, greyed.
        const std::string timeLeft = FavoriteTimeLeft(*values, NowMs());
        note.text = FromSjis(timeLeft);
        note.colour = TimeLeftQColor(RowColourForTimeLeft(timeLeft));
    } else {
        note.text = StateWord(values->state);
        note.greyed = true;
    }
    // The tooltip gives price, bids, end time, state and the time of the last check.
    note.toolTip = QStringLiteral("現在価格: %1円\n入札: %2\n終了: %3\n状態: %4\n調査: %5")
                       .arg(FromSjis(values->price), FromSjis(values->bids),
                            QString::fromStdString(FormatLocalTime(values->endMs)), StateWord(values->state),
                            QString::fromStdString(FormatLocalTime(values->checkedMs, true)));
    return note;
}

} // namespace kelo::desktop
