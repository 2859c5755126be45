#pragma once
// Runs the category lists' scheduled update: once the window is up at
// start-up, and again every few minutes while Kelo runs, whenever the list
// options' schedule says it is due.

#include <QObject>

#include <functional>

class QTimer;

namespace kelo::desktop {

class CategoryUpdateTimer : public QObject {
    Q_OBJECT
public:
    // How often a running Kelo looks whether the update is due.
    static constexpr int CHECK_INTERVAL_MS = 10 * 60 * 1000;

    // check runs the update when it is due; it is called from the event loop.
    CategoryUpdateTimer(QObject* parent, std::function<void()> check);
    // The first check right after start-up, then one every interval.
    void Start();

private:
    QTimer* timer_;
    std::function<void()> check_;
};

} // namespace kelo::desktop
