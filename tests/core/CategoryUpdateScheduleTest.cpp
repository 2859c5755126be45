// When the category lists' schedule calls for an update.

#include "app/CategoryUpdateSchedule.h"

#include "TestSupport.h"
#include "base/MemorySettingsStore.h"
#include "base/SettingsTable.h"

#include <gtest/gtest.h>

namespace kelo {
namespace {

using test::LocalTime;

TEST(CategoryUpdateSchedule, EachChoiceAgainstTheLastUpdate) {
    // A Wednesday morning; that week began on Sunday the 13th.
    const std::time_t now = LocalTime(2026, 12, 16, 10, 0);
    struct Case {
        int choice;
        std::time_t last;
        bool due;
    } cases[] = {
        {LIST_UPDATE_MANUAL, 0, false},
        {LIST_UPDATE_MONTHLY, 0, true},
        {LIST_UPDATE_MONTHLY, LocalTime(2026, 12, 1, 0, 30), false},
        {LIST_UPDATE_MONTHLY, LocalTime(2026, 11, 30, 23, 0), true},
        {LIST_UPDATE_WEEKLY, LocalTime(2026, 12, 13, 8, 0), false},
        {LIST_UPDATE_WEEKLY, LocalTime(2026, 12, 12, 23, 0), true},
        {LIST_UPDATE_3_DAYS, LocalTime(2026, 12, 13, 10, 1), false},
        {LIST_UPDATE_3_DAYS, LocalTime(2026, 12, 13, 10, 0), true},
        {LIST_UPDATE_DAILY, LocalTime(2026, 12, 16, 0, 1), false},
        {LIST_UPDATE_DAILY, LocalTime(2026, 12, 15, 23, 59), true},
        // A clock put back before the last update starts a new period.
        {LIST_UPDATE_DAILY, LocalTime(2026, 12, 17, 9, 0), true},
        // A stored choice outside the list asks for nothing.
        {5, 0, false},
        {-1, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CategoryUpdateDue(c.choice, c.last, now), c.due) << c.choice << " " << c.last;
}

TEST(CategoryUpdateSchedule, TheSettingsKeepTheLastUpdate) {
    MemorySettingsStore store;
    const std::time_t now = LocalTime(2026, 12, 16, 10, 0);
    // The default schedule is the start of each month, and nothing was read yet.
    EXPECT_TRUE(CategoryUpdateDue(store, now));
    RecordCategoryUpdate(store, now);
    EXPECT_FALSE(CategoryUpdateDue(store, now + 60));
    EXPECT_TRUE(CategoryUpdateDue(store, LocalTime(2027, 1, 1, 0, 1)));
    WriteIntSetting(store, Setting::ListUpdate, LIST_UPDATE_MANUAL);
    EXPECT_FALSE(CategoryUpdateDue(store, LocalTime(2027, 6, 1, 0, 0)));
}

} // namespace
} // namespace kelo
