/*
 * Builds the notification-area icon and its context menu. The "show" entry, a click on the icon
 * and a click on a notice all emit windowWanted, and the "quit" entry emits quitWanted; the owner
 * decides what each signal does.
 */
#include "app/KeloTrayIcon.h"

#include "base/Artwork.h"

#include <QMenu>

namespace kelo::desktop {

KeloTrayIcon::KeloTrayIcon(QObject* parent)
    : QSystemTrayIcon(ArtworkIcon(QStringLiteral("app-icon")), parent), menu_(new QMenu) {
    setObjectName(QStringLiteral("trayIcon"));
    menu_->setObjectName(QStringLiteral("trayMenu"));
    QAction* show = menu_->addAction(QStringLiteral("表示"));
    menu_->addSeparator();
    QAction* quit = menu_->addAction(QStringLiteral("終了"));
    // The default action is the entry the menu highlights as the main choice.
    menu_->setDefaultAction(show);
    setContextMenu(menu_);
    connect(show, &QAction::triggered, this, &KeloTrayIcon::windowWanted);
    connect(quit, &QAction::triggered, this, &KeloTrayIcon::quitWanted);
    // Only single and double clicks bring the window back. Context clicks open the menu, and
    // middle clicks are ignored.
    connect(this, &QSystemTrayIcon::activated, this, [this](ActivationReason reason) {
        if (reason == Trigger || reason == DoubleClick)
            emit windowWanted();
    });
    connect(this, &QSystemTrayIcon::messageClicked, this, &KeloTrayIcon::windowWanted);
}

// The menu has no parent widget to go with.
KeloTrayIcon::~KeloTrayIcon() { delete menu_; }

} // namespace kelo::desktop
