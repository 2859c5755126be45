#include "controls/KeywordBox.h"

#include <QAbstractItemView>
#include <QStandardItemModel>

namespace kelo::desktop {
namespace {

// Entries are ordered by their case-folded text, so "abc" and "ABC" sit
// together as a typed keyword's alphabetical insertion expects.
constexpr int SORT_KEY_ROLE = Qt::UserRole + 1;

} // namespace

KeywordBox::KeywordBox(int listHeight, QWidget* parent) : QComboBox(parent), listHeight_(listHeight) {
    setEditable(true);
    setInsertPolicy(QComboBox::InsertAlphabetically);
    if (auto* items = qobject_cast<QStandardItemModel*>(model())) {
        items->setSortRole(SORT_KEY_ROLE);
        // Entries added by the program (not typed) are put in order too.
        connect(items, &QAbstractItemModel::rowsInserted, this, &KeywordBox::KeepSorted);
    }
}

void KeywordBox::KeepSorted(const QModelIndex& parent, int first, int last) {
    if (sorting_ || parent.isValid())
        return;
    sorting_ = true;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, modelColumn());
        model()->setData(index, index.data(Qt::DisplayRole).toString().toCaseFolded(), SORT_KEY_ROLE);
    }
    model()->sort(modelColumn());
    sorting_ = false;
}

void KeywordBox::showPopup() {
    // The list shows as many whole rows as fit the height the box was given.
    const int row = view()->sizeHintForRow(0);
    if (row > 0) {
        const int frame = 2 * view()->frameWidth() + 4;
        setMaxVisibleItems(qMax(1, (listHeight_ - frame) / row));
    }
    QComboBox::showPopup();
}

} // namespace kelo::desktop
