/*
 * Presents an EZMenu to assistive technology as a pop-up menu whose children are its items in
 * ItemIds order, separators included. ItemInterface creates each item's interface on first
 * request, registers it with Qt's accessibility cache and keeps its cache id by item id in items_.
 * Every later lookup of that id returns the same object until this interface is destroyed.
 */
#include "controls/EZMenuAccessible.h"

#include "controls/EZMenu.h"
#include "controls/EZMenuItemAccessible.h"

namespace kelo::desktop {

EZMenuAccessible::EZMenuAccessible(EZMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

// Each registered item interface is released here; the hash holds only their cache ids.
EZMenuAccessible::~EZMenuAccessible() {
    for (QAccessible::Id id : std::as_const(items_))
        QAccessible::deleteAccessibleInterface(id);
}

EZMenu* EZMenuAccessible::Menu() const { return static_cast<EZMenu*>(widget()); }

// Items are created lazily from const callers such as child and focusChild, which is why items_ is
// mutable.
QAccessibleInterface* EZMenuAccessible::ItemInterface(int id) const {
    auto found = items_.constFind(id);
    if (found != items_.constEnd())
        return QAccessible::accessibleInterface(*found);
    auto* item = new EZMenuItemAccessible(Menu(), id);
    items_.insert(id, QAccessible::registerAccessibleInterface(item));
    return item;
}

int EZMenuAccessible::childCount() const { return int(Menu()->ItemIds().size()); }

QAccessibleInterface* EZMenuAccessible::child(int index) const {
    const std::vector<int> ids = Menu()->ItemIds();
    if (index < 0 || index >= int(ids.size()))
        return nullptr;
    return ItemInterface(ids[std::size_t(index)]);
}

// Only items already handed out through ItemInterface can match, so a child never created gives
// -1.
int EZMenuAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const std::vector<int> ids = Menu()->ItemIds();
    for (int index = 0; index < int(ids.size()); ++index) {
        auto found = items_.constFind(ids[std::size_t(index)]);
        if (found != items_.constEnd() && QAccessible::accessibleInterface(*found) == child)
            return index;
    }
    return -1;
}

// The reader asks in screen coordinates but ItemRect answers in the menu's own, so the point is
// mapped first.
QAccessibleInterface* EZMenuAccessible::childAt(int x, int y) const {
    const QPoint at = Menu()->mapFromGlobal(QPoint(x, y));
    for (int id : Menu()->ItemIds())
        if (Menu()->ItemRect(id).contains(at))
            return ItemInterface(id);
    return nullptr;
}

QAccessibleInterface* EZMenuAccessible::focusChild() const {
    const int selected = Menu()->SelectedId();
    return selected != 0 ? ItemInterface(selected) : nullptr;
}

// The menu's name is the product name its side bar shows.
QString EZMenuAccessible::text(QAccessible::Text which) const {
    const QString own = QAccessibleWidget::text(which);
    if (which == QAccessible::Name && own.isEmpty())
        return EZMenu::SideBarText();
    return own;
}

} // namespace kelo::desktop
