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
// Two pictures in one icon, both drawn anew at every size: atRest normally,
// chosen where the view shows the entry selected, and, when the two differ,
// also where it shows the entry opened (a folder whose branch is open).
QIcon ArtworkStateIcon(const QString& atRest, const QString& chosen);
// The picture drawn at exactly that size, for the screen's pixel ratio.
QPixmap ArtworkPixmap(const QString& name, QSize size);
QPixmap ArtworkPixmap(const QString& name, QSize size, qreal devicePixelRatio);

} // namespace kelo::desktop
