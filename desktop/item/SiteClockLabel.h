#pragma once
// The site's clock against the machine's, in a status bar: how far apart
// they are and how sure Kelo is of it. Scheduled bids and countdowns count on
// the site's clock, so a user who sees a countdown differ from the wall clock
// learns why here.

#include "net/SiteClock.h"

#include <QLabel>

namespace kelo::desktop {

class SiteClockLabel : public QLabel {
    Q_OBJECT
public:
    explicit SiteClockLabel(QWidget* parent = nullptr);

    void Show(const SiteClockReading& reading);
    // "ｻｲﾄ時計 +1.2秒 ±0.3秒" and its tool tip's explanation.
    static QString Text(const SiteClockReading& reading);
    static QString Explanation(const SiteClockReading& reading);
};

} // namespace kelo::desktop
