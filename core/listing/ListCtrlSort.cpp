/*
 * Works out the result list's sort orders and row colours from cell texts alone. OnColumnClick
 * reads each row's key once through ResultCellText. Numeric columns sort by TimeLeftSortKey and
 * the others by CompareSjisNoCase, and the result is a permutation of row indexes. Each column's
 * byte in state_ holds a numeric bit and a last-direction bit, and each click flips the direction
 * bit. RowColourForTimeLeft chooses a colour from where the hour and minute markers fall in the
 * time-left text.
 */
#include "listing/ListCtrlSort.h"

#include "base/SettingsTable.h"
#include "net/JString.h"
#include "net/TimeLeft.h"

#include <algorithm>
#include <numeric>

namespace kelo {

std::string_view ResultCellText(const ListingRow& row, int column) {
    switch (column) {
    case RESULT_COLUMN_MAIN_ICON: return " ";
    case RESULT_COLUMN_TITLE: return row.title;
    case RESULT_COLUMN_PRICE: return row.price;
    case RESULT_COLUMN_BIDS: return row.bids;
    case RESULT_COLUMN_TIME_LEFT: return row.timeLeft;
    case RESULT_COLUMN_URL: return row.url;
    default: return {};
    }
}

namespace {

// The next character's code: a lead byte with its trail byte as one unit,
// an ASCII letter folded to lower case.
unsigned NextCharacter(std::string_view text, std::size_t& at) {
    // The callers only call this while at < text.size(). A lead byte that is the text's last byte
    // comes back on its own.
    const auto byte = static_cast<unsigned char>(text[at++]);
    if (IsSjisLeadByte(byte) && at < text.size())
        return (byte << 8) | static_cast<unsigned char>(text[at++]);
    return byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte;
}

} // namespace

int CompareSjisNoCase(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const unsigned ca = NextCharacter(a, i);
        const unsigned cb = NextCharacter(b, j);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // When one text runs out first, the text that is a prefix of the other sorts first: "ab"
    // against "abc" gives -1.
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

ListCtrlSort::ListCtrlSort() {
    for (int column : {RESULT_COLUMN_PRICE, RESULT_COLUMN_BIDS, RESULT_COLUMN_TIME_LEFT})
        state_[column] = SORT_NUMERIC;
}

void ListCtrlSort::SetNumeric(int column, bool numeric) {
    if (column < 0 || column >= RESULT_COLUMN_COUNT)
        return;
    // Keeps the direction bit and replaces only the numeric bit.
    state_[column] = static_cast<unsigned char>((state_[column] & SORT_LAST_ASCENDING) | (numeric ? SORT_NUMERIC : 0));
}

bool ListCtrlSort::IsNumeric(int column) const {
    return column >= 0 && column < RESULT_COLUMN_COUNT && (state_[column] & 0xF0) != 0;
}

std::vector<std::size_t> ListCtrlSort::OnColumnClick(int column, const std::vector<ListingRow>& rows) {
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // An out-of-range column returns the rows in their current order and leaves every state
    // unchanged.
    if (column < 0 || column >= RESULT_COLUMN_COUNT)
        return order;
    const unsigned char state = state_[column];
    // A clear bit means this click sorts ascending and then sets the bit, so the first click is
    // ascending and the second descending.
    state_[column] = static_cast<unsigned char>(state ^ SORT_LAST_ASCENDING);
    const bool ascending = (state & SORT_LAST_ASCENDING) == 0;

    if (IsNumeric(column)) {
        std::vector<int> keys(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            keys[i] = TimeLeftSortKey(ResultCellText(rows[i], column));
        std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
            // Descending swaps the operands rather than negating the test. The comparison stays
            // strict, so rows with equal keys keep their order.
            return ascending ? keys[x] < keys[y] : keys[y] < keys[x];
        });
    } else {
        std::vector<std::string_view> texts(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            texts[i] = ResultCellText(rows[i], column);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
            return ascending ? CompareSjisNoCase(texts[x], texts[y]) < 0 : CompareSjisNoCase(texts[y], texts[x]) < 0;
        });
    }
    return order;
}

TimeLeftColour RowColourForTimeLeft(std::string_view timeLeft) {
    if (timeLeft.empty())
        return TimeLeftColour::Cyan;
    const long hours = FindMarker(timeLeft, "時間", 0);
    const long minutes = FindMarker(timeLeft, "分", 0);
    if (hours < 0 && minutes < 0)
        return TimeLeftColour::Black;
    // A minutes marker anywhere past the first byte means red. One at offset 0 falls through to
    // the hours check.
    if (minutes > 0)
        return TimeLeftColour::Red;
    const std::string_view before = hours < 0 ? std::string_view{} : timeLeft.substr(0, static_cast<std::size_t>(hours));
    std::size_t digits = 0;
    while (digits < before.size() && before[digits] >= '0' && before[digits] <= '9')
        ++digits;
    // Only the digits before the hours marker count. "1時間" gives 1 and red, while "5時間" gives 5
    // and blue.
    return LeadingNumber(before.substr(0, digits)) == 1 ? TimeLeftColour::Red : TimeLeftColour::Blue;
}

} // namespace kelo
