#pragma once
// A summary field as assistive technology reads it: static text whose name
// and text are the whole value, even where the field shows it cut short.

#include <QAccessibleWidget>

namespace kelo::desktop {

class SummaryField;

class SummaryFieldAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit SummaryFieldAccessible(SummaryField* field);

    QString text(QAccessible::Text which) const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // Read-only text: no cursor to move and nothing to select.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    SummaryField* Field() const;
    QString Value() const;
};

} // namespace kelo::desktop
