#pragma once
// Building blocks of the options pages, which are laid out in dialog units
// like the templates they follow: a control is created at its place, and the
// order of creation is the tab order.

#include "app/DialogUnits.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace kelo::desktop::options {

template <typename Control>
Control* Place(Control* control, int x, int y, int width, int height, const char* name = nullptr) {
    control->setGeometry(DialogRect(x, y, width, height));
    if (name)
        control->setObjectName(QLatin1String(name));
    return control;
}

inline QGroupBox* Group(QWidget* page, const QString& text, int x, int y, int width, int height) {
    auto* group = Place(new QGroupBox(text, page), x, y, width, height);
    group->lower(); // beneath the controls it frames
    return group;
}

inline QLabel* Text(QWidget* page, const QString& text, int x, int y, int width, int height,
                    Qt::Alignment alignment = Qt::AlignLeft) {
    auto* label = Place(new QLabel(text, page), x, y, width, height);
    label->setAlignment(alignment | Qt::AlignTop);
    return label;
}

inline QLineEdit* Edit(QWidget* page, const char* name, int x, int y, int width, int height,
                       Qt::Alignment alignment = Qt::AlignLeft) {
    auto* edit = Place(new QLineEdit(page), x, y, width, height, name);
    edit->setAlignment(alignment | Qt::AlignVCenter);
    return edit;
}

} // namespace kelo::desktop::options
