#pragma once
// When the category lists are read from the sites again by themselves: the
// list options' schedule (LST_UPDATE) against the time of the last update.

#include "base/SettingsStore.h"

#include <ctime>

namespace kelo {

// The schedule's choices, in the order of the options' drop-down list.
enum ListUpdateChoice {
    LIST_UPDATE_MANUAL = 0,   // "手動"
    LIST_UPDATE_MONTHLY = 1,  // "月の初め": once in each calendar month
    LIST_UPDATE_WEEKLY = 2,   // "週の初め": once in each week, weeks starting on Sunday
    LIST_UPDATE_3_DAYS = 3,   // "3日毎": three days after the last one
    LIST_UPDATE_DAILY = 4,    // "毎日": once on each calendar day
};

// True when an update is due at now (local calendar) after the last one at
// lastUpdate; a list never updated (0) is due under every choice but manual.
bool CategoryUpdateDue(int choice, std::time_t lastUpdate, std::time_t now);

// The schedule and the last update as the settings keep them.
bool CategoryUpdateDue(SettingsStore& store, std::time_t now);
void RecordCategoryUpdate(SettingsStore& store, std::time_t when);

} // namespace kelo
