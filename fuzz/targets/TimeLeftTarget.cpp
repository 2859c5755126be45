// Time-left texts and what the result list reads from them: the
// secondary site's end dates, the sort keys of the number columns, the row
// colour and the multibyte text order. Each input line is one cell.

#include "FuzzEnvironment.h"
#include "FuzzTarget.h"
#include "listing/ListCtrlSort.h"
#include "net/TimeLeft.h"

#include <climits>
#include <cstring>

namespace kelo::fuzz {
namespace {

// Reads four bytes at the offset, zero-filled past the end, in the host's byte order; e.g. the
// input "ab" at offset 0 gives 'a', 'b', 0, 0. memcpy sidesteps alignment.
int IntAt(std::string_view input, std::size_t at) {
    unsigned char bytes[4] = {};
    for (std::size_t i = 0; i < 4 && at + i < input.size(); ++i)
        bytes[i] = static_cast<unsigned char>(input[at + i]);
    int value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

void Run(std::string_view input) {
    SetUpEnvironment();
    FormatTimeLeft(input);
    TimeLeftSortKey(input);
    RowColourForTimeLeft(input);
    EndTimeFromParts(IntAt(input, 0), IntAt(input, 4), IntAt(input, 8), IntAt(input, 12));
    // The remainders keep the sign of the raw value, so these parts range from -13 to 13, -32 to
    // 32 and so on, near the calendar's bounds.
    EndTimeFromParts(IntAt(input, 0) % 14, IntAt(input, 4) % 33, IntAt(input, 8) % 25, IntAt(input, 12) % 61);
    // Widened to time_t before the multiply, so the int itself never overflows.
    FormatSummaryTimeLeft(static_cast<std::time_t>(IntAt(input, 0)) * 1000);
    // Now is the environment's fixed clock, so the same input gives the same times on every run.
    FormatSummaryTimeLeft(Now() + IntAt(input, 4));

    std::vector<ListingRow> rows;
    // At most 200 rows; a trailing newline ends the loop instead of adding an empty cell, while an
    // empty line inside the input still becomes an empty cell.
    for (std::string_view rest = input; !rest.empty() && rows.size() < 200;) {
        const std::size_t lineEnd = rest.find('\n');
        const std::string_view cell = rest.substr(0, lineEnd);
        FormatTimeLeft(cell);
        TimeLeftSortKey(cell);
        RowColourForTimeLeft(cell);
        // Compares each cell with the title of the row before it, exercising the multibyte
        // case-blind order.
        if (!rows.empty())
            CompareSjisNoCase(cell, rows.back().title);
        // The cell fills all four text fields, so each column's sort reads the same hostile text.
        rows.push_back({0, std::string(cell), std::string(cell), std::string(cell), std::string(cell), ""});
        rest = lineEnd == std::string_view::npos ? std::string_view() : rest.substr(lineEnd + 1);
    }
    ListCtrlSort sort;
    // One click on each column sorts the rows by it.
    for (int column = 0; column < RESULT_COLUMN_COUNT; ++column)
        sort.OnColumnClick(column, rows);
    // With the numeric flag turned off, the bids column is sorted once more as text.
    sort.SetNumeric(RESULT_COLUMN_BIDS, false);
    sort.OnColumnClick(RESULT_COLUMN_BIDS, rows);
}

std::vector<std::string> Markers() {
    return {"/",  "  ", ":", "日", "時間", "分", "終了", ",", "-", "-2147483648", "2147483647", "4294967296",
            "99999999999999999999", "0", "12", "31", "23", "59", "\n", "非公開"};
}

} // namespace

KELO_FUZZ_TARGET({"time_left", false, Markers, Run});

} // namespace kelo::fuzz
