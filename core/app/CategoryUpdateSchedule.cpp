/*
 * Decides whether a scheduled category update is due by comparing the last update with the start
 * of the current period in local time. The settings wrappers read the choice, read the last time
 * kept as a decimal string, and record a new one.
 */
#include "app/CategoryUpdateSchedule.h"

#include "base/SettingsTable.h"

#include <cstdlib>
#include <string>

namespace kelo {
namespace {

constexpr std::time_t SECONDS_PER_DAY = 24 * 60 * 60;

// The local midnight that starts the day of when, moved back by days.
std::time_t DayStart(std::time_t when, int daysBack) {
    std::tm day{};
    localtime_r(&when, &day);
    day.tm_hour = 0;
    day.tm_min = 0;
    day.tm_sec = 0;
    // mktime normalises a day of 0 or less into the previous month, and tm_isdst -1 lets it pick
    // daylight saving for that midnight. Example: the 3rd with daysBack 2 gives the 1st at 00:00.
    day.tm_mday -= daysBack;
    day.tm_isdst = -1;
    return std::mktime(&day);
}

// Monthly goes back tm_mday-1 days to the 1st, weekly goes back tm_wday days to Sunday, and daily
// gives today's midnight.
std::time_t PeriodStart(int choice, std::time_t now) {
    std::tm today{};
    localtime_r(&now, &today);
    switch (choice) {
    case LIST_UPDATE_MONTHLY: return DayStart(now, today.tm_mday - 1);
    case LIST_UPDATE_WEEKLY: return DayStart(now, today.tm_wday);
    case LIST_UPDATE_DAILY: return DayStart(now, 0);
    default: return now;
    }
}

} // namespace

// The three-day choice counts elapsed seconds, not calendar days. Example: weekly, last update
// Saturday 23:00, now Sunday 01:00: the period starts Sunday 00:00, so the update is due.
bool CategoryUpdateDue(int choice, std::time_t lastUpdate, std::time_t now) {
    if (choice <= LIST_UPDATE_MANUAL || choice > LIST_UPDATE_DAILY)
        return false;
    if (lastUpdate <= 0)
        return true;
    // A clock set back past the last update counts as a new period.
    if (lastUpdate > now)
        return true;
    if (choice == LIST_UPDATE_3_DAYS)
        return now - lastUpdate >= 3 * SECONDS_PER_DAY;
    return lastUpdate < PeriodStart(choice, now);
}

bool CategoryUpdateDue(SettingsStore& store, std::time_t now) {
    // An empty or non-numeric stored time parses as 0, which counts as never updated.
    const std::string last = ReadStringSetting(store, Setting::ListUpdateTime);
    return CategoryUpdateDue(ReadIntSetting(store, Setting::ListUpdate),
                             static_cast<std::time_t>(std::strtoll(last.c_str(), nullptr, 10)), now);
}

void RecordCategoryUpdate(SettingsStore& store, std::time_t when) {
    WriteStringSetting(store, Setting::ListUpdateTime, std::to_string(static_cast<long long>(when)));
}

} // namespace kelo
