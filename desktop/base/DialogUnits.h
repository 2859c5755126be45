#pragma once
// Dialog-unit geometry, as the layouts of the dialogs and forms are given: a
// horizontal unit is a quarter of the dialog font's average character width,
// a vertical unit an eighth of its height. The dialog font is the Japanese
// gothic face at 9 points that the installation brings.

#include <QFont>
#include <QRect>

namespace kelo::desktop {

QFont DialogFont();
int DialogUnitsX(int units);
int DialogUnitsY(int units);
QRect DialogRect(int x, int y, int width, int height);

} // namespace kelo::desktop
