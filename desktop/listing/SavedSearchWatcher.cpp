/*
 * Keeps a queue of pending runs whose front is the one being read. A timer tick queues the due
 * searches, and ScheduleNextPage posts one ReadOnePage to the event loop. Each ReadOnePage reads a
 * single page, then either schedules the next or calls Finish, which takes the front off, records
 * the results and sets when the search may run by itself again. reading_ marks a read in progress,
 * pageScheduled_ keeps at most one read posted, and stopRequested_ carries a stop into the fetch's
 * interrupt check. Searches are looked up again by id at each step, since the store may be
 * reloaded between pages.
 */
#include "listing/SavedSearchWatcher.h"

#include "base/DesktopText.h"
#include "base/NetworkOperation.h"
#include "collections/Blacklist.h"
#include "net/FetchWait.h"
#include "net/SiteClock.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace kelo::desktop {
namespace {

// How often the clock is looked at: a run starts within this of its time.
constexpr int TICK_MS = 5000;
// A failed search is tried again this much later, not at every tick.
constexpr long long RETRY_AFTER_FAILURE_MS = 5 * 60 * 1000;
// A page the network was busy for is tried again this much later.
constexpr int BUSY_RETRY_MS = 500;
constexpr long long MINUTE_MS = 60'000;

QString Quoted(const QString& name) { return QStringLiteral("保存した検索「%1」").arg(name); }

} // namespace

// An empty nowMs falls back to SiteNowMs. The store is loaded and the new counts are read before
// any tick.
SavedSearchWatcher::SavedSearchWatcher(const Blacklist& blacklist, SavedSearches store,
                                       std::function<long long()> nowMs, QObject* parent)
    : QObject(parent), blacklist_(blacklist), store_(std::move(store)),
      nowMs_(nowMs ? std::move(nowMs) : std::function<long long()>(&SiteNowMs)), timer_(new QTimer(this)) {
    timer_->setInterval(TICK_MS);
    connect(timer_, &QTimer::timeout, this, &SavedSearchWatcher::Tick);
    Reload();
}

SavedSearchWatcher::~SavedSearchWatcher() = default;

void SavedSearchWatcher::Start() {
    timer_->start();
    // Searches overdue at start-up run once the window is up.
    QTimer::singleShot(0, this, &SavedSearchWatcher::Tick);
}

void SavedSearchWatcher::Reload() {
    store_.Load();
    QHash<int, int> counts;
    for (const SavedSearch& search : store_.Searches()) {
        SeenListings seen(store_.SeenPath(search.id));
        seen.Load();
        counts.insert(search.id, seen.NewCount());
    }
    // counts is built from nothing, so a removed search's count goes. The queue is left alone
    // while a page is read, because ReadOnePage holds a reference to its front entry until the
    // read returns.
    newCounts_ = counts;
    // A search removed meanwhile is not run.
    if (!queue_.empty() && !reading_)
        std::erase_if(queue_, [this](const Pending& queued) { return store_.Find(queued.id) == nullptr; });
    emit searchesChanged();
}

QString SavedSearchWatcher::NameOf(int id) const {
    const SavedSearch* search = store_.Find(id);
    return search ? FromSjis(search->name) : QString();
}

// A front entry whose run has not been made yet is only queued, so this gives 0 for it.
int SavedSearchWatcher::Running() const { return queue_.empty() || !queue_.front().run ? 0 : queue_.front().id; }

bool SavedSearchWatcher::Queued(int id) const {
    return std::any_of(queue_.begin(), queue_.end(), [id](const Pending& queued) { return queued.id == id; });
}

int SavedSearchWatcher::NewCount(int id) const { return newCounts_.value(id, 0); }

std::vector<SeenListing> SavedSearchWatcher::LastResults(int id) const {
    SeenListings seen(store_.SeenPath(id));
    seen.Load();
    return seen.LastResults();
}

void SavedSearchWatcher::MarkOpened(int id, const std::string& url) {
    SeenListings seen(store_.SeenPath(id));
    if (!seen.Load() || !seen.MarkOpened(url) || !seen.Save())
        return;
    newCounts_.insert(id, seen.NewCount());
    emit searchesChanged();
}

void SavedSearchWatcher::RunNow(int id) {
    if (!store_.Find(id) || Queued(id))
        return;
    // A hand run lifts any hold left by a failure or a stop. A search already queued or running is
    // not added twice.
    notBefore_.remove(id);
    queue_.push_back({id, nullptr});
    ScheduleNextPage();
}

void SavedSearchWatcher::Stop(int id) {
    if (Running() == id) {
        // During a read, the flag is seen by the fetch's interrupt check, and ReadOnePage deals
        // with the run when the read returns.
        stopRequested_ = true;
        // Between pages nothing is on its way: the run ends here.
        if (!reading_)
            Finish(false, QString());
        return;
    }
    std::erase_if(queue_, [id](const Pending& queued) { return queued.id == id; });
}

void SavedSearchWatcher::Tick() {
    QueueDue(nowMs_());
    ScheduleNextPage();
}

void SavedSearchWatcher::QueueDue(long long now) {
    // Another program (kelo-cli) may have run, added or removed searches.
    if (!reading_)
        store_.Load();
    // A search is queued when it is due, past any hold in notBefore_, and not already queued. A
    // search with no hold counts as held until 0.
    for (const SavedSearch& search : store_.Searches())
        if (search.DueAt(now) && now >= notBefore_.value(search.id, 0) && !Queued(search.id))
            queue_.push_back({search.id, nullptr});
}

void SavedSearchWatcher::ScheduleNextPage() {
    if (queue_.empty() || reading_ || pageScheduled_)
        return;
    // The flag is cleared inside the posted call, so calls made before it runs post nothing more.
    pageScheduled_ = true;
    // From the event loop, so that what waits there goes first.
    QTimer::singleShot(0, this, [this] {
        pageScheduled_ = false;
        ReadOnePage();
    });
}

void SavedSearchWatcher::ReadOnePage() {
    if (queue_.empty() || reading_)
        return;
    // Something else talks to the site (the user's listing, a bid, the
    // battle window): a little later.
    if (NetworkOperation::Busy()) {
        QTimer::singleShot(BUSY_RETRY_MS, this, &SavedSearchWatcher::ScheduleNextPage);
        return;
    }
    // The front is the current run. Its search is looked up by id for each page, and a search
    // removed since is dropped with no status.
    Pending& current = queue_.front();
    const SavedSearch* search = store_.Find(current.id);
    if (!search) {
        queue_.pop_front();
        ScheduleNextPage();
        return;
    }
    // The run object is made at the first page and kept on the queue entry, so later pages
    // continue it. A stop left over from an earlier run is cleared here.
    if (!current.run) {
        current.run = std::make_unique<SavedSearchRun>(*search, blacklist_);
        stopRequested_ = false;
        emit status(QStringLiteral("%1を実行中...").arg(Quoted(FromSjis(search->name))));
    }

    SavedSearchRun::Step step = SavedSearchRun::Step::Cancelled;
    bool interrupted = false;
    // The watcher may be destroyed while the page is read. alive then turns null, the interrupt
    // check asks to stop, and no member is touched after the read.
    QPointer<SavedSearchWatcher> alive(this);
    reading_ = true;
    {
        BackgroundOperation operation;
        if (!operation.Started()) {
            reading_ = false;
            QTimer::singleShot(BUSY_RETRY_MS, this, &SavedSearchWatcher::ScheduleNextPage);
            return;
        }
        const BackgroundFetchScope background([alive] { return !alive || alive->stopRequested_; });
        step = current.run->ReadNextPage();
        interrupted = background.Interrupted();
    }
    if (!alive)
        return;
    reading_ = false;

    switch (step) {
    case SavedSearchRun::Step::More:
        // A stop asked for during a page that read fine ends the run here. Finish records only
        // completed runs, so the pages read so far are not saved.
        if (stopRequested_)
            Finish(false, QString());
        ScheduleNextPage();
        return;
    case SavedSearchRun::Step::Done: Finish(true, QString()); break;
    case SavedSearchRun::Step::Failed: Finish(false, FromSjis(queue_.front().run->Failure())); break;
    // Cancelled with interrupted true and no stop leaves the entry and its run in place; any other
    // cancel counts as a stop.
    case SavedSearchRun::Step::Cancelled:
        // The user's own command came first: the same page, once it is done.
        if (!interrupted || stopRequested_)
            Finish(false, QString());
        break;
    }
    ScheduleNextPage();
}

void SavedSearchWatcher::Finish(bool completed, const QString& failure) {
    if (queue_.empty())
        return;
    // The entry is moved off first, so the queue no longer holds it whichever path returns below.
    const Pending current = std::move(queue_.front());
    queue_.pop_front();
    stopRequested_ = false;
    const SavedSearch* search = store_.Find(current.id);
    if (!search || !current.run)
        return;
    const QString name = FromSjis(search->name);
    const long long now = nowMs_();
    // A stop holds the search for one interval, at least a minute: an interval of 15 gives 900,000
    // ms, and 0 gives 60,000. A failure holds it for 300,000 ms.
    if (!completed) {
        if (failure.isEmpty()) {
            // Stopped by the user: not again by itself before its next turn.
            notBefore_.insert(current.id, now + std::max(1, search->intervalMinutes) * MINUTE_MS);
            emit status(QStringLiteral("%1を中止しました").arg(Quoted(name)));
        } else {
            notBefore_.insert(current.id, now + RETRY_AFTER_FAILURE_MS);
            emit status(QStringLiteral("%1: %2").arg(Quoted(name), failure));
        }
        return;
    }
    // Taken before the run is recorded into the store.
    const bool first = search->lastRunMs == 0;
    const RecordedRun recorded = RecordSavedSearchRun(store_, *current.run, now);
    // A result that could not be saved is held back as a failure is, so the search is tried again
    // five minutes later.
    if (!recorded.saved) {
        notBefore_.insert(current.id, now + RETRY_AFTER_FAILURE_MS);
        emit status(QStringLiteral("%1: 結果を保存できませんでした").arg(Quoted(name)));
        return;
    }
    // Success lifts any hold. The new count becomes the number of listings this run saw first.
    notBefore_.remove(current.id);
    newCounts_.insert(current.id, static_cast<int>(recorded.fresh.size()));
    QStringList fresh;
    for (const ListingRow& row : recorded.fresh)
        fresh.append(FromSjis(row.title));
    emit searchesChanged();
    emit status(fresh.isEmpty() ? QStringLiteral("%1: 新着はありません").arg(Quoted(name))
                                : QStringLiteral("%1: 新着%2件").arg(Quoted(name)).arg(fresh.size()));
    emit runFinished(current.id, name, fresh, first);
}

} // namespace kelo::desktop
