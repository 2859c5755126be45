#pragma once
// Mouse gestures as the window system delivers them, for widgets in tests
// that only QTest's single events reach.

#include <QPoint>

class QWidget;

namespace kelo::desktop::test {

// A right click at position in widget: the button pressed and released, then
// the context menu request the window system sends after it.
void RightClick(QWidget* widget, QPoint position);
// A double click: a first click, then the second press that the window
// system reports as a double click. QTest's double click alone leaves item
// views without the first press they match it against.
void DoubleClick(QWidget* widget, QPoint position);

} // namespace kelo::desktop::test
