#pragma once
// "ﾌﾞﾗｯｸﾘｽﾄの追加": one title to hide from the listings.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kelo::desktop {

class KeloAddBlackDlg : public QDialog {
    Q_OBJECT
public:
    // Long enough for any listing title, short enough that its line in
    // "black.lst" is read back as one entry.
    static constexpr int TITLE_LIMIT = 126;

    explicit KeloAddBlackDlg(QWidget* owner = nullptr);

    QLineEdit* TitleField() const { return title_; }
    QString Title() const;

private:
    QLineEdit* title_;
    QPushButton* ok_;
};

} // namespace kelo::desktop
