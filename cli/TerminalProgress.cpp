/*
 * Draws a listing's progress as one line on standard error, only when standard error is a
 * terminal. Open clears any earlier Ctrl+C, resets the counters and catches Ctrl+C until Close.
 * Close releases the catch and erases the line. Each setter redraws the line in full.
 */
#include "TerminalProgress.h"

#include "TerminalOutput.h"

#include "net/Unicode.h"

namespace kelo::cli {

TerminalProgress::TerminalProgress() : shown_(TerminalOutput::ErrorIsTerminal()) {}

TerminalProgress::~TerminalProgress() {
    if (open_)
        Close();
}

void TerminalProgress::Open() {
    if (open_)
        return;
    open_ = true;
    // An interrupt left over from earlier work would otherwise cancel this listing the moment it
    // starts.
    ClearInterrupt();
    rows_ = totalItems_ = page_ = totalPages_ = 0;
    catch_.emplace();
    Draw();
}

void TerminalProgress::SetStatus(std::string_view text) {
    status_ = SjisToUtf8(text);
    Draw();
}

void TerminalProgress::SetTotalItems(int items) {
    totalItems_ = items;
    rows_ = 0;
    Draw();
}

void TerminalProgress::SetTotalPages(int pages) {
    totalPages_ = pages;
    // Page counting starts at 1 here, and StepPage moves on from it.
    page_ = 1;
    Draw();
}

void TerminalProgress::StepItem() {
    ++rows_;
    Draw();
}

void TerminalProgress::StepPage() {
    ++page_;
    Draw();
}

void TerminalProgress::Close() {
    if (!open_)
        return;
    open_ = false;
    catch_.reset();
    if (shown_)
        TerminalOutput::Error("\r\x1b[K");
}

// A Ctrl+C only counts as Cancel while this progress owns the catch.
bool TerminalProgress::CancelRequested() const { return open_ && InterruptRequested(); }

void TerminalProgress::Draw() {
    if (!shown_ || !open_)
        return;
    // A carriage return and an erase-line sequence overwrite the previous drawing in place; for
    // example, status "Loading", 3 of 50 rows and page 2 of 4 draw as "Loading 3/50 rows, page
    // 2/4".
    std::string line = "\r\x1b[K" + status_;
    line += " " + std::to_string(rows_) + "/" + std::to_string(totalItems_) + " rows";
    if (totalPages_ > 0)
        line += ", page " + std::to_string(page_) + "/" + std::to_string(totalPages_);
    TerminalOutput::Error(line);
}

} // namespace kelo::cli
