#pragma once
// The core's message box on QMessageBox: caption "Kelo", the core's icon and
// buttons, the Shift_JIS text converted at the one boundary.

#include "base/MessageBox.h"

class QWidget;

namespace kelo::desktop {

class DesktopMessageBox : public MessageBoxPort {
public:
    explicit DesktopMessageBox(QWidget* owner = nullptr) : owner_(owner) {}
    void SetOwner(QWidget* owner) { owner_ = owner; }
    MessageAnswer ShowMessage(std::string_view text, MessageIcon icon, MessageButtons buttons) override;

private:
    QWidget* owner_;
};

} // namespace kelo::desktop
