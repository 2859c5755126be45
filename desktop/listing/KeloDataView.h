#pragma once
// The result list pane: the eleven-column list the loaders fill, sorted by a
// heading click, a row opened by a double click, a small menu on a right
// click. It is the core's result list; what its commands do is the main
// window's business, told through signals.

#include "listing/ResultList.h"

#include <QList>
#include <QWidget>

class QMenu;
class QTableView;

namespace kelo::desktop {

class ResultListModel;

class KeloDataView : public QWidget, public ResultList {
    Q_OBJECT
public:
    // The commands of the row menu.
    static constexpr int ID_ADD_FAVORITE = 103;
    static constexpr int ID_SELLER = 104;
    static constexpr int ID_SHOW = 116;
    static constexpr int ID_BID = 113;
    static constexpr int ID_SCHEDULE_BID = 131;
    static constexpr int ID_ADD_TO_BATTLE = 132;
    static constexpr int ID_SAVE_SEARCH = 32861;

    explicit KeloDataView(QWidget* parent = nullptr);

    void InsertRow(int position, const ListingRow& row) override;
    void ReplaceColumn3(const ColumnHeading& heading) override;
    void ClearListing() override;
    int RowCount() const override;
    ListingRow Row(int index) const override;
    int SelectedRow() const override;

    // -1 clears the selection.
    void SelectRow(int index);
    // The widget that takes the keyboard focus for the pane.
    QTableView* ListControl() const { return list_; }
    ResultListModel* Model() const { return model_; }
    // Whether a command of the row menu has an operation; those without one
    // show unavailable. Add to favourites and bid have one from the start.
    void SetMenuCommandAvailable(int command, bool available);
    // A heading click: sorts by the column, each column keeping its own direction.
    void OnColumnClick(int column);

signals:
    // A double click on a row; the selected row is the one to open.
    void rowActivated();
    // A command chosen from the row menu.
    void menuCommand(int command);

private:
    void OnListRClick(const QPoint& position);

    QTableView* list_;
    ResultListModel* model_;
    QList<int> available_{ID_ADD_FAVORITE, ID_BID};
};

} // namespace kelo::desktop
