#include "controls/SummaryField.h"

#include <QPainter>

namespace kelo::desktop {

SummaryField::SummaryField(Qt::Alignment alignment, QWidget* parent) : QFrame(parent), alignment_(alignment) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
}

void SummaryField::SetText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    setAccessibleName(text);
    update();
}

QString SummaryField::ShownText() const {
    return fontMetrics().elidedText(text_, Qt::ElideRight, qMax(0, contentsRect().width()));
}

void SummaryField::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), int(alignment_ | Qt::AlignVCenter) | Qt::TextSingleLine, ShownText());
}

} // namespace kelo::desktop
