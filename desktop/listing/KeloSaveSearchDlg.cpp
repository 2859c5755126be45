/*
 * Lays out the save-search dialog in dialog units and runs it modally through ShowSaveSearch. That
 * call fills the fields from the caller's values and writes them back only on OK. The interval box
 * keeps each minute value of SAVED_SEARCH_INTERVALS as item data, so the choice is read back as a
 * number, not as text. OK stays disabled while the name is blank.
 */
#include "listing/KeloSaveSearchDlg.h"

#include "base/DialogControls.h"
#include "base/DialogUnits.h"
#include "listing/SavedSearches.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <iterator>

namespace kelo::desktop {
namespace {

QString IntervalText(int minutes) {
    // Zero minutes means the search runs only by hand; 15 gives "15分ごと".
    return minutes == 0 ? QStringLiteral("手動で実行") : QStringLiteral("%1分ごと").arg(minutes);
}

} // namespace

KeloSaveSearchDlg::KeloSaveSearchDlg(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("saveSearchDialog"));
    setWindowTitle(QStringLiteral("この検索を保存"));
    setFont(DialogFont());
    setFixedSize(DialogUnitsX(260), DialogUnitsY(92));

    searched_ = Place(new QLabel(this), 7, 7, 246, 10, "searched");
    Text(this, QStringLiteral("名前:"), 7, 23, 40, 10);
    name_ = Edit(this, "savedSearchName", 50, 21, 203, 12);
    Text(this, QStringLiteral("実行:"), 7, 41, 40, 10);
    interval_ = Place(new QComboBox(this), 50, 39, 90, 12, "savedSearchInterval");
    for (int minutes : SAVED_SEARCH_INTERVALS)
        interval_->addItem(IntervalText(minutes), minutes);

    ok_ = Place(new QPushButton(QStringLiteral("OK"), this), 149, 71, 50, 14, "okButton");
    ok_->setDefault(true);
    cancel_ = Place(new QPushButton(QStringLiteral("CANCEL"), this), 203, 71, 50, 14, "cancelButton");
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // A saved search without a name could not be told from the others.
    connect(name_, &QLineEdit::textChanged, this,
            [this](const QString& text) { ok_->setEnabled(!text.trimmed().isEmpty()); });
}

bool KeloSaveSearchDlg::ShowSaveSearch(const QString& searched, QString& name, int& intervalMinutes) {
    // Eliding in the middle keeps both ends of a long search visible; the whole text goes into the
    // tool tip.
    searched_->setText(fontMetrics().elidedText(searched, Qt::ElideMiddle, searched_->width()));
    searched_->setToolTip(searched);
    name_->setText(name);
    // setText sends textChanged only when the text changes, so OK's state is set here for a name
    // equal to the field's previous text.
    ok_->setEnabled(!name.trimmed().isEmpty());
    const int at = interval_->findData(intervalMinutes);
    // An interval that is not among the offered ones falls back to the first entry.
    interval_->setCurrentIndex(at < 0 ? 0 : at);
    name_->setFocus();
    name_->selectAll();
    if (exec() != QDialog::Accepted)
        return false;
    // The trimmed name is returned; on Cancel the caller's name and minutes are left unchanged.
    name = name_->text().trimmed();
    intervalMinutes = interval_->currentData().toInt();
    return true;
}

} // namespace kelo::desktop
