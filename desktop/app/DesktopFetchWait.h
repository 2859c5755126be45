#pragma once
// The desktop's side of a fetch in progress: the windows keep running while
// the page is on its way, the status bar says so, and Esc in the main window
// calls the transfer off (a listing's progress dialog has its own Cancel).

#include "net/FetchWait.h"

#include <QObject>

class QStatusBar;
class QWidget;

namespace kelo::desktop {

class DesktopFetchWait : public QObject, public FetchWait {
    Q_OBJECT
public:
    // Installs itself as the process's waiter until it is destroyed.
    DesktopFetchWait(QWidget& mainWindow, QStatusBar& statusBar);
    ~DesktopFetchWait() override;

    void FetchStarting() override;
    void FetchFinished() override;
    void WhileFetching() override;
    bool CancelRequested() const override { return cancelled_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& mainWindow_;
    QStatusBar& statusBar_;
    bool cancelled_ = false;
    int depth_ = 0;
    QString shownBefore_;
};

} // namespace kelo::desktop
