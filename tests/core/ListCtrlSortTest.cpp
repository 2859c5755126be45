/*
 * Tests result-list sorting. ListCtrlSort::OnColumnClick returns row indices in sorted order,
 * reversing the direction on each click of the same column and keeping every column's direction
 * apart. The free functions compare Shift_JIS text without case and choose a row colour from the
 * time left. Rows fills just the tested column, and Sorted maps the returned indices back to cell
 * text with ResultCellText.
 */
#include "listing/ListCtrlSort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelo {
namespace {

std::vector<ListingRow> Rows(int column, const std::vector<std::string>& cells) {
    std::vector<ListingRow> rows;
    for (const std::string& cell : cells) {
        ListingRow row;
        // Any column other than title, price or bids fills timeLeft.
        if (column == RESULT_COLUMN_TITLE)
            row.title = cell;
        else if (column == RESULT_COLUMN_PRICE)
            row.price = cell;
        else if (column == RESULT_COLUMN_BIDS)
            row.bids = cell;
        else
            row.timeLeft = cell;
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> Sorted(ListCtrlSort& sort, int column, const std::vector<std::string>& cells) {
    const std::vector<ListingRow> rows = Rows(column, cells);
    std::vector<std::string> out;
    // OnColumnClick returns indices into rows, so the same rows vector must be used to read the
    // cells back.
    for (std::size_t index : sort.OnColumnClick(column, rows))
        out.emplace_back(ResultCellText(rows[index], column));
    return out;
}

TEST(ListCtrlSort, ClicksSortByValueAndKeepEachColumnsOwnDirection) {
    ListCtrlSort sort;
    const std::vector<std::string> prices{"1,000", "12,000", "900"};
    // Prices compare as numbers with commas dropped, giving 900, 1,000, 12,000, whereas text order
    // would put 1,000 first.
    EXPECT_EQ(Sorted(sort, RESULT_COLUMN_PRICE, prices), (std::vector<std::string>{"900", "1,000", "12,000"}));
    // A second click on the same column reverses it to descending.
    EXPECT_EQ(Sorted(sort, RESULT_COLUMN_PRICE, prices), (std::vector<std::string>{"12,000", "1,000", "900"}));
    // Another column's click leaves the price column's state alone.
    EXPECT_EQ(Sorted(sort, RESULT_COLUMN_TITLE, {"b", "A", "c"}), (std::vector<std::string>{"A", "b", "c"}));
    // The title click in between left the price column's state alone, so this third price click is
    // ascending again.
    EXPECT_EQ(Sorted(sort, RESULT_COLUMN_PRICE, prices), (std::vector<std::string>{"900", "1,000", "12,000"}));
}

TEST(ListCtrlSort, TimeLeftSortsByMinutesWithNoValueLast) {
    ListCtrlSort sort;
    // Keys are in minutes: 12, then 5×60=300, then 3×1440=4320; "-" has no value and sorts after
    // all of them.
    EXPECT_EQ(Sorted(sort, RESULT_COLUMN_TIME_LEFT, {"-", "3日", "5時間", "12分"}),
              (std::vector<std::string>{"12分", "5時間", "3日", "-"}));
}

TEST(ListCtrlSort, HighestBidderNamesSortAsTextOnceColumnThreeHoldsThem) {
    ListCtrlSort sort;
    const std::vector<std::string> names{"zeta", "Alpha", "mike"};
    // As bid counts every name keys 0 and nothing moves.
    EXPECT_EQ(Sorted(sort, RESULT_COLUMN_BIDS, names), names);
    // The column's first click already happened above, so this text sort comes out descending.
    sort.SetNumeric(RESULT_COLUMN_BIDS, false);
    EXPECT_EQ(Sorted(sort, RESULT_COLUMN_BIDS, names), (std::vector<std::string>{"zeta", "mike", "Alpha"}))
        << "the second click on the column sorts descending";
    sort.SetNumeric(RESULT_COLUMN_BIDS, true);
    EXPECT_TRUE(sort.IsNumeric(RESULT_COLUMN_BIDS));
}

TEST(ListCtrlSort, TextOrderIsCaseInsensitiveAndTakesTwoByteCharactersWhole) {
    struct {
        std::string a, b;
        int sign;
    } cases[] = {
        {"abc", "ABC", 0},
        {"abc", "abd", -1},
        {"ab", "abc", -1},
        {"", "", 0},
        // "ソ" is 0x83 0x5C: its trail byte is no backslash and no letter.
        {"ソ", "\\", 1},
        {"Zソ", "zソ", 0},
        // Half-width katakana is one byte and orders before any two-byte character.
        {"ｱ", "ア", -1},
        // A two-byte character whose trail byte is an upper-case letter is not folded.
        {"\x83\x41", "\x83\x61", -1},
    };
    for (const auto& c : cases) {
        const int result = CompareSjisNoCase(c.a, c.b);
        // Reduces any result to -1, 0 or 1, so only the sign is compared.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " / " << c.b;
    }
}

TEST(ListCtrlSort, RowColourFollowsTimeLeft) {
    struct {
        const char* timeLeft;
        TimeLeftColour colour;
    } cases[] = {
        {"", TimeLeftColour::Cyan},     {"3日", TimeLeftColour::Black},    {"-", TimeLeftColour::Black},
        {"45分", TimeLeftColour::Red},  {"1時間", TimeLeftColour::Red},    {"2時間", TimeLeftColour::Blue},
        {"12時間", TimeLeftColour::Blue}, {"-30分", TimeLeftColour::Red},
    };
    // Per the cases: empty is cyan, days and "-" are black, one hour or less (negative included)
    // is red, and two to twelve hours is blue.
    for (const auto& c : cases)
        EXPECT_EQ(RowColourForTimeLeft(c.timeLeft), c.colour) << c.timeLeft;
}

} // namespace
} // namespace kelo
