#pragma once
// "この検索を保存...": the name of a saved search and how often it runs by
// itself (every 15, 30 or 60 minutes, or by hand only). Also used to rename
// one or change how often it runs.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelo::desktop {

class KeloSaveSearchDlg : public QDialog {
    Q_OBJECT
public:
    explicit KeloSaveSearchDlg(QWidget* owner = nullptr);

    // Shows what is searched (text only), the name and the interval; on OK
    // they hold the user's choice. Minutes are one of SAVED_SEARCH_INTERVALS.
    bool ShowSaveSearch(const QString& searched, QString& name, int& intervalMinutes);

    QLineEdit* NameField() const { return name_; }
    QComboBox* IntervalBox() const { return interval_; }
    QPushButton* OkButton() const { return ok_; }

private:
    QLabel* searched_;
    QLineEdit* name_;
    QComboBox* interval_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace kelo::desktop
