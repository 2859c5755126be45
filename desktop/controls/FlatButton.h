#pragma once
// A push button that shows only a picture on a flat face: its edges appear
// when the pointer is over it or it has the focus (raised) and while it is
// held down (sunken). Every release of the left button over it, and every
// space-bar click, sends its command exactly once; a press dragged off the
// button sends nothing.

#include <QAbstractButton>
#include <QIcon>

namespace kelo::desktop {

class FlatButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Frame { Flat, Sunken, Raised };

    explicit FlatButton(int commandId, QWidget* parent = nullptr);

    int CommandId() const { return commandId_; }

    // The pictures by their artwork names, drawn at pictureSize. An empty
    // hot name means the normal picture serves when hot; an empty disabled
    // name means a greyed copy of the normal picture. When the normal
    // picture cannot be found the button keeps no picture and reports false.
    bool LoadButtonPictures(const QString& normal, QSize pictureSize, const QString& hot = {},
                            const QString& disabled = {});
    // The same with pictures already at hand; a null normal icon clears all.
    bool SetPictures(const QIcon& normal, QSize pictureSize, const QIcon& hot = {}, const QIcon& disabled = {});
    bool HasPicture() const { return !normal_.isNull(); }
    QSize PictureSize() const { return pictureSize_; }

    // The edge as it is drawn now.
    Frame CurrentFrame() const;
    // The pointer is over the button.
    bool IsHot() const { return hot_; }

    QSize sizeHint() const override;

signals:
    void commandTriggered(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QIcon PictureNow() const;

    int commandId_;
    QIcon normal_;
    QIcon hotPicture_;
    QIcon disabled_;
    QSize pictureSize_;
    bool hot_ = false;
};

} // namespace kelo::desktop
