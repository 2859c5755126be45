#pragma once
// Paints the result list's cells: the picture columns are only 20 pixels
// wide, so their pictures are centred on the cell rather than set at its
// left edge beside an empty text.

#include <QStyledItemDelegate>

namespace kelo::desktop {

class ResultListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace kelo::desktop
