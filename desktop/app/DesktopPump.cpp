/*
 * Lets the loaders' pump run every pending Qt event once.
 */
#include "app/DesktopPump.h"

#include <QCoreApplication>

namespace kelo::desktop {

void DesktopPump::PumpOneMessage() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

} // namespace kelo::desktop
