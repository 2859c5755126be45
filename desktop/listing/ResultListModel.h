#pragma once
// The rows of the result list as a table model: the core's rows as they came
// from the site, with their texts and row colour worked out once, when the
// row is inserted, so that painting never converts a text.

#include "listing/ColumnHeading.h"
#include "listing/ListCtrlSort.h"
#include "listing/ListingRow.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QString>

#include <array>
#include <string>
#include <unordered_set>
#include <vector>

namespace kelo::desktop {

class ResultListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The mark columns, each showing one flag's picture.
    static constexpr int COLUMN_PICTURE = 6;
    static constexpr int COLUMN_ESCROW = 7;
    static constexpr int COLUMN_POINT = 8;
    static constexpr int COLUMN_FEATURED = 9;
    static constexpr int COLUMN_NEW = 10;

    explicit ResultListModel(QObject* parent = nullptr);

    // A position below 0 or beyond the end appends.
    void InsertRow(int position, const ListingRow& row);
    void ReplaceColumn3(const ColumnHeading& heading);
    void ClearListing();
    const ListingRow& RowAt(int index) const { return rows_[static_cast<std::size_t>(index)]; }
    int Count() const { return static_cast<int>(rows_.size()); }
    // A heading click: flips the column's direction and puts the rows in the
    // order its sort gives. Views keep their selection on the same row.
    void SortByColumn(int column);
    const ColumnHeading& Column3() const { return column3_; }
    // Rows drawn bold by their URL (a saved search's new listings) until
    // they are opened or the list is cleared.
    void Emphasise(const std::vector<std::string>& urls);
    bool Emphasised(const std::string& url) const { return emphasised_.count(url) != 0; }
    // The row was opened: neither bold nor marked new any more.
    void Unemphasise(const std::string& url);
    // Whether the cell shows a picture and no text: the main icon and the marks.
    static bool IsPictureColumn(int column);
    static Qt::Alignment ColumnAlignment(int column, const ColumnHeading& column3);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Shown {
        std::array<QString, RESULT_COLUMN_URL + 1> texts;
        QColor colour;
    };
    static Shown ShownFrom(const ListingRow& row);
    const QIcon* Picture(const ListingRow& row, int column) const;

    std::vector<ListingRow> rows_;
    std::unordered_set<std::string> emphasised_;
    std::vector<Shown> shown_;
    ColumnHeading column3_;
    QString column3Text_;
    ListCtrlSort sort_;
    // Main icons 0-3, then camera, escrow, featured, new.
    std::array<QIcon, 8> pictures_;
};

} // namespace kelo::desktop
