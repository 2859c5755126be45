/*
 * Ctrl+C handling for the terminal, kept in two flags the handler sets together: one that
 * ClearInterrupt resets between pieces of work, and one that stays set for the rest of the run.
 * InterruptCatch installs the handler with SA_RESETHAND, so only the first Ctrl+C is caught; a
 * second one meets the default action and ends the program.
 */
#include "TerminalInterrupt.h"

namespace kelo::cli {
namespace {

volatile std::sig_atomic_t gRequested = 0;
volatile std::sig_atomic_t gEver = 0;

void OnInterrupt(int) {
    gRequested = 1;
    gEver = 1;
}

} // namespace

InterruptCatch::InterruptCatch() {
    struct sigaction caught {};
    caught.sa_handler = OnInterrupt;
    // SA_RESETHAND puts the default action back as the handler runs, which is what lets a second
    // Ctrl+C kill the program.
    caught.sa_flags = SA_RESETHAND;
    sigemptyset(&caught.sa_mask);
    // The handling in place before is saved here so the destructor can restore it, which also
    // allows catches to nest.
    sigaction(SIGINT, &caught, &previous_);
}

InterruptCatch::~InterruptCatch() { sigaction(SIGINT, &previous_, nullptr); }

bool InterruptRequested() { return gRequested != 0; }
void ClearInterrupt() { gRequested = 0; }
bool WasInterrupted() { return gEver != 0; }

} // namespace kelo::cli
