/*
 * Converts between Shift_JIS bytes and QString by way of UTF-8, using the core's converters.
 */
#include "base/DesktopText.h"

#include "net/Unicode.h"

namespace kelo::desktop {

QString FromSjis(std::string_view sjis) { return QString::fromStdString(SjisToUtf8(sjis)); }

std::string ToSjis(const QString& text) { return Utf8ToSjis(text.toStdString()); }

} // namespace kelo::desktop
