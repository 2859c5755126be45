#pragma once
// The pump the loaders call between rows: every window event that is waiting
// is handled, so the windows repaint and a click on Cancel is seen.

#include "base/MessagePump.h"

namespace kelo::desktop {

class DesktopPump : public MessagePump {
public:
    void PumpOneMessage() override;
};

} // namespace kelo::desktop
