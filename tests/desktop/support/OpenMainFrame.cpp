/*
 * Opens the main window against a test world. The HTML view's proxy is set before the frame is
 * built, then the frame gets its first update, an optional resize and is shown and activated once
 * exposed.
 */
#include "OpenMainFrame.h"

#include "DesktopWorld.h"

#include "app/KeloMainFrame.h"
#include "item/KeloHtmlView.h"

#include <QApplication>
#include <QTest>

namespace kelo::desktop::test {

std::unique_ptr<KeloMainFrame> OpenMainFrame(DesktopWorld& world, QSize size) {
    KeloHtmlView::ApplyProxySettingsBeforeStart(world.Settings());
    auto frame = std::make_unique<KeloMainFrame>();
    frame->OnInitialUpdate();
    if (!size.isEmpty())
        frame->resize(size);
    frame->show();
    // Returning null lets the caller fail cleanly instead of driving an unshown window.
    if (!QTest::qWaitForWindowExposed(frame.get()))
        return nullptr;
    QApplication::setActiveWindow(frame.get());
    return frame;
}

} // namespace kelo::desktop::test
