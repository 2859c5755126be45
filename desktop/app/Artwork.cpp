/*
 * Loads named SVG resources as icons and caches each one by name, so later calls reuse it; pixmaps
 * are drawn from the cached icon.
 */
#include "app/Artwork.h"

#include <QHash>

namespace kelo::desktop {
namespace {

QString ResourcePath(const QString& name) { return QStringLiteral(":/resources/") + name + QStringLiteral(".svg"); }

} // namespace

QIcon ArtworkIcon(const QString& name) {
    static QHash<QString, QIcon> icons;
    auto found = icons.find(name);
    if (found == icons.end())
        found = icons.insert(name, QIcon(ResourcePath(name)));
    return *found;
}

QPixmap ArtworkPixmap(const QString& name, QSize size) { return ArtworkIcon(name).pixmap(size); }

} // namespace kelo::desktop
