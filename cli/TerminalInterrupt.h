#pragma once
// Ctrl+C as the terminal's Cancel: while a listing's progress line is up or
// a page is on its way, the first Ctrl+C asks the running work to stop
// instead of killing the program; a second one ends it as usual.

#include <csignal>

namespace kelo::cli {

// Catches Ctrl+C for its lifetime; the earlier handling comes back after.
class InterruptCatch {
public:
    InterruptCatch();
    ~InterruptCatch();
    InterruptCatch(const InterruptCatch&) = delete;
    InterruptCatch& operator=(const InterruptCatch&) = delete;

private:
    struct sigaction previous_ {};
};

// A Ctrl+C caught since the last ClearInterrupt.
bool InterruptRequested();
void ClearInterrupt();
// A Ctrl+C caught at any time of this run: the command then did not finish.
bool WasInterrupted();

} // namespace kelo::cli
