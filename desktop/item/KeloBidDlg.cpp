/*
 * Builds the bid dialog's controls at fixed dialog-unit positions and, on each showing, fills them
 * from a BidEntry. It copies the amount, password, quantity and comment back only when the dialog
 * ends accepted. Both the bid button and Enter (the bid button is the default) reach the
 * overridden accept(). accept() keeps the dialog open while the comment or the amount and quantity
 * fail their checks, so ShowBidDialog sees Accepted only for entries that passed.
 */
#include "item/KeloBidDlg.h"

#include "base/DesktopText.h"
#include "base/DialogControls.h"
#include "item/BidEntryCheck.h"
#include "item/TextLimit.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace kelo::desktop {

KeloBidDlg::KeloBidDlg(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("bidDialog"));
    setWindowTitle(QStringLiteral("入札"));
    // No close box: the dialog ends with one of its buttons or Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(DialogFont());
    setFixedSize(DialogUnitsX(301), DialogUnitsY(100));

    title_ = Text(this, QString(), 7, 6, 287, 10, Qt::AlignLeft | Qt::AlignVCenter);
    title_->setObjectName(QStringLiteral("bidTitle"));
    Rule(this, 7, 18, 287);

    Text(this, QStringLiteral("入札金額"), 7, 27, 40, 10, Qt::AlignLeft | Qt::AlignVCenter);
    amount_ = Edit(this, "bidAmount", 50, 25, 80, 12, Qt::AlignRight);
    Text(this, QStringLiteral("ﾊﾟｽﾜｰﾄﾞ"), 150, 27, 40, 10, Qt::AlignLeft | Qt::AlignVCenter);
    password_ = Edit(this, "bidPassword", 194, 25, 100, 12);
    // Like the options dialog's password fields: the password is not shown.
    password_->setEchoMode(QLineEdit::Password);

    Text(this, QStringLiteral("個数"), 7, 43, 40, 10, Qt::AlignLeft | Qt::AlignVCenter);
    quantity_ = Edit(this, "bidQuantity", 50, 41, 40, 12, Qt::AlignRight);
    notify_ = new QCheckBox(QStringLiteral("高値更新時の通知"), this);
    notify_->setGeometry(DialogRect(100, 42, 94, 10));
    addFavorite_ = new QCheckBox(QStringLiteral("お気に入りに追加"), this);
    addFavorite_->setGeometry(DialogRect(198, 42, 96, 10));
    // Neither is offered by the bid exchange; they show what is not there yet.
    notify_->setEnabled(false);
    addFavorite_->setEnabled(false);
    notify_->setToolTip(QStringLiteral("高値更新はﾊﾞﾄﾙﾓｰﾄﾞが知らせます(ｵﾌﾟｼｮﾝのｱﾌﾟﾘｹｰｼｮﾝﾍﾟｰｼﾞ)。"));
    addFavorite_->setToolTip(QStringLiteral("お気に入りにはﾎﾞﾀﾝﾊﾞｰやﾘｽﾄのﾒﾆｭｰから追加します。"));

    Text(this, QStringLiteral("ｺﾒﾝﾄ"), 7, 59, 40, 10, Qt::AlignLeft | Qt::AlignVCenter);
    comment_ = Edit(this, "bidComment", 50, 57, 244, 12);
    comment_->setMaxLength(COMMENT_LIMIT);

    refusal_ = Text(this, QString(), 7, 76, 176, 18, Qt::AlignLeft | Qt::AlignVCenter);
    refusal_->setObjectName(QStringLiteral("bidRefusal"));
    refusal_->setWordWrap(true);
    refusal_->setStyleSheet(QStringLiteral("color: #c00000;"));

    bid_ = new QPushButton(QStringLiteral("入札"), this);
    bid_->setObjectName(QStringLiteral("bidButton"));
    bid_->setGeometry(DialogRect(190, 79, 50, 14));
    bid_->setDefault(true);
    stop_ = new QPushButton(QStringLiteral("中止"), this);
    stop_->setObjectName(QStringLiteral("stopButton"));
    stop_->setGeometry(DialogRect(244, 79, 50, 14));
    // Goes through the overridden accept(), so a click cannot close the dialog past the checks.
    connect(bid_, &QPushButton::clicked, this, &QDialog::accept);
    connect(stop_, &QPushButton::clicked, this, &QDialog::reject);
}

bool KeloBidDlg::ShowBidDialog(BidEntry& entry) {
    title_->setText(FromSjis(entry.title));
    title_->setToolTip(title_->text());
    amount_->setText(FromSjis(entry.amount));
    password_->setText(FromSjis(entry.password));
    quantity_->setText(FromSjis(entry.quantity));
    SetLimitedText(comment_, COMMENT_LIMIT, FromSjis(entry.comment));
    refusal_->clear();
    amount_->setFocus();
    // On "中止" or Esc the entry is left untouched; what was typed stays in the fields only until
    // the next showing overwrites it.
    if (exec() != QDialog::Accepted)
        return false;
    // The title is not written back; the password is not checked in accept().
    entry.amount = ToSjis(amount_->text());
    entry.password = ToSjis(password_->text());
    entry.quantity = ToSjis(quantity_->text());
    entry.comment = ToSjis(comment_->text());
    return true;
}

void KeloBidDlg::accept() {
    // The comment is checked first: while RefusedAsTooLong reports it, nothing else is checked and
    // the dialog stays open.
    if (RefusedAsTooLong(comment_, COMMENT_LIMIT))
        return;
    // A fresh entry with only the two fields CheckBidEntry is given here; the dialog's own entry
    // is written only in ShowBidDialog.
    BidEntry entry;
    entry.amount = ToSjis(amount_->text());
    entry.quantity = ToSjis(quantity_->text());
    int amount = 0;
    int quantity = 0;
    std::string refusal;
    if (!CheckBidEntry(entry, amount, quantity, refusal)) {
        refusal_->setText(FromSjis(refusal));
        // When ParseBidNumber accepts the amount text, the refusal is put on the quantity;
        // otherwise on the amount. For example, amount "abc" selects the amount field, and amount
        // "1000" with a refused quantity selects the quantity field.
        QLineEdit* wrong = ParseBidNumber(entry.amount, amount) ? quantity_ : amount_;
        wrong->setFocus();
        wrong->selectAll();
        return;
    }
    // Only this call closes the dialog as Accepted.
    QDialog::accept();
}

} // namespace kelo::desktop
