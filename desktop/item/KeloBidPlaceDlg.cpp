/*
 * A modal dialog that shows a Shift_JIS message from the bid exchange and, in re-bid mode, an
 * amount field. ShowBidPlace sets mode_ and fills every widget before exec(), so one instance can
 * be shown again and again. The default button goes through the overridden accept, which checks
 * the amount in re-bid mode and, on refusal, keeps the dialog open with the reason in red. Only an
 * accepted dialog writes the field back to the caller's amount; the stop button rejects and leaves
 * it untouched.
 */
#include "item/KeloBidPlaceDlg.h"

#include "base/DesktopText.h"
#include "base/DialogUnits.h"
#include "item/BidEntryCheck.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kelo::desktop {

KeloBidPlaceDlg::KeloBidPlaceDlg(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("bidPlaceDialog"));
    setWindowTitle(QStringLiteral("入札確認"));
    // The title bar carries no close box, so the dialog is closed through its own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(DialogFont());
    setFixedSize(DialogUnitsX(277), DialogUnitsY(226));

    auto* group = new QGroupBox(QStringLiteral("ﾒｯｾｰｼﾞ"), this);
    group->setGeometry(DialogRect(7, 5, 263, 172));
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("bidPlaceMessage"));
    // The site's figures are lined up with blanks: the fixed-pitch dialog
    // font keeps the colons under each other.
    message_->setGeometry(DialogRect(14, 18, 249, 154));
    message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    message_->setWordWrap(true);
    // Plain text, so anything tag-like in the site's message is shown as it stands rather than
    // read as markup.
    message_->setTextFormat(Qt::PlainText);

    amountLabel_ = new QLabel(QStringLiteral("再入札額"), this);
    amountLabel_->setGeometry(DialogRect(9, 186, 40, 10));
    amount_ = new QLineEdit(this);
    amount_->setObjectName(QStringLiteral("rebidAmount"));
    amount_->setGeometry(DialogRect(50, 184, 80, 12));
    amount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    refusal_ = new QLabel(this);
    refusal_->setObjectName(QStringLiteral("bidPlaceRefusal"));
    refusal_->setGeometry(DialogRect(7, 200, 152, 20));
    refusal_->setWordWrap(true);
    refusal_->setStyleSheet(QStringLiteral("color: #c00000;"));

    ok_ = new QPushButton(QStringLiteral("入札"), this);
    ok_->setObjectName(QStringLiteral("bidPlaceOk"));
    ok_->setGeometry(DialogRect(166, 205, 50, 14));
    ok_->setDefault(true);
    stop_ = new QPushButton(QStringLiteral("中止"), this);
    stop_->setObjectName(QStringLiteral("bidPlaceStop"));
    stop_->setGeometry(DialogRect(220, 205, 50, 14));
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(stop_, &QPushButton::clicked, this, &QDialog::reject);
}

bool KeloBidPlaceDlg::ShowBidPlace(BidPlaceMode mode, std::string_view message, std::string& amount) {
    mode_ = mode;
    message_->setText(FromSjis(message));
    // A refusal left from an earlier showing must not greet the next one.
    refusal_->clear();
    const bool rebid = mode == BidPlaceMode::Rebid;
    ok_->setText(rebid ? QStringLiteral("再入札") : QStringLiteral("確認"));
    amountLabel_->setVisible(rebid);
    amount_->setVisible(rebid);
    amount_->setEnabled(rebid);
    // Emptied in confirm mode so an amount from an earlier re-bid is not left in the hidden field.
    amount_->setText(rebid ? FromSjis(amount) : QString());
    if (rebid) {
        amount_->setFocus();
        amount_->selectAll();
    } else {
        ok_->setFocus();
    }
    // Accepted comes back only after accept() has let the amount through.
    if (exec() != QDialog::Accepted)
        return false;
    // In confirm mode, or when stopped, the caller's amount keeps the value it came in with.
    if (rebid)
        amount = ToSjis(amount_->text());
    return true;
}

void KeloBidPlaceDlg::accept() {
    if (mode_ == BidPlaceMode::Rebid) {
        int value = 0;
        std::string refusal;
        // The parsed value is not used: the caller gets the field's text as it stands.
        if (!CheckRebidAmount(ToSjis(amount_->text()), value, refusal)) {
            refusal_->setText(FromSjis(refusal));
            amount_->setFocus();
            amount_->selectAll();
            return;
        }
    }
    QDialog::accept();
}

} // namespace kelo::desktop
