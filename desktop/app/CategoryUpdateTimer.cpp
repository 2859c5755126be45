#include "app/CategoryUpdateTimer.h"

#include <QTimer>

namespace kelo::desktop {

CategoryUpdateTimer::CategoryUpdateTimer(QObject* parent, std::function<void()> check)
    : QObject(parent), timer_(new QTimer(this)), check_(std::move(check)) {
    timer_->setInterval(CHECK_INTERVAL_MS);
    connect(timer_, &QTimer::timeout, this, [this] { check_(); });
}

void CategoryUpdateTimer::Start() {
    // After the window has shown itself: the update opens its progress window over it.
    QTimer::singleShot(0, this, [this] { check_(); });
    timer_->start();
}

} // namespace kelo::desktop
