#include "base/TimeLeftColours.h"

namespace kelo::desktop {

// Black is left to the palette, so that a dark theme still shows the text;
// cyan is the darker shade, which stays readable on a white list.
QColor TimeLeftQColor(TimeLeftColour colour) {
    switch (colour) {
    case TimeLeftColour::Cyan: return QColor(Qt::darkCyan);
    case TimeLeftColour::Red: return QColor(255, 0, 0);
    case TimeLeftColour::Blue: return QColor(0, 0, 255);
    case TimeLeftColour::Black: break;
    }
    return {};
}

} // namespace kelo::desktop
