#pragma once
// Where the main window opens and how large: the outer rectangle, frame
// included, read once before the first show and written when the window
// closes. A window manager tells the frame's size only after the window is
// on the screen, so the frame is taken off the size the moment it is known:
// a start and a close with nothing changed store the rectangle they read.

#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

namespace kelo::desktop {

class WindowPlacement : public QObject {
    Q_OBJECT
public:
    explicit WindowPlacement(QWidget& window);

    // Moves and sizes the window as stored, or to the top left of the first
    // screen when the stored place is on no screen any more.
    void Restore();
    // Writes the outer rectangle; a maximised window's is its maximised one.
    void Store();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TakeOffFrame();

    QWidget& window_;
    QSize outerSize_;   // the stored outer size, until the frame is off it
    QSize restoredSize_;
    bool frameTakenOff_ = false;
};

} // namespace kelo::desktop
