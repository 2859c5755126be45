#pragma once
// The version box of the help menu.

#include <QDialog>

namespace kelo::desktop {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
};

} // namespace kelo::desktop
