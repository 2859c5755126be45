#pragma once
// The list control of the result list pane. A listing adds rows one at a
// time and lets the window repaint between them; the plain table view
// repaints every visible row whenever the row count changes, which made a
// long listing spend most of its time painting rows that had not changed.
// This one repaints only from the new row down, and nothing when the row
// lands below the rows in view.

#include <QTableView>

namespace kelo::desktop {

class ResultListControl : public QTableView {
    Q_OBJECT
public:
    explicit ResultListControl(QWidget* parent = nullptr);

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

private:
    void OnRowCountChanged(int oldCount, int newCount);

    // False when the table view's own handling of a row count change could
    // not be replaced: then it repaints as the plain view does.
    bool paintsNewRowsOnly_ = false;
};

} // namespace kelo::desktop
