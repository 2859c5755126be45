/*
 * Replaces the table view's repaint on a row count change. When the vertical header's section
 * count grows, only the scroll range is updated, and rowsInserted repaints from the first new row
 * to the bottom of the viewport. It repaints nothing when that row lies below the view.
 */
#include "listing/ResultListControl.h"

#include <QHeaderView>

#include <algorithm>

namespace kelo::desktop {

ResultListControl::ResultListControl(QWidget* parent) : QTableView(parent) {
    QHeaderView* rows = verticalHeader();
    // Tries the string-based connection first, then the pointer form. A true result means the base
    // class's own connection was found and removed.
    paintsNewRowsOnly_ = disconnect(rows, SIGNAL(sectionCountChanged(int,int)), this, SLOT(rowCountChanged(int,int)));
    if (!paintsNewRowsOnly_)
        paintsNewRowsOnly_ = disconnect(rows, &QHeaderView::sectionCountChanged, this, &ResultListControl::rowCountChanged);
    if (paintsNewRowsOnly_)
        connect(rows, &QHeaderView::sectionCountChanged, this, &ResultListControl::OnRowCountChanged);
}

void ResultListControl::OnRowCountChanged(int oldCount, int newCount) {
    if (newCount > oldCount)
        updateGeometries(); // the scroll bar's range; rowsInserted repaints what moved
    else
        rowCountChanged(oldCount, newCount);
}

void ResultListControl::rowsInserted(const QModelIndex& parent, int start, int end) {
    QTableView::rowsInserted(parent, start, end);
    if (!paintsNewRowsOnly_ || parent.isValid())
        return;
    QWidget* area = viewport();
    const int lastInView = rowAt(area->height() - 1);
    if (lastInView >= 0 && start > lastInView)
        return;
    // Measured from the row above: the header may not know the new rows yet.
    const int top = start == 0 ? 0 : std::max(rowViewportPosition(start - 1) + rowHeight(start - 1), 0);
    area->update(0, top, area->width(), area->height() - top);
}

} // namespace kelo::desktop
