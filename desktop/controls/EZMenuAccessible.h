#pragma once
// The owner-drawn menu as assistive technology reads it: a pop-up menu whose
// children are its items, as with a menu of the system's own.

#include <QAccessibleWidget>
#include <QHash>

namespace kelo::desktop {

class EZMenu;

class EZMenuAccessible : public QAccessibleWidget {
public:
    explicit EZMenuAccessible(EZMenu* menu);
    ~EZMenuAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QString text(QAccessible::Text which) const override;

private:
    EZMenu* Menu() const;
    // One interface per item id, kept for the menu's life so that a reader
    // holding an item keeps the same one.
    QAccessibleInterface* ItemInterface(int id) const;

    mutable QHash<int, QAccessible::Id> items_;
};

} // namespace kelo::desktop
