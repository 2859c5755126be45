/*
 * Maps artwork names to SVG files under the ":/resources/" prefix and builds icons and pixmaps
 * from them. ArtworkIcon keeps one QIcon per name in a function-static hash, and ArtworkPixmap
 * renders through that cached icon. ArtworkStateIcon builds a new, uncached icon with a file for
 * each mode and state.
 */
#include "base/Artwork.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>

namespace kelo::desktop {
namespace {

QString ResourcePath(const QString& name) { return QStringLiteral(":/resources/") + name + QStringLiteral(".svg"); }

} // namespace

bool ArtworkExists(const QString& name) { return !name.isEmpty() && QFile::exists(ResourcePath(name)); }

QIcon ArtworkIcon(const QString& name) {
    // The name goes into the cache even when no such file exists, so a missing picture is also
    // looked up only once.
    static QHash<QString, QIcon> icons;
    auto found = icons.find(name);
    if (found == icons.end())
        found = icons.insert(name, QIcon(ResourcePath(name)));
    return *found;
}

QIcon ArtworkStateIcon(const QString& atRest, const QString& chosen) {
    // Without the at-rest picture the icon is null, even when the chosen one exists.
    if (!ArtworkExists(atRest))
        return {};
    // When the chosen picture is missing, the selected and active modes fall back to the at-rest
    // file.
    const QString chosenPath = ResourcePath(ArtworkExists(chosen) ? chosen : atRest);
    QIcon icon;
    icon.addFile(ResourcePath(atRest), {}, QIcon::Normal, QIcon::Off);
    icon.addFile(chosenPath, {}, QIcon::Selected, QIcon::Off);
    icon.addFile(chosenPath, {}, QIcon::Active, QIcon::Off);
    // The names are compared, not the files, so equal names leave the On state unset.
    if (chosen != atRest) {
        icon.addFile(chosenPath, {}, QIcon::Normal, QIcon::On);
        icon.addFile(chosenPath, {}, QIcon::Selected, QIcon::On);
        icon.addFile(chosenPath, {}, QIcon::Active, QIcon::On);
    }
    return icon;
}

QPixmap ArtworkPixmap(const QString& name, QSize size) {
    // Without an application instance the ratio is 1.0.
    return ArtworkPixmap(name, size, qApp ? qApp->devicePixelRatio() : 1.0);
}

QPixmap ArtworkPixmap(const QString& name, QSize size, qreal devicePixelRatio) {
    return ArtworkIcon(name).pixmap(size, devicePixelRatio);
}

} // namespace kelo::desktop
