/*
 * Measures the dialog font once, on first use, and turns dialog units into pixels, rounding to the
 * nearest pixel.
 */
#include "base/DialogUnits.h"

#include <QFontMetrics>

namespace kelo::desktop {
namespace {

struct BaseUnits {
    int x;
    int y;
};

const BaseUnits& Units() {
    static const BaseUnits units = [] {
        const QFontMetrics metrics(DialogFont());
        const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        // This rounds the width of the 52 letters divided by 52: an advance of 364 gives 364/26 =
        // 14, then (14+1)/2 = 7.
        const int width = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
        // A font that measures zero falls back to 6 by 12.
        return BaseUnits{width > 0 ? width : 6, metrics.height() > 0 ? metrics.height() : 12};
    }();
    return units;
}

} // namespace

QFont DialogFont() {
    QFont font(QStringLiteral("IPAGothic"));
    font.setPointSize(9);
    font.setStyleHint(QFont::Monospace);
    return font;
}

// For a base width of 7, 10 units give (70+2)/4 = 18 pixels; for a height of 15, 12 vertical units
// give (180+4)/8 = 23.
int DialogUnitsX(int units) { return (units * Units().x + 2) / 4; }
int DialogUnitsY(int units) { return (units * Units().y + 4) / 8; }

QRect DialogRect(int x, int y, int width, int height) {
    return {DialogUnitsX(x), DialogUnitsY(y), DialogUnitsX(width), DialogUnitsY(height)};
}

} // namespace kelo::desktop
