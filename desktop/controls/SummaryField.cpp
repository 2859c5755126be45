/*
 * A sunken panel that paints one line of text, centred vertically and aligned as it was built, cut
 * with an ellipsis when wider than its contents rect. SetText stores the text, repaints and tells
 * accessibility of the new name and value; ShownText is the text both painting and the accessible
 * character geometry use.
 */
#include "controls/SummaryField.h"

#include "controls/ControlAccessibility.h"

#include <QAccessible>
#include <QPainter>

namespace kelo::desktop {

SummaryField::SummaryField(Qt::Alignment alignment, QWidget* parent) : QFrame(parent), alignment_(alignment) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    InstallControlAccessibility();
}

void SummaryField::SetText(const QString& text) {
    // An unchanged text sends no repaint and no accessibility events.
    if (text == text_)
        return;
    text_ = text;
    update();
    // A screen reader that shows the field hears the new value.
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleValueChangeEvent changed(this, text);
    QAccessible::updateAccessibility(&changed);
}

QString SummaryField::ShownText() const {
    // qMax passes a width of 0 rather than a negative one when the frame leaves no room for text.
    return fontMetrics().elidedText(text_, Qt::ElideRight, qMax(0, contentsRect().width()));
}

void SummaryField::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), int(alignment_ | Qt::AlignVCenter) | Qt::TextSingleLine, ShownText());
}

} // namespace kelo::desktop
