/*
 * Draws a picture-only push button whose edge follows its state: flat when idle or disabled,
 * raised when hot or focused, sunken while held. The enter, leave, move, release and enable-change
 * handlers keep the hot flag. On each paint, CurrentFrame and PictureNow read that flag with the
 * enabled, down and focus state to pick the edge and the picture. LoadButtonPictures and
 * SetPictures both end in SetPictures, which stores the pictures and asks for a new layout and
 * repaint. Each click emits commandTriggered with the id given at construction.
 */
#include "controls/FlatButton.h"

#include "base/Artwork.h"

#include <QMouseEvent>
#include <QPainter>

namespace kelo::desktop {

FlatButton::FlatButton(int commandId, QWidget* parent) : QAbstractButton(parent), commandId_(commandId) {
    setFocusPolicy(Qt::StrongFocus);
    // The flat face is whatever lies behind the button.
    setAttribute(Qt::WA_NoSystemBackground);
    connect(this, &QAbstractButton::clicked, this, [this] { emit commandTriggered(commandId_); });
}

bool FlatButton::LoadButtonPictures(const QString& normal, QSize pictureSize, const QString& hot,
                                    const QString& disabled) {
    // A name missing from the artwork gives a null icon, which the checks below read as not found.
    const auto icon = [](const QString& name) { return ArtworkExists(name) ? ArtworkIcon(name) : QIcon(); };
    const QIcon normalIcon = icon(normal);
    const QIcon hotIcon = hot.isEmpty() ? QIcon() : icon(hot);
    const QIcon disabledIcon = disabled.isEmpty() ? QIcon() : icon(disabled);
    // A name given but not found fails the whole load, as a half-dressed
    // button would mislead more than a bare one.
    if ((!hot.isEmpty() && hotIcon.isNull()) || (!disabled.isEmpty() && disabledIcon.isNull())) {
        SetPictures({}, pictureSize);
        return false;
    }
    return SetPictures(normalIcon, pictureSize, hotIcon, disabledIcon);
}

// The size is kept even when the pictures are cleared, so sizeHint still reports it.
bool FlatButton::SetPictures(const QIcon& normal, QSize pictureSize, const QIcon& hot, const QIcon& disabled) {
    pictureSize_ = pictureSize;
    if (normal.isNull()) {
        normal_ = hotPicture_ = disabled_ = QIcon();
        updateGeometry();
        update();
        return false;
    }
    normal_ = normal;
    hotPicture_ = hot;
    disabled_ = disabled;
    updateGeometry();
    update();
    return true;
}

// Disabled beats everything, then held, then hot or focused: a disabled button under the pointer
// stays flat.
FlatButton::Frame FlatButton::CurrentFrame() const {
    if (!isEnabled())
        return Frame::Flat;
    if (isDown())
        return Frame::Sunken;
    if (hot_ || hasFocus())
        return Frame::Raised;
    return Frame::Flat;
}

// Without a valid picture size the hint falls back to 16 by 16.
QSize FlatButton::sizeHint() const { return pictureSize_.isValid() ? pictureSize_ : QSize(16, 16); }

QIcon FlatButton::PictureNow() const {
    if (!isEnabled())
        return disabled_.isNull() ? normal_ : disabled_;
    if ((hot_ || hasFocus()) && !hotPicture_.isNull())
        return hotPicture_;
    return normal_;
}

void FlatButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect();
    const QIcon picture = PictureNow();
    if (!picture.isNull()) {
        // Without a picture of its own, a disabled button greys its normal one
        // so that it never looks usable when it is not.
        const QIcon::Mode mode = !isEnabled() && disabled_.isNull() ? QIcon::Disabled : QIcon::Normal;
        const QPixmap pixmap = picture.pixmap(pictureSize_, devicePixelRatioF(), mode);
        // The picture is centred, or pinned to the edge when larger: a 32 by 44 picture in a 39 by
        // 50 button lands at (3, 3).
        const QPoint at(qMax(0, (area.width() - pictureSize_.width()) / 2),
                        qMax(0, (area.height() - pictureSize_.height()) / 2));
        painter.drawPixmap(at, pixmap);
    }

    if (!text().isEmpty()) {
        QRect textArea = area.adjusted(5, 2, -5, -2);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        // Disabled text is drawn twice, a light copy one pixel down and right under the dark one,
        // so it looks etched.
        if (!isEnabled()) {
            painter.setPen(palette().color(QPalette::Light));
            painter.drawText(textArea.translated(1, 1), flags, text());
            painter.setPen(palette().color(QPalette::Dark));
        } else {
            // A held button shifts its text one pixel down and right, in step with the sunken
            // edge.
            if (isDown())
                textArea.translate(1, 1);
            painter.setPen(palette().color(hasFocus() ? QPalette::Highlight : QPalette::WindowText));
        }
        painter.drawText(textArea, flags, text());
    }

    // The edge goes on last so that a picture reaching the border never
    // hides it.
    const Frame frame = CurrentFrame();
    if (frame == Frame::Flat)
        return;
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    // Raised puts light on top and left and dark on bottom and right; sunken swaps them.
    const QColor topLeft = frame == Frame::Raised ? light : dark;
    const QColor bottomRight = frame == Frame::Raised ? dark : light;
    const int right = area.width() - 1;
    const int bottom = area.height() - 1;
    painter.setPen(topLeft);
    painter.drawLine(0, 0, right, 0);
    painter.drawLine(0, 0, 0, bottom);
    painter.setPen(bottomRight);
    painter.drawLine(0, bottom, right, bottom);
    painter.drawLine(right, 0, right, bottom);
}

void FlatButton::enterEvent(QEnterEvent* event) {
    hot_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FlatButton::leaveEvent(QEvent* event) {
    hot_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void FlatButton::mouseMoveEvent(QMouseEvent* event) {
    QAbstractButton::mouseMoveEvent(event);
    // While the left button is held the button keeps the mouse, so leaving
    // shows up here rather than as a leave event.
    const bool inside = rect().contains(event->position().toPoint());
    if (inside != hot_) {
        hot_ = inside;
        update();
    }
}

void FlatButton::mouseReleaseEvent(QMouseEvent* event) {
    QAbstractButton::mouseReleaseEvent(event);
    // While the mouse was held no leave event came, so the flag is recomputed from where the
    // release happened.
    hot_ = rect().contains(event->position().toPoint());
    update();
}

void FlatButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        hot_ = false;
    QAbstractButton::changeEvent(event);
}

} // namespace kelo::desktop
