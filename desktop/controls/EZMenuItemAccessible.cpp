/*
 * Stands for one menu item by its id and a guarded pointer to the menu, and asks the menu afresh
 * for text, place, role and state on every call. It is valid only while the menu exists and still
 * lists the id. Its press action goes through EZMenu::ChooseItem.
 */
#include "controls/EZMenuItemAccessible.h"

#include "controls/EZMenu.h"

#include <QWindow>

namespace kelo::desktop {

EZMenuItemAccessible::EZMenuItemAccessible(EZMenu* menu, int id) : menu_(menu), id_(id) {}

// An item taken out of the menu is gone for the reader too.
bool EZMenuItemAccessible::isValid() const {
    // QPointer turns null once the menu is destroyed, so a reader still holding the item gets
    // empty answers instead of a dangling menu.
    if (!menu_)
        return false;
    const std::vector<int> ids = menu_->ItemIds();
    return std::find(ids.begin(), ids.end(), id_) != ids.end();
}

QWindow* EZMenuItemAccessible::window() const { return menu_ ? menu_->windowHandle() : nullptr; }

QAccessibleInterface* EZMenuItemAccessible::parent() const {
    return menu_ ? QAccessible::queryAccessibleInterface(menu_.data()) : nullptr;
}

QString EZMenuItemAccessible::text(QAccessible::Text which) const {
    if (!isValid() || which != QAccessible::Name)
        return {};
    return menu_->ItemText(id_);
}

QRect EZMenuItemAccessible::rect() const {
    if (!isValid())
        return {};
    const QRect local = menu_->ItemRect(id_);
    // ItemRect is in menu coordinates; only the corner moves to the screen and the size stays.
    return QRect(menu_->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::Role EZMenuItemAccessible::role() const {
    return isValid() && menu_->IsSeparator(id_) ? QAccessible::Separator : QAccessible::MenuItem;
}

QAccessible::State EZMenuItemAccessible::state() const {
    QAccessible::State state;
    // An invalid item reports nothing but the invalid flag.
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    // Separators keep an empty state: they are neither focusable nor selectable.
    if (menu_->IsSeparator(id_))
        return state;
    state.focusable = true;
    state.selectable = true;
    state.disabled = !menu_->IsItemEnabled(id_);
    const bool highlighted = menu_->SelectedId() == id_;
    // The highlight counts as focus only while the menu is on the screen.
    state.focused = highlighted && menu_->isVisible();
    state.selected = highlighted;
    state.hotTracked = highlighted;
    state.invisible = !menu_->isVisible();
    return state;
}

void* EZMenuItemAccessible::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList EZMenuItemAccessible::actionNames() const {
    // Greyed and invalid items offer no action, so a reader does not announce a press that the
    // menu would not take.
    if (!isValid() || !menu_->IsItemEnabled(id_))
        return {};
    return {pressAction()};
}

void EZMenuItemAccessible::doAction(const QString& actionName) {
    if (actionName == pressAction() && isValid())
        menu_->ChooseItem(id_);
}

} // namespace kelo::desktop
