/*
 * Fills a sortable list that allows several selected rows from the favourites and the values
 * stored for their latest check. Button clicks, double clicks and in-place name edits become calls
 * on the Favorites object or signals to the owner. Each row keeps the core's name and URL as raw
 * bytes in custom roles on the name column, so commands work on the core's own strings and not on
 * the converted display text. Reload rebuilds every row and restores the selection by name, and it
 * runs again after each rename or deletion. The filling_ flag stops the list's own item changes
 * during a reload from counting as renames.
 */
#include "collections/KeloFavoritesEditDlg.h"

#include "base/DesktopText.h"
#include "base/DialogUnits.h"
#include "base/TimeLeftColours.h"
#include "collections/Favorites.h"
#include "collections/FavoritesExport.h"
#include "listing/ListCtrlSort.h"
#include "net/SiteClock.h"
#include "net/TimeLeft.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kelo::desktop {
namespace {

// Stored as byte arrays and not as display text, so NameOf and UrlOf return the core's strings
// however the name column's text is later edited.
constexpr int NAME_ROLE = Qt::UserRole;      // the core's name, byte for byte
constexpr int URL_ROLE = Qt::UserRole + 1;   // the core's URL
// Only the price, bids and time-left columns get this key, which Reload takes from
// TimeLeftSortKey.
constexpr int SORT_ROLE = Qt::UserRole + 2;  // numeric key of a number column

// Number columns sort by their value, the others by their text.
class FavoriteItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // When both rows carry a key in the sort column, they compare as integers: keys 900 and 1200
    // put 900 first, where a text compare would put "1200" first. If either row has no key, the
    // base class compares the text.
    bool operator<(const QTreeWidgetItem& other) const override {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        const QVariant mine = data(column, SORT_ROLE);
        const QVariant theirs = other.data(column, SORT_ROLE);
        if (mine.isValid() && theirs.isValid())
            return mine.toInt() < theirs.toInt();
        return QTreeWidgetItem::operator<(other);
    }
};

const QStringList HEADINGS{QStringLiteral("名前"),     QStringLiteral("現在価格"), QStringLiteral("入札"),
                           QStringLiteral("残り時間"), QStringLiteral("状態"),     QStringLiteral("調査日時")};

// The default confirmation, with the count shown in the question; SetDeleteConfirmation can
// replace it.
bool AskBeforeDeleting(QWidget* owner, int count) {
    return QMessageBox::question(owner, QStringLiteral("Kelo"),
                                 QStringLiteral("選択した%1件のお気に入りを削除しますか?").arg(count)) ==
           QMessageBox::Yes;
}

} // namespace

KeloFavoritesEditDlg::KeloFavoritesEditDlg(Favorites& favorites, QWidget* owner)
    : QDialog(owner), favorites_(favorites) {
    setObjectName(QStringLiteral("favoritesEditDialog"));
    setWindowTitle(QStringLiteral("お気に入りの編集"));
    setFont(DialogFont());
    // Deletion asks through this function and not directly, so the question can be swapped out.
    confirmDelete_ = [this](int count) { return AskBeforeDeleting(this, count); };

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("favoritesEditList"));
    list_->setColumnCount(COLUMN_COUNT);
    list_->setHeaderLabels(HEADINGS);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    // Extended selection is needed because delete and battle take several rows while rename, open
    // and schedule need exactly one; edits start only from the edit key or the rename button.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::EditKeyPressed);
    list_->setSortingEnabled(true);
    list_->sortByColumn(COLUMN_NAME, Qt::AscendingOrder);
    // Initial pixel widths, one for each column, in Column order.
    constexpr int WIDTHS[COLUMN_COUNT] = {240, 80, 50, 70, 80, 160};
    for (int column = 0; column < COLUMN_COUNT; ++column)
        list_->header()->resizeSection(column, WIDTHS[column]);

    auto make = [this](const QString& text, const char* name) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        // With autoDefault off, none of these buttons becomes the dialog's default, so Return does
        // not click one.
        button->setAutoDefault(false);
        return button;
    };
    rename_ = make(QStringLiteral("名前の変更"), "renameButton");
    delete_ = make(QStringLiteral("削除"), "deleteButton");
    open_ = make(QStringLiteral("表示"), "openButton");
    battle_ = make(QStringLiteral("ﾊﾞﾄﾙﾓｰﾄﾞに追加"), "battleButton");
    schedule_ = make(QStringLiteral("予約入札..."), "scheduleButton");
    auto* close = make(QStringLiteral("閉じる"), "closeButton");

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {rename_, delete_, open_, battle_, schedule_})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    resize(760, 420);

    // Closing only accepts: renames and deletions have already been applied to Favorites by then.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &KeloFavoritesEditDlg::UpdateButtons);
    connect(list_, &QTreeWidget::itemChanged, this, &KeloFavoritesEditDlg::OnItemChanged);
    // A double click opens that row whatever else is selected.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        emit openRequested(NameOf(item));
    });
    connect(rename_, &QPushButton::clicked, this, [this] {
        // The current row is edited only if it is also selected, which keeps the edit on the row
        // the buttons refer to.
        if (QTreeWidgetItem* item = list_->currentItem(); item && item->isSelected())
            list_->editItem(item, COLUMN_NAME);
    });
    connect(delete_, &QPushButton::clicked, this, &KeloFavoritesEditDlg::DeleteSelected);
    connect(open_, &QPushButton::clicked, this, [this] {
        // Open and schedule act only when exactly one row is selected, as UpdateButtons enables
        // them; battle sends one signal for each selected row.
        const QList<QTreeWidgetItem*> selected = list_->selectedItems();
        if (selected.size() == 1)
            emit openRequested(NameOf(selected.front()));
    });
    connect(battle_, &QPushButton::clicked, this, [this] {
        for (QTreeWidgetItem* item : list_->selectedItems())
            emit battleRequested(UrlOf(item), NameOf(item));
    });
    connect(schedule_, &QPushButton::clicked, this, [this] {
        const QList<QTreeWidgetItem*> selected = list_->selectedItems();
        if (selected.size() == 1)
            emit scheduleRequested(UrlOf(selected.front()), NameOf(selected.front()));
    });
    Reload();
}

std::string KeloFavoritesEditDlg::NameOf(const QTreeWidgetItem* item) const {
    return item->data(COLUMN_NAME, NAME_ROLE).toByteArray().toStdString();
}

std::string KeloFavoritesEditDlg::UrlOf(const QTreeWidgetItem* item) const {
    return item->data(COLUMN_NAME, URL_ROLE).toByteArray().toStdString();
}

// The selection is saved by raw name before clear() destroys every row. Sorting is off while rows
// are added, so rows are not reordered mid-fill, and turning it back on sorts once by the current
// column.
void KeloFavoritesEditDlg::Reload() {
    QSet<QByteArray> selected;
    for (QTreeWidgetItem* item : list_->selectedItems())
        selected.insert(item->data(COLUMN_NAME, NAME_ROLE).toByteArray());
    // setText and setData on the new rows emit itemChanged; OnItemChanged returns early while this
    // flag is set.
    filling_ = true;
    list_->setSortingEnabled(false);
    list_->clear();
    FavoriteValuesStore store;
    store.Load();
    // One timestamp for the whole fill, so every row's time left is measured from the same moment.
    const long long now = SiteNowMs();
    for (const FavoriteRecord& record : CollectFavoriteRecords(favorites_, store)) {
        const FavoriteValues& values = record.values;
        auto* item = new FavoriteItem(list_);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        // A favourite that is gone shows its state text in the time-left column instead of a
        // countdown, and that text then also feeds the column's sort key and the row colour.
        const std::string timeLeft =
            values.state == FavoriteState::Gone ? FavoriteStateText(values.state) : FavoriteTimeLeft(values, now);
        item->setText(COLUMN_NAME, FromSjis(record.name));
        item->setText(COLUMN_PRICE, FromSjis(values.price));
        item->setText(COLUMN_BIDS, FromSjis(values.bids));
        item->setText(COLUMN_TIME_LEFT, FromSjis(timeLeft));
        item->setText(COLUMN_STATE, FromSjis(FavoriteStateText(values.state)));
        item->setText(COLUMN_CHECKED, QString::fromStdString(FormatLocalTime(values.checkedMs, true)));
        item->setData(COLUMN_NAME, NAME_ROLE, QByteArray::fromStdString(record.name));
        item->setData(COLUMN_NAME, URL_ROLE, QByteArray::fromStdString(values.url));
        item->setData(COLUMN_PRICE, SORT_ROLE, TimeLeftSortKey(values.price));
        item->setData(COLUMN_BIDS, SORT_ROLE, TimeLeftSortKey(values.bids));
        item->setData(COLUMN_TIME_LEFT, SORT_ROLE, TimeLeftSortKey(timeLeft));
        for (int column : {COLUMN_PRICE, COLUMN_BIDS, COLUMN_TIME_LEFT})
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        // Rows that are over use the palette's disabled text colour, and others use a colour
        // chosen from the time left. Unchecked rows, or an invalid colour, keep the default
        // foreground.
        const QColor colour = values.Over() ? palette().color(QPalette::Disabled, QPalette::Text)
                                            : TimeLeftQColor(RowColourForTimeLeft(timeLeft));
        if (colour.isValid() && values.state != FavoriteState::Unchecked)
            for (int column = 0; column < COLUMN_COUNT; ++column)
                item->setForeground(column, colour);
        // Matching is by raw name, so a row whose name changed since the last fill comes back
        // unselected.
        item->setSelected(selected.contains(QByteArray::fromStdString(record.name)));
    }
    list_->setSortingEnabled(true);
    filling_ = false;
    UpdateButtons();
}

void KeloFavoritesEditDlg::UpdateButtons() {
    const int count = static_cast<int>(list_->selectedItems().size());
    rename_->setEnabled(count == 1);
    delete_->setEnabled(count > 0);
    open_->setEnabled(count == 1);
    battle_->setEnabled(count > 0);
    schedule_->setEnabled(count == 1);
}

// itemChanged fires for any data change in any column; only an edit of the name column outside a
// reload counts. The comparison is made in the core's encoding, so an edit that ends with the same
// name does nothing.
void KeloFavoritesEditDlg::OnItemChanged(QTreeWidgetItem* item, int column) {
    if (filling_ || column != COLUMN_NAME)
        return;
    const std::string name = NameOf(item);
    const std::string wanted = ToSjis(item->text(COLUMN_NAME));
    if (wanted == name)
        return;
    // An empty result means the rename failed; otherwise it is the name actually used.
    const std::string used = favorites_.RenameFavorite(name, wanted);
    if (used.empty()) {
        QMessageBox::warning(this, QStringLiteral("Kelo"),
                             QStringLiteral("「%1」の名前を変更できませんでした。同じ名前のお気に入りがあるか、"
                                            "ファイルの名前を変更できません。")
                                 .arg(FromSjis(name)));
    }
    // The list shows the name the file system took (made safe), or the old one.
    QMetaObject::invokeMethod(this, &KeloFavoritesEditDlg::Reload, Qt::QueuedConnection);
    // The reload is queued so the list is not cleared while its itemChanged for this row is still
    // being handled; listeners are told only after a successful rename.
    if (!used.empty())
        emit favoritesChanged();
}

// An empty selection or a declined confirmation returns before anything changes. Otherwise each
// selected name goes to DeleteFavorite, and then the list is rebuilt and listeners are told once.
void KeloFavoritesEditDlg::DeleteSelected() {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty() || !confirmDelete_(static_cast<int>(selected.size())))
        return;
    std::vector<std::string> names;
    for (const QTreeWidgetItem* item : selected)
        names.push_back(NameOf(item));
    for (const std::string& name : names)
        favorites_.DeleteFavorite(name);
    Reload();
    emit favoritesChanged();
}

} // namespace kelo::desktop
