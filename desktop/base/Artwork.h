#pragma once
// The program's pictures, by the names they have among the resources.

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace kelo::desktop {

// The picture is among the resources.
bool ArtworkExists(const QString& name);
// Drawn anew at whatever size and pixel ratio it is asked for, so that the
// captions inside the pictures stay sharp.
QIcon ArtworkIcon(const QString& name);
// The picture drawn at exactly that size, for the screen's pixel ratio.
QPixmap ArtworkPixmap(const QString& name, QSize size);
QPixmap ArtworkPixmap(const QString& name, QSize size, qreal devicePixelRatio);

} // namespace kelo::desktop
