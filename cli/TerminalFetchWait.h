#pragma once
// A terminal has nothing to pump while a page is on its way; Ctrl+C during
// the transfer stops it at once.

#include "TerminalInterrupt.h"

#include "net/FetchWait.h"

#include <optional>

namespace kelo::cli {

class TerminalFetchWait : public FetchWait {
public:
    TerminalFetchWait() { SetFetchWait(this); }
    ~TerminalFetchWait() override { SetFetchWait(nullptr); }
    TerminalFetchWait(const TerminalFetchWait&) = delete;
    TerminalFetchWait& operator=(const TerminalFetchWait&) = delete;

    void FetchStarting() override { catch_.emplace(); }
    void FetchFinished() override { catch_.reset(); }
    void WhileFetching() override {}
    bool CancelRequested() const override { return InterruptRequested(); }

private:
    std::optional<InterruptCatch> catch_;
};

} // namespace kelo::cli
