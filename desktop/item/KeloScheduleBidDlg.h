#pragma once
// The scheduled bid dialog: the maximum, quantity and lead of a bid that
// places itself some seconds before the item's end. The store's answer comes
// back into the dialog, so that a refused entry or a refused schedule is
// shown in a line of its own and the dialog stays open for a correction.

#include "item/ScheduledBids.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelo::desktop {

class KeloScheduleBidDlg : public QDialog {
    Q_OBJECT
public:
    // What "予約" and "予約取消" do: empty refusal (Shift_JIS) on success.
    using ScheduleAction = std::function<bool(const ScheduledBid& bid, std::string& refusal)>;
    using CancelAction = std::function<bool(std::string& refusal)>;
    // A warning for the bid as entered (its group's other ends too close to
    // learn an outcome in between), empty when there is none.
    using GroupCheck = std::function<QString(const ScheduledBid& bid)>;
    // The dialog's results besides Rejected.
    static constexpr int SCHEDULED = 1;
    static constexpr int CANCELLED = 2;

    explicit KeloScheduleBidDlg(QWidget* owner = nullptr);

    // bid gives the item (url, title, end) and the values to start from;
    // pending tells whether the item has a bid waiting that can be cancelled.
    void SetBid(const ScheduledBid& bid, bool pending);
    void SetActions(ScheduleAction schedule, CancelAction cancel);
    // The groups that exist, offered besides a new name typed in the box.
    void SetGroups(const QStringList& names, GroupCheck check);

    // "MM/DD hh:mm:ss" in local time, or a note that the end is unknown.
    static QString EndText(long long endMs);

    QLabel* TitleLabel() const { return title_; }
    QLineEdit* AmountField() const { return amount_; }
    QLineEdit* QuantityField() const { return quantity_; }
    QLineEdit* LeadField() const { return lead_; }
    QLabel* EndLabel() const { return end_; }
    QComboBox* GroupField() const { return group_; }
    QLabel* RefusalLine() const { return refusal_; }
    QPushButton* ScheduleButton() const { return schedule_; }
    QPushButton* CancelBidButton() const { return cancelBid_; }
    QPushButton* CloseButton() const { return close_; }

public slots:
    void accept() override;

private:
    void OnCancelBid();
    void Refuse(const QString& text, QLineEdit* field);

    ScheduledBid bid_;
    ScheduleAction scheduleAction_;
    CancelAction cancelAction_;
    GroupCheck groupCheck_;
    // The entry a warning was shown for: pressing 予約 again schedules it.
    QString warnedFor_;
    QLabel* title_;
    QLineEdit* amount_;
    QLineEdit* quantity_;
    QLineEdit* lead_;
    QLabel* end_;
    QComboBox* group_;
    QLabel* refusal_;
    QPushButton* schedule_;
    QPushButton* cancelBid_;
    QPushButton* close_;
};

} // namespace kelo::desktop
