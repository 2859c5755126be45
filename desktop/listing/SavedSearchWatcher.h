#pragma once
// Runs the saved searches by themselves: each one whose interval has passed
// on the site's clock (at start-up too, when it is overdue) and each one the
// user runs by hand, one after another, a page at a time in the background.
// A page is read only while nothing else talks to the site, and gives way at
// once to a command of the user (the page is read again afterwards), so the
// user is never kept waiting and the window keeps running. A run the user
// stops or that fails keeps what the search had; a failure is told in the
// status bar, and the search is tried again a few minutes later.

#include "listing/SavedSearchRun.h"
#include "listing/SavedSearches.h"
#include "listing/SeenListings.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <list>
#include <functional>
#include <memory>

class QTimer;

namespace kelo {
class Blacklist;
}

namespace kelo::desktop {

class SavedSearchWatcher : public QObject {
    Q_OBJECT
public:
    // The site's clock by default; tests fix it.
    explicit SavedSearchWatcher(const Blacklist& blacklist, SavedSearches store = SavedSearches(),
                                std::function<long long()> nowMs = {}, QObject* parent = nullptr);
    ~SavedSearchWatcher() override;

    // Looks for due searches now and then every few seconds.
    void Start();
    SavedSearches& Store() { return store_; }
    // The store read again and the tree told (after a change made elsewhere).
    void Reload();

    // Queues the search to run as soon as the network is free.
    void RunNow(int id);
    // Stops the running search (or takes it from the queue); it keeps what it had.
    void Stop(int id);
    // The id of the search whose pages are being read, 0 when none.
    int Running() const;
    bool Queued(int id) const;

    int NewCount(int id) const;
    // The latest run's results, the new ones first.
    std::vector<SeenListing> LastResults(int id) const;
    // The user opened a listing of the search: new no more.
    void MarkOpened(int id, const std::string& url);

    // One look at the clock: the due searches queued, and the next page read
    // when nothing else talks to the site.
    void Tick();

signals:
    // The searches, their names or their new counts changed.
    void searchesChanged();
    // A run read its last page. fresh: the titles of the listings no
    // earlier run saw, in the site's order; first: the search's first run.
    void runFinished(int id, const QString& name, const QStringList& fresh, bool first);
    // Something for the status bar.
    void status(const QString& text);

private:
    struct Pending {
        int id;
        std::unique_ptr<SavedSearchRun> run;
    };
    void QueueDue(long long now);
    void ReadOnePage();
    void Finish(bool completed, const QString& failure);
    void ScheduleNextPage();
    QString NameOf(int id) const;

    const Blacklist& blacklist_;
    SavedSearches store_;
    std::function<long long()> nowMs_;
    QTimer* timer_;
    std::list<Pending> queue_;
    bool reading_ = false;     // a page is on its way
    bool stopRequested_ = false;
    bool pageScheduled_ = false;
    // The site's time before which a search is not run by itself again:
    // after a failure, or after the user stopped it.
    QHash<int, long long> notBefore_;
    QHash<int, int> newCounts_;
};

} // namespace kelo::desktop
