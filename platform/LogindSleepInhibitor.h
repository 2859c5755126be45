#pragma once
// The system's sleep held off through logind's Inhibit call over the system
// bus: the lock lasts while the file descriptor it hands back stays open.
// Both front ends use it; the bus is the one DBUS_SYSTEM_BUS_ADDRESS names,
// else the system's own. No toolkit type shows here, so that sources built
// with Shift_JIS literals can include it.

#include "base/SleepInhibitor.h"

namespace kelo {

class LogindSleepInhibitor : public SleepInhibitor {
public:
    LogindSleepInhibitor() = default;
    ~LogindSleepInhibitor() override;
    LogindSleepInhibitor(const LogindSleepInhibitor&) = delete;
    LogindSleepInhibitor& operator=(const LogindSleepInhibitor&) = delete;

    bool Inhibit(std::string_view why) override;
    void Release() override;

private:
    // The lock's descriptor, -1 while none is held.
    int lock_ = -1;
};

} // namespace kelo
