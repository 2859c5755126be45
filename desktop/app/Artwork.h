#pragma once
// The program's pictures, by the names they have among the resources.

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace kelo::desktop {

QIcon ArtworkIcon(const QString& name);
// The picture drawn at exactly that size.
QPixmap ArtworkPixmap(const QString& name, QSize size);

} // namespace kelo::desktop
