#include "app/AboutBox.h"

#include "base/Artwork.h"
#include "base/DialogUnits.h"

#include <QLabel>
#include <QPushButton>

namespace kelo::desktop {
namespace {

// Places a label at a fixed rectangle; the box is the label's parent, so it owns and deletes the
// label.
QLabel* AddLine(QWidget* box, const QString& text, QRect where) {
    auto* label = new QLabel(text, box);
    label->setGeometry(where);
    return label;
}

} // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    setFont(DialogFont());
    setFixedSize(DialogUnitsX(235), DialogUnitsY(110));

    auto* icon = new QLabel(this);
    icon->setPixmap(ArtworkPixmap(QStringLiteral("app-icon"), {32, 32}));
    icon->setGeometry(DialogRect(7, 7, 21, 20));
    AddLine(this, QStringLiteral("Kelo ｻｲﾄ読み込みﾓｼﾞｭｰﾙ (Vanto!ｵｰｸｼｮﾝ / SOREL)  02/05/22"), DialogRect(7, 46, 221, 8));
    // Above the OK button rather than beside it: the copyright line is
    // wider than the room left of the button.
    AddLine(this, QStringLiteral("Kelo Version 0.2BETA"), DialogRect(7, 70, 221, 8));
    AddLine(this, QStringLiteral("Copyright (C) 2002-2026 The Kelo developers"), DialogRect(7, 79, 221, 8));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setGeometry(DialogRect(178, 90, 50, 14));
    // As the default button, Enter presses it and so closes the box through accept.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace kelo::desktop
