#include "app/DesktopFetchWait.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QStatusBar>
#include <QWidget>

namespace kelo::desktop {
namespace {

// Long enough to drain what the windows have queued, short enough that the
// fetch sees its socket again well within the 50 ms it promises.
constexpr int PUMP_SLICE_MS = 20;

const QString CONNECTING = QStringLiteral("接続中...  (Esc で中止)");

} // namespace

DesktopFetchWait::DesktopFetchWait(QWidget& mainWindow, QStatusBar& statusBar)
    : mainWindow_(mainWindow), statusBar_(statusBar) {
    SetFetchWait(this);
}

DesktopFetchWait::~DesktopFetchWait() {
    if (CurrentFetchWait() == this)
        SetFetchWait(nullptr);
    if (depth_ > 0)
        QCoreApplication::instance()->removeEventFilter(this);
}

void DesktopFetchWait::FetchStarting() {
    if (depth_++ > 0)
        return;
    cancelled_ = false;
    // News shown before (a bid's outcome, say) comes back afterwards.
    shownBefore_ = statusBar_.currentMessage();
    statusBar_.showMessage(CONNECTING);
    QCoreApplication::instance()->installEventFilter(this);
}

void DesktopFetchWait::FetchFinished() {
    if (depth_ == 0 || --depth_ > 0)
        return;
    QCoreApplication::instance()->removeEventFilter(this);
    // Left alone when news arrived meanwhile.
    if (statusBar_.currentMessage() == CONNECTING)
        statusBar_.showMessage(shownBefore_);
}

void DesktopFetchWait::WhileFetching() { QCoreApplication::processEvents(QEventLoop::AllEvents, PUMP_SLICE_MS); }

bool DesktopFetchWait::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == &mainWindow_) {
            cancelled_ = true;
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kelo::desktop
