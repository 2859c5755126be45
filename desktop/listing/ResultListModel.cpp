/*
 * Keeps each listing row beside a Shown record of its cell texts and row colour. Inserts, clears
 * and sorts change rows_ and shown_ together, so an index means the same row in both. data() reads
 * texts and colour from shown_, and flags and URL from rows_, picking pictures from an icon array
 * built in the constructor. Bold rows come from a set of URLs. The bids column's heading and
 * alignment come from a replaceable heading held in column3_ and its converted text column3Text_.
 */
#include "listing/ResultListModel.h"

#include "base/Artwork.h"
#include "base/DesktopText.h"
#include "base/TimeLeftColours.h"

#include <QBrush>
#include <QFont>

namespace kelo::desktop {
namespace {

// Indexes into pictures_ past the four main icons: camera is 4, then escrow 5, featured 6 and new
// 7. This matches the order of PICTURE_NAMES and PICTURE_MEANINGS.
enum Picture { CAMERA = 4, ESCROW, FEATURED, NEW };

const char* const PICTURE_NAMES[] = {
    "list-primary", "list-secondary", "list-third", "list-fourth",
    "list-camera",  "list-escrow",    "list-featured", "list-new",
};

// What each picture says, for those who cannot see it: the site of the row,
// then the marks.
const char* const PICTURE_MEANINGS[] = {
    "Vanto", "Sorel", "Ferra", "その他のサイト", "写真あり", "エスクロー対応", "注目", "新着",
};

Qt::Alignment AlignmentOf(ColumnAlign align) {
    switch (align) {
    case ColumnAlign::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case ColumnAlign::Center: return Qt::AlignCenter;
    case ColumnAlign::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

} // namespace

ResultListModel::ResultListModel(QObject* parent)
    : QAbstractTableModel(parent), column3_(BidCountHeading()), column3Text_(FromSjis(column3_.text)) {
    for (std::size_t picture = 0; picture < pictures_.size(); ++picture)
        pictures_[picture] = ArtworkIcon(QString::fromLatin1(PICTURE_NAMES[picture]));
}

// With the header's constants this is column 0 and columns 6 up to one before RESULT_COLUMN_COUNT.
// COLUMN_POINT, 8, is among them, but Picture gives it no icon, so its cell shows no picture.
bool ResultListModel::IsPictureColumn(int column) {
    return column == RESULT_COLUMN_MAIN_ICON || (column >= COLUMN_PICTURE && column < RESULT_COLUMN_COUNT);
}

Qt::Alignment ResultListModel::ColumnAlignment(int column, const ColumnHeading& column3) {
    switch (column) {
    case RESULT_COLUMN_TITLE:
    case RESULT_COLUMN_URL: return Qt::AlignLeft | Qt::AlignVCenter;
    case RESULT_COLUMN_PRICE:
    case RESULT_COLUMN_TIME_LEFT: return Qt::AlignRight | Qt::AlignVCenter;
    case RESULT_COLUMN_BIDS: return AlignmentOf(column3.align);
    default: return Qt::AlignCenter;
    }
}

// Runs once per row at insert. Each text column up to and including the URL goes through
// ResultCellText and FromSjis, and the colour comes from the row's time left.
ResultListModel::Shown ResultListModel::ShownFrom(const ListingRow& row) {
    Shown shown;
    for (int column = 0; column <= RESULT_COLUMN_URL; ++column)
        shown.texts[static_cast<std::size_t>(column)] = FromSjis(ResultCellText(row, column));
    shown.colour = TimeLeftQColor(RowColourForTimeLeft(row.timeLeft));
    return shown;
}

// A bad position appends: with 5 rows, -1 or 9 becomes 5. rows_ and shown_ both grow between the
// begin and end calls, so views count the row only after both hold it.
void ResultListModel::InsertRow(int position, const ListingRow& row) {
    if (position < 0 || position > Count())
        position = Count();
    // Converted before the view hears of the row, so that it never sees a half-made one.
    Shown shown = ShownFrom(row);
    beginInsertRows({}, position, position);
    rows_.insert(rows_.begin() + position, row);
    shown_.insert(shown_.begin() + position, std::move(shown));
    endInsertRows();
}

// Only the heading text, the sort's key kind and the column's alignment change. The cell texts in
// shown_ stay as converted at insert, so the data change names TextAlignmentRole alone.
void ResultListModel::ReplaceColumn3(const ColumnHeading& heading) {
    column3_ = heading;
    column3Text_ = FromSjis(heading.text);
    // Names of bidders would all key as 0 and never move.
    sort_.SetNumeric(RESULT_COLUMN_BIDS, heading.text != HighestBidderHeading().text);
    emit headerDataChanged(Qt::Horizontal, RESULT_COLUMN_BIDS, RESULT_COLUMN_BIDS);
    if (!rows_.empty())
        emit dataChanged(index(0, RESULT_COLUMN_BIDS), index(Count() - 1, RESULT_COLUMN_BIDS),
                         {Qt::TextAlignmentRole});
}

void ResultListModel::Emphasise(const std::vector<std::string>& urls) {
    // URLs already in the set change nothing. The font role is signalled for the whole table
    // because any row may match.
    emphasised_.insert(urls.begin(), urls.end());
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(Count() - 1, RESULT_COLUMN_COUNT - 1), {Qt::FontRole});
}

void ResultListModel::Unemphasise(const std::string& url) {
    // Does nothing unless the URL was emphasised. Otherwise every row with that URL, not only the
    // first, loses its new flag and is signalled for both its font and its new-mark picture.
    if (emphasised_.erase(url) == 0)
        return;
    for (std::size_t row = 0; row < rows_.size(); ++row)
        if (rows_[row].url == url) {
            rows_[row].flags &= ~ROW_FLAG_NEW;
            const int at = static_cast<int>(row);
            emit dataChanged(index(at, 0), index(at, RESULT_COLUMN_COUNT - 1), {Qt::FontRole, Qt::DecorationRole});
        }
}

void ResultListModel::ClearListing() {
    // The emphasis set is emptied even when there are no rows; the reset is skipped then, as views
    // have nothing to drop.
    emphasised_.clear();
    if (rows_.empty())
        return;
    beginResetModel();
    rows_.clear();
    shown_.clear();
    endResetModel();
}

void ResultListModel::SortByColumn(int column) {
    // order[place] holds the old index of the row that goes to place, and newPlace is its inverse,
    // used to move persistent indexes such as the selection. With order {2, 0, 1}, old row 2 goes
    // first, so newPlace becomes {1, 2, 0}. The reordering sits between the two layout signals.
    const std::vector<std::size_t> order = sort_.OnColumnClick(column, rows_);
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<ListingRow> rows;
    std::vector<Shown> shown;
    rows.reserve(order.size());
    shown.reserve(order.size());
    std::vector<int> newPlace(order.size());
    for (std::size_t place = 0; place < order.size(); ++place) {
        rows.push_back(std::move(rows_[order[place]]));
        shown.push_back(std::move(shown_[order[place]]));
        newPlace[order[place]] = static_cast<int>(place);
    }
    rows_ = std::move(rows);
    shown_ = std::move(shown);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before)
        after.append(index(newPlace[static_cast<std::size_t>(old.row())], old.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int ResultListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }

int ResultListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : RESULT_COLUMN_COUNT;
}

const QIcon* ResultListModel::Picture(const ListingRow& row, int column) const {
    switch (column) {
    // The row's flag bits under ROW_ICON_MASK select one of the main icons by index.
    case RESULT_COLUMN_MAIN_ICON: return &pictures_[row.flags & ROW_ICON_MASK];
    case COLUMN_PICTURE: return (row.flags & ROW_FLAG_PICTURE) ? &pictures_[CAMERA] : nullptr;
    case COLUMN_ESCROW: return (row.flags & ROW_FLAG_ESCROW) ? &pictures_[ESCROW] : nullptr;
    case COLUMN_FEATURED: return (row.flags & ROW_FLAG_FEATURED) ? &pictures_[FEATURED] : nullptr;
    case COLUMN_NEW: return (row.flags & ROW_FLAG_NEW) ? &pictures_[NEW] : nullptr;
    default: return nullptr;
    }
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // Columns past the URL have no text of their own and answer an empty string.
        return column <= RESULT_COLUMN_URL ? QVariant(shown_[row].texts[static_cast<std::size_t>(column)])
                                           : QVariant(QString());
    case Qt::ToolTipRole:
        // Long titles are cut at the column's edge.
        return column == RESULT_COLUMN_TITLE ? QVariant(shown_[row].texts[RESULT_COLUMN_TITLE]) : QVariant();
    case Qt::DecorationRole: {
        const QIcon* picture = Picture(rows_[row], column);
        return picture ? QVariant(*picture) : QVariant();
    }
    case Qt::AccessibleTextRole:
        if (!IsPictureColumn(column))
            return {};
        if (const QIcon* picture = Picture(rows_[row], column))
            return QString::fromUtf8(PICTURE_MEANINGS[picture - pictures_.data()]);
        return QString();
    case Qt::ForegroundRole:
        return shown_[row].colour.isValid() ? QVariant(QBrush(shown_[row].colour)) : QVariant();
    case Qt::TextAlignmentRole: return static_cast<int>(ColumnAlignment(column, column3_));
    case Qt::FontRole: {
        if (emphasised_.empty() || !emphasised_.count(rows_[row].url))
            return {};
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    default: return {};
    }
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= RESULT_COLUMN_COUNT)
        return {};
    static const QString HEADINGS[] = {
        QString(),          QStringLiteral("商品名"), QStringLiteral("現在価格"), QString(),
        QStringLiteral("残り時間"), QStringLiteral("URL"),  QStringLiteral("写"),     QStringLiteral("エ"),
        QStringLiteral("プ"),   QStringLiteral("注"),   QStringLiteral("新"),
    };
    // The picture columns' headings spelt out; the one-letter headings are
    // what the eye reads.
    static const QString SPOKEN_HEADINGS[] = {
        QStringLiteral("サイト"), {}, {}, {}, {}, {}, QStringLiteral("写真"), QStringLiteral("エスクロー"), {},
        QStringLiteral("注目"), QStringLiteral("新着"),
    };
    if (role == Qt::DisplayRole)
        return section == RESULT_COLUMN_BIDS ? column3Text_ : HEADINGS[section];
    if (role == Qt::AccessibleTextRole && !SPOKEN_HEADINGS[section].isEmpty())
        return SPOKEN_HEADINGS[section];
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(ColumnAlignment(section, column3_));
    return {};
}

} // namespace kelo::desktop
