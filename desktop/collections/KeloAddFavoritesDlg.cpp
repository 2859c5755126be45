/*
 * Builds a fixed-size dialog laid out in dialog units. ShowAddFavorite fills it from a
 * FavoriteEntry and runs it modally, and only on OK does it write the user's name and tick back
 * into the entry.
 */
#include "collections/KeloAddFavoritesDlg.h"

#include "base/DesktopText.h"
#include "base/DialogUnits.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kelo::desktop {

KeloAddFavoritesDlg::KeloAddFavoritesDlg(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("addFavoritesDialog"));
    setWindowTitle(QStringLiteral("お気に入りに追加"));
    setFont(DialogFont());
    // The size is fixed because every control sits at an absolute rectangle that would not follow
    // a resize.
    setFixedSize(DialogUnitsX(260), DialogUnitsY(78));

    url_ = new QLabel(this);
    url_->setObjectName(QStringLiteral("favoriteUrl"));
    url_->setGeometry(DialogRect(7, 7, 246, 10));
    url_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("favoriteName"));
    name_->setGeometry(DialogRect(7, 21, 246, 12));
    // The controls are created in the order the tab key should visit them.
    watchList_ = new QCheckBox(QStringLiteral("ﾏｲｵｰｸｼｮﾝに追加する"), this);
    watchList_->setObjectName(QStringLiteral("favoriteWatchList"));
    watchList_->setGeometry(DialogRect(7, 40, 120, 10));

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("okButton"));
    ok_->setGeometry(DialogRect(149, 57, 50, 14));
    // As the default button, OK accepts when Enter is pressed in the name field.
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("CANCEL"), this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setGeometry(DialogRect(203, 57, 50, 14));
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

bool KeloAddFavoritesDlg::ShowAddFavorite(FavoriteEntry& entry) {
    const QString url = FromSjis(entry.url);
    // The label's width comes from its geometry above, so the middle elision fits the dialog; the
    // full URL stays in the tooltip.
    url_->setText(fontMetrics().elidedText(url, Qt::ElideMiddle, url_->width()));
    url_->setToolTip(url);
    name_->setText(FromSjis(entry.name));
    watchList_->setChecked(entry.watchList);
    // Focus and selection go to the name, so typing replaces the proposed title.
    name_->setFocus();
    name_->selectAll();
    // Cancel, or closing the dialog, leaves the entry untouched.
    if (exec() != QDialog::Accepted)
        return false;
    // Only the name is converted back to Shift_JIS; the URL is never written.
    entry.name = ToSjis(name_->text());
    entry.watchList = watchList_->isChecked();
    return true;
}

} // namespace kelo::desktop
