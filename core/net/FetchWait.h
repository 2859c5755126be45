#pragma once
// What the program does while a page is on its way. A fetch runs on the
// calling thread, but it waits on the network in short slices and hands
// control to the front end's waiter between them, so the windows keep
// painting and the user can call the transfer off instead of watching a
// frozen window until a stalled site times out.
//
// A front end installs one waiter for the whole run:
//   - WhileFetching pumps its pending events (the desktop: processEvents).
//     Whatever the pump dispatches runs in the middle of a network
//     operation; a command that would talk to the site is refused by
//     NetworkOperation with the busy message, as during a listing.
//   - CancelRequested is the user's stop: the desktop may read its progress
//     dialog's Cancel (or a stop button, Esc) there, the terminal its Ctrl+C.
// A listing also ties its own progress dialog's Cancel to the fetch through
// FetchCancelScope, so that a front end need not read the dialog itself.
//
// A cancelled fetch fails with an empty page and FetchWasCancelled() true;
// the callers then show no failure message and write no dump.

#include <functional>

namespace kelo {

class FetchWait {
public:
    virtual ~FetchWait() = default;
    // Around each fetch, cancelled or not: the terminal catches Ctrl+C only
    // while a transfer runs.
    virtual void FetchStarting() {}
    virtual void FetchFinished() {}
    // Called at least every 50 ms while the fetch waits for the network.
    virtual void WhileFetching() = 0;
    // Read before the transfer starts and after every wait: true aborts the
    // fetch in progress.
    virtual bool CancelRequested() const = 0;
};

// The process-wide waiter; nullptr (the start) waits without calling out.
// The waiter must outlive its installation.
void SetFetchWait(FetchWait* wait);
FetchWait* CurrentFetchWait();

// True when the latest FetchPage call failed because it was cancelled. Only
// meaningful right after a FetchPage that returned false.
bool FetchWasCancelled();

// While the scope lives, cancel() returning true aborts the fetch in
// progress as the waiter's CancelRequested does. Scopes nest.
class FetchCancelScope {
public:
    explicit FetchCancelScope(std::function<bool()> cancel);
    ~FetchCancelScope();
    FetchCancelScope(const FetchCancelScope&) = delete;
    FetchCancelScope& operator=(const FetchCancelScope&) = delete;

    // Any live scope asks for the cancel.
    static bool AnyRequested();

private:
    std::function<bool()> cancel_;
    FetchCancelScope* outer_;
};

// While it lives, a fetch may run inside a fetch in progress: a scheduled bid
// that the waiter's pump fires while a listing waits for its page. The inner
// fetches see neither the outer cancel scopes nor the waiter's cancel (the
// user stopping the listing does not stop the bid), and the waiter hears of
// no start or end (the outer fetch still runs); they still pump between their
// slices, so a command the user gives meanwhile is refused as busy. The outer
// transfer is not read while the inner runs and resumes after. With no fetch
// in progress the scope changes nothing.
class NestedFetchScope {
public:
    NestedFetchScope();
    ~NestedFetchScope();
    NestedFetchScope(const NestedFetchScope&) = delete;
    NestedFetchScope& operator=(const NestedFetchScope&) = delete;

private:
    FetchCancelScope* outerScopes_;
    bool outerFetching_;
    bool outerBackground_;
};

// While it lives, the next fetch is a background one (a saved search's page,
// read while nobody waits for it): the waiter hears of no start or end and
// its cancel (Esc) does not apply, but it still pumps between the slices, so
// the windows keep running. A fetch of the user that the pump starts
// meanwhile goes ahead at once, as the waiter's own; the background fetch it
// interrupted then ends cancelled, as does one whose cancel() returns true.
class BackgroundFetchScope {
public:
    explicit BackgroundFetchScope(std::function<bool()> cancel);
    ~BackgroundFetchScope();
    BackgroundFetchScope(const BackgroundFetchScope&) = delete;
    BackgroundFetchScope& operator=(const BackgroundFetchScope&) = delete;

    // True once a fetch of the user interrupted this scope's fetch.
    bool Interrupted() const { return interrupted_; }

private:
    friend class BackgroundFetchAccess;
    std::function<bool()> cancel_;
    BackgroundFetchScope* outer_;
    bool fetching_ = false;
    bool interrupted_ = false;
};

} // namespace kelo
