#pragma once
// The tool bar's keyword box: an editable drop-down whose list stays in
// order whoever adds to it, and whose opened list keeps to a fixed height.

#include <QComboBox>

namespace kelo::desktop {

class KeywordBox : public QComboBox {
    Q_OBJECT
public:
    KeywordBox(int listHeight, QWidget* parent = nullptr);

    void showPopup() override;

private:
    void KeepSorted(const QModelIndex& parent, int first, int last);

    int listHeight_;
    bool sorting_ = false;
};

} // namespace kelo::desktop
