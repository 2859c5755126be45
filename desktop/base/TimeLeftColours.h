#pragma once
// The colour a row takes from its time left, shared by every list that shows
// one, so that the battle window and the result list never disagree.

#include "listing/ListCtrlSort.h"

#include <QColor>

namespace kelo::desktop {

// An invalid colour for black: the palette's text colour is meant.
QColor TimeLeftQColor(TimeLeftColour colour);

} // namespace kelo::desktop
