#pragma once
// Building blocks of the options pages beyond those of every dialog
// (base/DialogControls.h).

#include "base/DialogControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace kelo::desktop::options {

inline QGroupBox* Group(QWidget* page, const QString& text, int x, int y, int width, int height) {
    auto* group = Place(new QGroupBox(text, page), x, y, width, height);
    group->lower(); // beneath the controls it frames
    return group;
}

} // namespace kelo::desktop::options
