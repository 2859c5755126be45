#pragma once
// The main window as the application opens it, against a desktop test's
// world: the web engine pointed at the world's proxy, the first update done,
// shown and made the active window.

#include <QSize>

#include <memory>

namespace kelo::desktop {
class KeloMainFrame;
}

namespace kelo::desktop::test {

class DesktopWorld;

// An empty size keeps the window's own; null when the window never showed.
std::unique_ptr<KeloMainFrame> OpenMainFrame(DesktopWorld& world, QSize size = {});

} // namespace kelo::desktop::test
