#pragma once
// Keeping the machine awake while a scheduled bid waits: a sleeping machine
// sends no bid. The core only says when it wants the machine awake; a front
// end supplies the system's way (logind on Linux, the thread's execution
// state on Windows), or none.

#include <string_view>

namespace kelo {

class SleepInhibitor {
public:
    virtual ~SleepInhibitor() = default;
    // Asks the system not to sleep until Release; false when it refused or
    // has no such service.
    virtual bool Inhibit(std::string_view why) = 0;
    virtual void Release() = 0;
};

// Holds the inhibitor exactly while wanted. A refusal is not asked again
// until the want has gone and come back; the first is told (Follow returns
// true then), later ones are quiet.
class StayAwake {
public:
    explicit StayAwake(SleepInhibitor& inhibitor) : inhibitor_(inhibitor) {}
    ~StayAwake() {
        if (held_)
            inhibitor_.Release();
    }
    StayAwake(const StayAwake&) = delete;
    StayAwake& operator=(const StayAwake&) = delete;

    // True the first time the system refused.
    bool Follow(bool wanted, std::string_view why) {
        if (!wanted) {
            if (held_)
                inhibitor_.Release();
            held_ = false;
            refused_ = false;
            return false;
        }
        if (held_ || refused_)
            return false;
        held_ = inhibitor_.Inhibit(why);
        refused_ = !held_;
        if (held_ || told_)
            return false;
        told_ = true;
        return true;
    }
    bool Held() const { return held_; }

private:
    SleepInhibitor& inhibitor_;
    bool held_ = false;
    bool refused_ = false;
    bool told_ = false;
};

} // namespace kelo
