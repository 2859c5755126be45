#pragma once
// One small sunken field of the button bar. It cuts a text that does not fit
// with an ellipsis instead of letting it run under its neighbour.

#include <QFrame>

namespace kelo::desktop {

class SummaryField : public QFrame {
    Q_OBJECT
public:
    explicit SummaryField(Qt::Alignment alignment, QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const { return text_; }
    Qt::Alignment Alignment() const { return alignment_; }
    // What the field shows now, ellipsis and all.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    Qt::Alignment alignment_;
};

} // namespace kelo::desktop
