/*
 * Presents a SummaryField to assistive technology as read-only static text whose name, value and
 * text are the full stored text, not the cut one. Offsets count characters of that full value.
 * Character rectangles are laid out from the shown text, so characters hidden by the ellipsis get
 * none, and offsetAtPoint searches those rectangles.
 */
#include "controls/SummaryFieldAccessible.h"

#include "controls/SummaryField.h"

#include <QFontMetrics>

namespace kelo::desktop {

SummaryFieldAccessible::SummaryFieldAccessible(SummaryField* field)
    : QAccessibleWidget(field, QAccessible::StaticText) {}

// The constructor sets the widget, and it takes only a SummaryField, which is what makes the
// static_cast hold.
SummaryField* SummaryFieldAccessible::Field() const { return static_cast<SummaryField*>(widget()); }

QString SummaryFieldAccessible::Value() const { return Field()->Text(); }

QString SummaryFieldAccessible::text(QAccessible::Text which) const {
    switch (which) {
    case QAccessible::Name: {
        // A name the program gave the field wins over its value.
        const QString given = widget()->accessibleName();
        return given.isEmpty() ? Value() : given;
    }
    case QAccessible::Value: return Value();
    default: return QAccessibleWidget::text(which);
    }
}

QAccessible::State SummaryFieldAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    return state;
}

void* SummaryFieldAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void SummaryFieldAccessible::selection(int, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
}

QString SummaryFieldAccessible::text(int startOffset, int endOffset) const {
    const QString value = Value();
    // Offsets are clamped to the value, and a negative end means up to the end. Example: for the
    // value "1,200", text(3, -1) gives start 3 and end 5, so "00".
    startOffset = qBound(0, startOffset, int(value.size()));
    endOffset = endOffset < 0 ? int(value.size()) : qBound(startOffset, endOffset, int(value.size()));
    return value.mid(startOffset, endOffset - startOffset);
}

int SummaryFieldAccessible::characterCount() const { return int(Value().size()); }

// Where a character stands in the shown text; a character cut off by the
// ellipsis has no place on the screen.
QRect SummaryFieldAccessible::characterRect(int offset) const {
    const SummaryField* field = Field();
    const QString shown = field->ShownText();
    const QString value = Value();
    // When the text is cut, the shown text's last character is the ellipsis, so value characters
    // from that index on are hidden. Example: "12…" shown for "12345" has size 3, so only offsets
    // 0 and 1 get a rectangle.
    if (offset < 0 || offset >= int(value.size()) || (shown != value && offset >= int(shown.size()) - 1))
        return {};
    const QFontMetrics metrics(field->font());
    const QRect area = field->contentsRect();
    const int shownWidth = metrics.horizontalAdvance(shown);
    // The left edge follows the field's alignment the way paintEvent's drawText places the text in
    // contentsRect.
    const int left = field->Alignment() & Qt::AlignRight     ? area.right() + 1 - shownWidth
                     : field->Alignment() & Qt::AlignHCenter ? area.left() + (area.width() - shownWidth) / 2
                                                             : area.left();
    const int x = left + metrics.horizontalAdvance(value.left(offset));
    const QRect local(x, area.top(), metrics.horizontalAdvance(value.at(offset)), area.height());
    return QRect(field->mapToGlobal(local.topLeft()), local.size());
}

int SummaryFieldAccessible::offsetAtPoint(const QPoint& point) const {
    // A linear search. Hidden characters have empty rects that contain no point, so a point on the
    // ellipsis or on blank space gives -1.
    for (int offset = 0; offset < characterCount(); ++offset)
        if (characterRect(offset).contains(point))
            return offset;
    return -1;
}

QString SummaryFieldAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = qBound(0, offset, characterCount());
    *endOffset = *startOffset;
    return {};
}

} // namespace kelo::desktop
