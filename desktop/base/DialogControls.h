#pragma once
// Building blocks of the dialogs and the options pages, which are laid out in
// dialog units like the templates they follow: a control is created at its
// place, and the order of creation is the tab order.

#include "base/DialogUnits.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace kelo::desktop {

template <typename Control>
Control* Place(Control* control, int x, int y, int width, int height, const char* name = nullptr) {
    control->setGeometry(DialogRect(x, y, width, height));
    if (name)
        control->setObjectName(QLatin1String(name));
    return control;
}

// A static text; at the top of its box unless told otherwise.
inline QLabel* Text(QWidget* parent, const QString& text, int x, int y, int width, int height,
                    Qt::Alignment alignment = Qt::AlignLeft) {
    auto* label = Place(new QLabel(text, parent), x, y, width, height);
    label->setAlignment((alignment & Qt::AlignVertical_Mask) ? alignment : alignment | Qt::AlignTop);
    return label;
}

inline QLineEdit* Edit(QWidget* parent, const char* name, int x, int y, int width, int height,
                       Qt::Alignment alignment = Qt::AlignLeft) {
    auto* edit = Place(new QLineEdit(parent), x, y, width, height, name);
    edit->setAlignment(alignment | Qt::AlignVCenter);
    return edit;
}

// An etched horizontal line, as under a dialog's title.
inline QFrame* Rule(QWidget* parent, int x, int y, int width) {
    auto* line = Place(new QFrame(parent), x, y, width, 2);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace kelo::desktop
