#pragma once
// Draws a tree node's note after its name: the name stays the item's text,
// so that everything reading the tree still finds the node by its name.

#include <QStyledItemDelegate>

namespace kelo::desktop {

class NodeNoteDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int NOTE_ROLE = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace kelo::desktop
