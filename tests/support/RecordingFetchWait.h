#pragma once
// A front end's fetch waiter for tests: it records when it was called, runs
// what the test gives it as the user's doing, and cancels on request. It is
// installed for its lifetime.

#include "net/FetchWait.h"

#include <thread> // the clocks: <chrono> itself cannot be compiled to Shift_JIS
#include <functional>
#include <vector>

namespace kelo::test {

class RecordingFetchWait : public FetchWait {
public:
    using Clock = std::chrono::steady_clock;

    RecordingFetchWait() { SetFetchWait(this); }
    ~RecordingFetchWait() override { SetFetchWait(nullptr); }
    RecordingFetchWait(const RecordingFetchWait&) = delete;
    RecordingFetchWait& operator=(const RecordingFetchWait&) = delete;

    void FetchStarting() override { ++started; }
    void FetchFinished() override { ++finished; }
    void WhileFetching() override {
        calls.push_back(Clock::now());
        if (onCall)
            onCall(static_cast<int>(calls.size()));
    }
    bool CancelRequested() const override { return cancel; }

    // The first cancel's time, for how long the fetch took to give up.
    void Cancel() {
        if (!cancel)
            cancelledAt = Clock::now();
        cancel = true;
    }

    int started = 0;
    int finished = 0;
    bool cancel = false;
    Clock::time_point cancelledAt;
    std::vector<Clock::time_point> calls;
    std::function<void(int)> onCall; // the call's number, from 1
};

} // namespace kelo::test
