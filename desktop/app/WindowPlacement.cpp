#include "app/WindowPlacement.h"

#include "base/SettingsStore.h"
#include "base/SettingsTable.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kelo::desktop {
namespace {

QRect PlacementOnScreen(const QRect& stored) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* screen : screens) {
        if (screen->geometry().intersects(stored))
            return stored;
    }
    // A monitor that held the window is gone: open where it can be reached,
    // no larger than the screen.
    if (screens.isEmpty())
        return stored;
    const QSize available = screens.first()->availableGeometry().size();
    return QRect(QPoint(0, 0), stored.size().boundedTo(available));
}

} // namespace

WindowPlacement::WindowPlacement(QWidget& window) : QObject(&window), window_(window) {}

void WindowPlacement::Restore() {
    SettingsStore& store = Profile();
    const QRect stored(ReadIntSetting(store, Setting::WindowLeft), ReadIntSetting(store, Setting::WindowTop),
                       ReadIntSetting(store, Setting::WindowWidth), ReadIntSetting(store, Setting::WindowHeight));
    const QRect placement = PlacementOnScreen(stored);
    outerSize_ = placement.size().expandedTo(QSize(1, 1));
    // A top-level window's position is its frame's; its size is the inside,
    // which stays the outer size until the frame is known.
    window_.move(placement.topLeft());
    window_.resize(outerSize_);
    restoredSize_ = window_.size();
    frameTakenOff_ = false;
    window_.installEventFilter(this);
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    // The window manager's frame arrives with the moves and sizes that follow
    // the window's mapping, and before its first paint.
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Paint:
    case QEvent::WindowActivate:
        if (watched == &window_ && window_.isVisible())
            TakeOffFrame();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void WindowPlacement::TakeOffFrame() {
    if (frameTakenOff_)
        return;
    // The user has sized the window already: what they chose stands.
    if (window_.size() != restoredSize_ || window_.isMaximized() || window_.isFullScreen()) {
        frameTakenOff_ = true;
        window_.removeEventFilter(this);
        return;
    }
    const QSize frame = window_.frameGeometry().size() - window_.geometry().size();
    if (frame.isNull())
        return; // no frame (yet): the inside is the outside
    frameTakenOff_ = true;
    window_.removeEventFilter(this);
    window_.resize((outerSize_ - frame).expandedTo(QSize(1, 1)));
}

void WindowPlacement::Store() {
    // A frame that came only now still comes off what was restored, so that
    // a window closed at once stores what it read.
    if (window_.isVisible())
        TakeOffFrame();
    const QRect outer = window_.frameGeometry();
    SettingsStore& store = Profile();
    WriteIntSetting(store, Setting::WindowTop, outer.top());
    WriteIntSetting(store, Setting::WindowLeft, outer.left());
    WriteIntSetting(store, Setting::WindowWidth, outer.width());
    WriteIntSetting(store, Setting::WindowHeight, outer.height());
}

} // namespace kelo::desktop
