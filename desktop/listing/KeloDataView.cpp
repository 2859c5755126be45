/*
 * Builds the result list pane as a table view over ResultListModel. The core's ResultList calls go
 * to the model, while the selection lives in the view. Heading clicks sort through the model.
 * Double clicks and the row menu become the rowActivated and menuCommand signals. Menu entries are
 * enabled from available_, which SetMenuCommandAvailable edits. Column widths start from a fixed
 * table; the price column is then widened to fit the font.
 */
#include "listing/KeloDataView.h"

#include "listing/ListCtrlSort.h"
#include "listing/ResultListControl.h"
#include "listing/ResultListDelegate.h"
#include "listing/ResultListModel.h"

#include <QHeaderView>
#include <QFontMetrics>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace kelo::desktop {
namespace {

// One starting width per column, in the order of the RESULT_COLUMN_ indexes.
constexpr int COLUMN_WIDTHS[RESULT_COLUMN_COUNT] = {20, 340, 60, 60, 60, 0, 20, 20, 20, 20, 20};
constexpr int ROW_HEIGHT = 18;
// The cell's margins on both sides and the grid line.
constexpr int PRICE_CELL_PADDING = 10;

} // namespace

KeloDataView::KeloDataView(QWidget* parent)
    : QWidget(parent), list_(new ResultListControl(this)), model_(new ResultListModel(this)) {
    setObjectName(QStringLiteral("resultListPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    setFocusProxy(list_);

    list_->setObjectName(QStringLiteral("resultList"));
    // The pane's own edge is the splitter's; a second border inside it would show twice.
    list_->setFrameShape(QFrame::NoFrame);
    list_->setModel(model_);
    list_->setItemDelegate(new ResultListDelegate(list_));
    list_->setShowGrid(true);
    // With one whole row selectable at a time, SelectedRow can read the first selected row as the
    // only one.
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setWordWrap(false);
    list_->setTextElideMode(Qt::ElideRight);
    list_->setIconSize(QSize(16, 16));
    list_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->verticalHeader()->hide();
    // The minimum is set to the same height so that the header's own minimum cannot hold rows
    // above ROW_HEIGHT.
    list_->verticalHeader()->setMinimumSectionSize(ROW_HEIGHT);
    list_->verticalHeader()->setDefaultSectionSize(ROW_HEIGHT);
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = list_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    // A zero minimum lets the table's zero widths stand instead of being raised.
    header->setMinimumSectionSize(0);
    header->setSectionResizeMode(QHeaderView::Interactive);
    for (int column = 0; column < RESULT_COLUMN_COUNT; ++column)
        list_->setColumnWidth(column, COLUMN_WIDTHS[column]);
    // 60 pixels held a seven-digit price in the small system face the widths
    // were set for; with a wider face the price column grows until one fits
    // whole, since a price cut short reads as another price.
    const int widestPrice = list_->fontMetrics().horizontalAdvance(QStringLiteral("9,999,999")) + PRICE_CELL_PADDING;
    // If "9,999,999" measures 62 pixels, the column becomes 72; if it measures 45, the sum 55 is
    // below 60 and the table's width stays.
    list_->setColumnWidth(RESULT_COLUMN_PRICE, std::max(COLUMN_WIDTHS[RESULT_COLUMN_PRICE], widestPrice));
    list_->setColumnHidden(RESULT_COLUMN_URL, true);

    connect(header, &QHeaderView::sectionClicked, this, &KeloDataView::OnColumnClick);
    // doubleClicked can arrive with no row selected; the signal is sent only when one is, because
    // receivers open the selected row.
    connect(list_, &QTableView::doubleClicked, this, [this] {
        if (SelectedRow() >= 0)
            emit rowActivated();
    });
    connect(list_, &QWidget::customContextMenuRequested, this, &KeloDataView::OnListRClick);
}

void KeloDataView::InsertRow(int position, const ListingRow& row) { model_->InsertRow(position, row); }

// The third column's heading comes with its own width, so the view follows it whenever the heading
// is replaced.
void KeloDataView::ReplaceColumn3(const ColumnHeading& heading) {
    model_->ReplaceColumn3(heading);
    list_->setColumnWidth(RESULT_COLUMN_BIDS, heading.width);
}

void KeloDataView::ClearListing() { model_->ClearListing(); }

int KeloDataView::RowCount() const { return model_->Count(); }

ListingRow KeloDataView::Row(int index) const {
    // An index outside the rows gives an empty row rather than reaching into the model.
    return index >= 0 && index < model_->Count() ? model_->RowAt(index) : ListingRow{};
}

int KeloDataView::SelectedRow() const {
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    // Single selection leaves at most one entry here; none gives -1.
    return rows.isEmpty() ? -1 : rows.front().row();
}

void KeloDataView::SelectRow(int index) {
    // Any index outside the rows, -1 included, only clears the selection.
    if (index < 0 || index >= model_->Count()) {
        list_->clearSelection();
        return;
    }
    list_->selectRow(index);
}

void KeloDataView::SetMenuCommandAvailable(int command, bool available) {
    // Removing before appending keeps each command in the list once, however often it is made
    // available.
    available_.removeAll(command);
    if (available)
        available_.append(command);
}

void KeloDataView::OnColumnClick(int column) { model_->SortByColumn(column); }

void KeloDataView::OnListRClick(const QPoint& position) {
    // Without a selected row there is nothing for the commands to act on, so no menu opens.
    if (SelectedRow() < 0)
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("resultListMenu"));
    const struct {
        int id;
        const char* text;
    } entries[] = {
        {ID_ADD_FAVORITE, "お気に入りに追加"},
        {ID_SELLER, "出品者詳細"},
        {ID_SHOW, "表示"},
        {ID_BID, "入札"},
        {ID_SCHEDULE_BID, "予約入札..."},
        {ID_ADD_TO_BATTLE, "ﾊﾞﾄﾙﾓｰﾄﾞに追加"},
    };
    for (const auto& entry : entries) {
        // Each action carries its command id as data, so the chosen action tells which command to
        // send.
        QAction* action = menu.addAction(QString::fromUtf8(entry.text));
        action->setData(entry.id);
        action->setEnabled(available_.contains(entry.id));
    }
    menu.addSeparator();
    QAction* save = menu.addAction(QStringLiteral("この検索を保存..."));
    save->setData(ID_SAVE_SEARCH);
    save->setEnabled(available_.contains(ID_SAVE_SEARCH));
    // The request's position is in the viewport's coordinates, so it is mapped from the viewport,
    // not from the table.
    QAction* chosen = menu.exec(list_->viewport()->mapToGlobal(position));
    // A menu closed without a choice returns null and sends nothing.
    if (chosen && chosen->isEnabled())
        emit menuCommand(chosen->data().toInt());
}

} // namespace kelo::desktop
