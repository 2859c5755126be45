#pragma once
// One item of the owner-drawn menu for assistive technology: its text, its
// place on the screen, whether it is highlighted or greyed, and pressing it.

#include <QAccessibleInterface>
#include <QPointer>

namespace kelo::desktop {

class EZMenu;

class EZMenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    EZMenuItemAccessible(EZMenu* menu, int id);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text which) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<EZMenu> menu_;
    int id_;
};

} // namespace kelo::desktop
