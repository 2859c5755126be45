#pragma once
// The system's sleep held off through logind's Inhibit call over the system
// bus: the lock lasts while the file descriptor it hands back stays open.

#include "base/SleepInhibitor.h"

#include <QDBusUnixFileDescriptor>

namespace kelo::desktop {

class LogindSleepInhibitor : public SleepInhibitor {
public:
    bool Inhibit(std::string_view why) override;
    void Release() override;

private:
    QDBusUnixFileDescriptor lock_;
};

} // namespace kelo::desktop
