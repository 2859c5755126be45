#pragma once
// One network operation at a time. A command that the message pump lets run
// in the middle of a listing or a bid must not start a second exchange with
// the site: it is refused with a message and the running one goes on.
//
// Readings the program makes by itself (a saved search's pages) are
// background operations: they take the slot only when it is free, and give
// way to the user: a user's operation started while one runs goes ahead,
// nested inside the background fetch's wait (which then ends cancelled,
// net/FetchWait.h).

namespace kelo {

class NetworkOperation {
public:
    // Takes the slot, or shows the busy message when an operation of the
    // user runs. Over a background operation it goes ahead.
    NetworkOperation();
    ~NetworkOperation();
    NetworkOperation(const NetworkOperation&) = delete;
    NetworkOperation& operator=(const NetworkOperation&) = delete;

    bool Started() const { return started_; }
    // True while any exchange runs, a background one included: what runs by
    // itself waits for a later turn.
    static bool Busy();
    // True while an exchange of the user runs, which a new command of the
    // user would be refused for.
    static bool UserBusy();

private:
    bool started_;
    bool overBackground_ = false;
};

class BackgroundOperation {
public:
    // Takes the slot when nothing runs; never says anything.
    BackgroundOperation();
    ~BackgroundOperation();
    BackgroundOperation(const BackgroundOperation&) = delete;
    BackgroundOperation& operator=(const BackgroundOperation&) = delete;

    bool Started() const { return started_; }

private:
    bool started_;
};

} // namespace kelo
