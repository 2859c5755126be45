/*
 * A modal dialog that edits a scheduled bid: its top amount, quantity, how many seconds before the
 * end to bid, and an optional group. SetBid loads a copy of the bid into bid_ and the fields,
 * SetActions hands over the schedule and cancel callbacks, and SetGroups fills the group list
 * along with a check that may warn. accept checks the entries in order: amount and quantity, then
 * lead time, then the group warning, then the schedule callback. A refusal at any step is shown in
 * the red line and keeps the dialog open. It closes with SCHEDULED or CANCELLED, or is rejected by
 * the close button.
 */
#include "item/KeloScheduleBidDlg.h"

#include "base/DesktopText.h"
#include "base/DialogControls.h"
#include "item/BidDialog.h"
#include "item/BidEntryCheck.h"

#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kelo::desktop {
namespace {

// The accepted lead time runs from 1 to 600 seconds; the label and the refusal both show these
// bounds.
constexpr int MIN_LEAD_SECONDS = 1;
constexpr int MAX_LEAD_SECONDS = 600;

} // namespace

KeloScheduleBidDlg::KeloScheduleBidDlg(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("scheduleBidDialog"));
    setWindowTitle(QStringLiteral("予約入札"));
    // No close box: the dialog is left through its three buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(DialogFont());
    setFixedSize(DialogUnitsX(261), DialogUnitsY(132));

    title_ = Text(this, QString(), 7, 6, 247, 10, Qt::AlignLeft | Qt::AlignVCenter);
    title_->setObjectName(QStringLiteral("scheduleTitle"));
    Rule(this, 7, 18, 247);

    Text(this, QStringLiteral("最高入札額"), 7, 27, 56, 10, Qt::AlignLeft | Qt::AlignVCenter);
    amount_ = Edit(this, "scheduleAmount", 66, 25, 70, 12, Qt::AlignRight);
    Text(this, QStringLiteral("個数"), 148, 27, 40, 10, Qt::AlignLeft | Qt::AlignVCenter);
    quantity_ = Edit(this, "scheduleQuantity", 194, 25, 40, 12, Qt::AlignRight);

    Text(this, QStringLiteral("何秒前に入札"), 7, 43, 56, 10, Qt::AlignLeft | Qt::AlignVCenter);
    lead_ = Edit(this, "scheduleLead", 66, 41, 40, 12, Qt::AlignRight);
    Text(this, QStringLiteral("秒前 (%1～%2)").arg(MIN_LEAD_SECONDS).arg(MAX_LEAD_SECONDS), 110, 43, 80, 10,
         Qt::AlignLeft | Qt::AlignVCenter);

    Text(this, QStringLiteral("終了日時"), 7, 59, 56, 10, Qt::AlignLeft | Qt::AlignVCenter);
    end_ = Text(this, QString(), 66, 59, 120, 10, Qt::AlignLeft | Qt::AlignVCenter);
    end_->setObjectName(QStringLiteral("scheduleEnd"));

    Text(this, QStringLiteral("ｸﾞﾙｰﾌﾟ"), 7, 75, 56, 10, Qt::AlignLeft | Qt::AlignVCenter);
    group_ = new QComboBox(this);
    group_->setObjectName(QStringLiteral("scheduleGroup"));
    group_->setEditable(true);
    // A typed group name is not added to the list; it is read as free text from currentText.
    group_->setInsertPolicy(QComboBox::NoInsert);
    group_->setGeometry(DialogRect(66, 73, 110, 14));
    group_->setToolTip(QStringLiteral("同じｸﾞﾙｰﾌﾟの商品は終了の早い順に入札し、どれか1つを落札したら残りは入札しません"));
    Text(this, QStringLiteral("(空欄: ｸﾞﾙｰﾌﾟなし)"), 180, 75, 74, 10, Qt::AlignLeft | Qt::AlignVCenter);

    refusal_ = Text(this, QString(), 7, 88, 247, 18, Qt::AlignLeft | Qt::AlignVCenter);
    refusal_->setObjectName(QStringLiteral("scheduleRefusal"));
    refusal_->setWordWrap(true);
    refusal_->setStyleSheet(QStringLiteral("color: #c00000;"));

    schedule_ = new QPushButton(QStringLiteral("予約"), this);
    schedule_->setObjectName(QStringLiteral("scheduleButton"));
    // Only a starting position: SetBid moves the button according to whether a cancel is offered.
    schedule_->setGeometry(DialogRect(96, 111, 50, 14));
    schedule_->setDefault(true);
    cancelBid_ = new QPushButton(QStringLiteral("予約取消"), this);
    cancelBid_->setObjectName(QStringLiteral("cancelScheduleButton"));
    cancelBid_->setGeometry(DialogRect(150, 111, 50, 14));
    close_ = new QPushButton(QStringLiteral("閉じる"), this);
    close_->setObjectName(QStringLiteral("closeButton"));
    close_->setGeometry(DialogRect(204, 111, 50, 14));
    connect(schedule_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelBid_, &QPushButton::clicked, this, &KeloScheduleBidDlg::OnCancelBid);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

// A negative time means the end is unknown; any other value is shown in local time, as month, day
// and time, with no year.
QString KeloScheduleBidDlg::EndText(long long endMs) {
    if (endMs < 0)
        return QStringLiteral("不明");
    return QDateTime::fromMSecsSinceEpoch(endMs).toString(QStringLiteral("MM/dd hh:mm:ss"));
}

void KeloScheduleBidDlg::SetBid(const ScheduledBid& bid, bool pending) {
    bid_ = bid;
    title_->setText(FromSjis(bid.title));
    title_->setToolTip(title_->text());
    // A maximum of zero or less leaves the field empty for the user to fill in, while a quantity
    // of zero or less is shown as 1.
    amount_->setText(bid.maxAmount > 0 ? QString::number(bid.maxAmount) : QString());
    quantity_->setText(QString::number(bid.quantity > 0 ? bid.quantity : 1));
    lead_->setText(QString::number(bid.leadSeconds));
    end_->setText(EndText(bid.endMs));
    group_->setEditText(FromSjis(bid.group));
    refusal_->clear();
    // A new bid must get its group warning again, even for entries that match the last ones.
    warnedFor_.clear();
    cancelBid_->setVisible(pending);
    // No gap in the row of buttons where the cancel is not offered.
    schedule_->setGeometry(pending ? DialogRect(96, 111, 50, 14) : DialogRect(150, 111, 50, 14));
    amount_->setFocus();
}

void KeloScheduleBidDlg::SetActions(ScheduleAction schedule, CancelAction cancel) {
    scheduleAction_ = std::move(schedule);
    cancelAction_ = std::move(cancel);
}

void KeloScheduleBidDlg::SetGroups(const QStringList& names, GroupCheck check) {
    // clear() would empty the edit text as well, so the typed group is saved and put back.
    const QString typed = group_->currentText();
    group_->clear();
    group_->addItems(names);
    group_->setEditText(typed);
    groupCheck_ = std::move(check);
}

// With a null field the focus stays where it is, as for the warnings and the callbacks' refusals.
void KeloScheduleBidDlg::Refuse(const QString& text, QLineEdit* field) {
    refusal_->setText(text);
    if (field) {
        field->setFocus();
        field->selectAll();
    }
}

void KeloScheduleBidDlg::accept() {
    BidEntry entry;
    entry.amount = ToSjis(amount_->text());
    entry.quantity = ToSjis(quantity_->text());
    int amount = 0;
    int quantity = 0;
    std::string refusal;
    if (!CheckBidEntry(entry, amount, quantity, refusal)) {
        // An amount that parses means the failure is put down to the quantity, so focus goes
        // there; an amount like "abc" sends the focus to the amount field.
        Refuse(FromSjis(refusal), ParseBidNumber(entry.amount, amount) ? quantity_ : amount_);
        return;
    }
    int lead = 0;
    // Lead times such as 0 or 601 are refused, as is a text that does not parse.
    if (!ParseBidNumber(ToSjis(lead_->text()), lead) || lead < MIN_LEAD_SECONDS || lead > MAX_LEAD_SECONDS) {
        Refuse(QStringLiteral("何秒前に入札は%1から%2までの数字で入力してください。")
                   .arg(MIN_LEAD_SECONDS)
                   .arg(MAX_LEAD_SECONDS),
               lead_);
        return;
    }
    // The check works on a copy, so a refused schedule leaves bid_ as it was.
    ScheduledBid bid = bid_;
    bid.maxAmount = amount;
    bid.quantity = quantity;
    bid.leadSeconds = lead;
    // An empty name after trimming means no group, as the label beside the box says.
    bid.group = ToSjis(group_->currentText().trimmed());
    // Told once; the same entry confirmed again is scheduled as it stands.
    const QString warning = groupCheck_ ? groupCheck_(bid) : QString();
    // For example "5000/1/30/A": a change to any one value makes the warning show again.
    const QString entered = QStringLiteral("%1/%2/%3/%4").arg(amount).arg(quantity).arg(lead).arg(FromSjis(bid.group));
    if (!warning.isEmpty() && warnedFor_ != entered) {
        warnedFor_ = entered;
        Refuse(warning + QStringLiteral(" このまま予約するにはもう一度「予約」を押してください。"), nullptr);
        return;
    }
    // With no callback set, the bid counts as scheduled.
    if (scheduleAction_ && !scheduleAction_(bid, refusal)) {
        Refuse(FromSjis(refusal), nullptr);
        return;
    }
    // The entered values stay in bid_ after the dialog closes.
    bid_ = bid;
    // Ends with the dialog's own result code instead of Accepted.
    done(SCHEDULED);
}

// The cancel callback can refuse and keep the dialog open; with none set, the dialog closes as
// cancelled.
void KeloScheduleBidDlg::OnCancelBid() {
    std::string refusal;
    if (cancelAction_ && !cancelAction_(refusal)) {
        Refuse(FromSjis(refusal), nullptr);
        return;
    }
    done(CANCELLED);
}

} // namespace kelo::desktop
