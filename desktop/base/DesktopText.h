#pragma once
// The one place where the desktop crosses between the core's Shift_JIS bytes
// and Qt's Unicode. Widgets only ever see QString; the core only ever sees
// Shift_JIS.

#include <QString>

#include <string>
#include <string_view>

namespace kelo::desktop {

QString FromSjis(std::string_view sjis);
std::string ToSjis(const QString& text);

} // namespace kelo::desktop
