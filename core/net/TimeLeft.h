#pragma once
// Time-left texts: "%d日", "%d時間", "%d分" in the list, "残%03dH" / "残%03dM"
// on the button bar, and the numeric key the list sorts by.

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelo {

// The clock the time-left texts read: the site's (net/SiteClock.h); tests fix it.
using Clock = std::function<std::time_t()>;
void SetClock(Clock clock);
std::time_t Now();

// What EndTimeFromParts gives for a date that cannot be (mktime's failure value).
inline constexpr std::time_t INVALID_END_TIME = static_cast<std::time_t>(-1);

// Whether the parts are a month 1-12, a day 1-31, an hour 0-23 and a minute 0-59.
bool EndPartsInRange(int month, int day, int hour, int minute);

// The local time of an end given without its year: this year, or the next
// when the month has already passed (an auction ending in January, seen in
// December). INVALID_END_TIME when a part is out of range (any int may come
// from a page) or the calendar cannot place the date.
std::time_t EndTimeFromParts(int month, int day, int hour, int minute);

struct EndParts {
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
};
// The parts of an end as an item page writes it, "M月D日 h時m" (the final
// "分" may be cut off); nullopt when a part is missing or out of range.
std::optional<EndParts> ReadPageEndParts(std::string_view text);

// An end written "month/day  hour:minute" as the list form; an empty text
// when the parts make no date (out of range), as for a row without an end.
std::string FormatTimeLeft(std::string_view endText);
// The summary label for an end time: "残%03dH", or "残%03dM" under an hour.
std::string FormatSummaryTimeLeft(std::time_t end);
// Sort key of a price, bid-count or time-left cell.
int TimeLeftSortKey(std::string_view cell);

} // namespace kelo
