#include "listing/ResultListDelegate.h"

#include "listing/ResultListModel.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace kelo::desktop {

void ResultListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    if (!ResultListModel::IsPictureColumn(index.column())) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QIcon icon = cell.icon;
    // The panel alone: the row's selection and focus, without text or picture.
    cell.text.clear();
    cell.icon = QIcon();
    cell.features &= ~QStyleOptionViewItem::HasDecoration;
    cell.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    if (icon.isNull())
        return;
    // Not tinted on a selected row: the small marks stay readable on the highlight.
    const QIcon::Mode mode = (option.state & QStyle::State_Enabled) ? QIcon::Normal : QIcon::Disabled;
    QRect target(QPoint(0, 0), option.decorationSize.boundedTo(option.rect.size()));
    target.moveCenter(option.rect.center());
    icon.paint(painter, target, Qt::AlignCenter, mode);
}

} // namespace kelo::desktop
