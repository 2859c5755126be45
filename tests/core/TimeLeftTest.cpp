/*
 * Tests how end cells written as month/day hour:minute, with no year, become time-left labels, end
 * times, summary labels and sort keys. Each fixture test freezes the clock through SetClock and
 * runs in UTC.
 */
#include "net/TimeLeft.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace kelo {
namespace {

using test::LocalTime;

class TimeLeftTest : public ::testing::Test {
protected:
    void SetUp() override {
        // UTC keeps LocalTime and the code under test in agreement whatever zone the host uses.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    // Passing nullptr ends the frozen clock so that later tests are not affected by it.
    void TearDown() override { SetClock(nullptr); }
    void SeenAt(std::time_t now) {
        SetClock([now] { return now; });
    }
};

TEST_F(TimeLeftTest, ListFormsFromSecondarySiteEndTimes) {
    SeenAt(LocalTime(2026, 5, 20, 12, 0));
    struct {
        const char* end;
        const char* expected;
    } cases[] = {
        {"5/21  12:00", "1日"},    // exactly a day
        {"5/21  11:59", "23時間"}, // a minute short of a day
        {"5/20  13:00", "1時間"},
        {"5/20  12:59", "59分"},
        {"5/20  11:30", "-30分"},   // ended half an hour ago
        {"5/19  12:00", "-1440分"}, // ended a day ago: still minutes
        {"6/1  0:05", "11日"},
    };
    // Whole units are kept and the rest dropped. From 5/20 12:00, an end of 5/21 11:59 is 23h59m
    // away and shows 23時間, and 6/1 0:05 is 11 days 12h05m away and shows 11日. Past ends stay in
    // minutes even a day back, giving -1440分.
    for (const auto& c : cases)
        EXPECT_EQ(FormatTimeLeft(c.end), c.expected) << c.end;
}

TEST_F(TimeLeftTest, JanuaryEndSeenInDecemberIsNextYear) {
    SeenAt(LocalTime(2026, 12, 15, 0, 0));
    // Seen on 12/15, a January date is taken as next year: 1/1 0:00 lies 17 days ahead.
    EXPECT_EQ(FormatTimeLeft("1/1  0:00"), "17日");
    EXPECT_EQ(EndTimeFromParts(1, 5, 0, 0), LocalTime(2027, 1, 5, 0, 0));
    // December dates stay in the current year.
    EXPECT_EQ(EndTimeFromParts(12, 31, 0, 0), LocalTime(2026, 12, 31, 0, 0));
}

// Issue 7, fault 1: a Sorel end cell starting with a number at or below the
// 32-bit minimum reached the month arithmetic (month - 1 overflowed); day,
// hour and minute reached mktime unchecked. Now they give no time left.
TEST_F(TimeLeftTest, OutOfRangeDatePartsGiveNoTimeLeft) {
    SeenAt(LocalTime(2026, 5, 20, 12, 0));
    const char* ends[] = {
        "-2147483648/23  22:33", "-2147483649/23  22:33", "2147483647/23  22:33", "99999999999/1  0:00",
        "0/23  22:33",           "13/1  0:00",            "5/0  12:00",           "5/32  12:00",
        "5/21  24:00",           "5/21  -1:00",           "5/21  12:60",          "5/21  12:-2147483648",
        "5/-2147483648  12:00",  "5/21  2147483647:00",
    };
    for (const char* end : ends)
        EXPECT_EQ(FormatTimeLeft(end), "") << end;

    // Each part out of range on its own, month, day, hour or minute, gives INVALID_END_TIME rather
    // than a date.
    EXPECT_EQ(EndTimeFromParts(INT_MIN, 23, 22, 33), INVALID_END_TIME);
    EXPECT_EQ(EndTimeFromParts(INT_MAX, 1, 0, 0), INVALID_END_TIME);
    EXPECT_EQ(EndTimeFromParts(5, INT_MIN, 0, 0), INVALID_END_TIME);
    EXPECT_EQ(EndTimeFromParts(5, 21, INT_MAX, 0), INVALID_END_TIME);
    EXPECT_EQ(EndTimeFromParts(5, 21, 0, INT_MIN), INVALID_END_TIME);
    // The edges of the ranges still make dates.
    EXPECT_EQ(EndTimeFromParts(12, 31, 23, 59), LocalTime(2026, 12, 31, 23, 59));
    // Midnight of the next day is 12 hours after 5/20 12:00.
    EXPECT_EQ(FormatTimeLeft("5/21  0:00"), "12時間");
}

TEST_F(TimeLeftTest, SummaryLabelUsesHoursUntilUnderAnHour) {
    const std::time_t now = LocalTime(2026, 5, 20, 12, 0);
    SeenAt(now);
    struct {
        long seconds;
        const char* expected;
    } cases[] = {
        {45 * 60, "残045M"},
        {3 * 3600 + 59 * 60, "残003H"},
        {-90 * 60, "残-01H"},
        {-30 * 60, "残-30M"},
        {0, "残000M"},
    };
    // Under an hour, the label shows minutes padded to three places, as in 45 min giving 残045M.
    // Otherwise it shows whole hours, so 3h59m gives 残003H and -90 min gives 残-01H.
    for (const auto& c : cases)
        EXPECT_EQ(FormatSummaryTimeLeft(now + c.seconds), c.expected) << c.seconds;
}

TEST(TimeLeftSortKeyTest, KeysOfPricesBidsAndTimesLeft) {
    struct {
        const char* cell;
        int key;
    } cases[] = {
        {"3日", 4320},     {"5時間", 300},       {"12分", 12},          {"-", 999999999},
        {"12,000", 12000}, {"1,234,567", 1234567}, {"100日", 144000},  {"240時間", 14400},
        {"", 0},           {"taro", 0},          {"7seas", 7},          {"42", 42},
        {"日", 0},         {",5", 0},            {"-5分", -5},
    };
    // Keys are in minutes: days times 1440 and hours times 60, so 3日 gives 4320. "-" gives
    // 999999999, commas in prices are dropped, text without a leading number gives 0, and "7seas"
    // gives 7.
    for (const auto& c : cases)
        EXPECT_EQ(TimeLeftSortKey(c.cell), c.key) << c.cell;
}

} // namespace
} // namespace kelo
