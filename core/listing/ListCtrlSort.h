#pragma once
// How the result list sorts by a column heading and colours a row by its
// time left. Both depend on nothing but the cells' Shift_JIS texts, so a
// front end only applies the order and the colour it is given.

#include "listing/ListingRow.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace kelo {

inline constexpr int RESULT_COLUMN_COUNT = 11;
inline constexpr int RESULT_COLUMN_MAIN_ICON = 0;
inline constexpr int RESULT_COLUMN_TITLE = 1;
inline constexpr int RESULT_COLUMN_PRICE = 2;
inline constexpr int RESULT_COLUMN_BIDS = 3;
inline constexpr int RESULT_COLUMN_TIME_LEFT = 4;
inline constexpr int RESULT_COLUMN_URL = 5;

// The bits of a column's sort state.
inline constexpr unsigned char SORT_NUMERIC = 0x10;
inline constexpr unsigned char SORT_LAST_ASCENDING = 0x01;

// A cell's text as the list shows it: the five texts in their columns, a
// single space under the main icon, nothing under the mark columns.
std::string_view ResultCellText(const ListingRow& row, int column);

// Multibyte-aware, case-insensitive order of two Shift_JIS texts: a two-byte
// character compares as one unit by its code, ASCII letters without regard to
// case. Negative, zero or positive.
int CompareSjisNoCase(std::string_view a, std::string_view b);

class ListCtrlSort {
public:
    // Price, bid count and time left sort by number, the rest by text.
    ListCtrlSort();

    // Column 3 holds bid counts in listings and the highest bidder's name in
    // the member's lists; names must sort as text, not all as 0.
    void SetNumeric(int column, bool numeric);
    bool IsNumeric(int column) const;

    // A heading click: flips the column's direction (ascending first) and
    // returns the new order of the rows as indexes into rows. Keys are made
    // once per row before sorting; equal keys keep their order.
    std::vector<std::size_t> OnColumnClick(int column, const std::vector<ListingRow>& rows);

private:
    std::array<unsigned char, RESULT_COLUMN_COUNT> state_{};
};

// The text colour of a row, from its time-left cell: minutes or one hour
// left red, more hours blue, days black, no time at all cyan.
enum class TimeLeftColour { Cyan, Black, Red, Blue };
TimeLeftColour RowColourForTimeLeft(std::string_view timeLeft);

} // namespace kelo
