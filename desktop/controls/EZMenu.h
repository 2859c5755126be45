#pragma once
// A pop-up menu drawn by the program itself: a coloured side bar with the
// product name along the left, large icons, a raised frame on the selected
// item and etched separator lines, like a panel of flat buttons. TrackPopup
// shows it and waits for the choice.

#include <QIcon>
#include <QWidget>

#include <vector>

class QEventLoop;

namespace kelo::desktop {

class EZMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr int SEPARATOR_HEIGHT = 5;

    // The owner's font measures and draws the items; the menu shows over the
    // owner's window.
    EZMenu(int sideBarWidth, int iconSize, QWidget* owner);

    // position counts from the top; a position past the end appends.
    void InsertItem(int position, int id, const QString& text, const QIcon& icon = {});
    void InsertSeparator(int position, int id);
    void RemoveItem(int id);
    void SetItemEnabled(int id, bool enabled);

    // The ids from the top, separators included.
    std::vector<int> ItemIds() const;
    QString ItemText(int id) const;
    bool IsSeparator(int id) const;
    bool IsItemEnabled(int id) const;
    // What the side bar reads.
    static QString SideBarText();
    // Closes the menu with that item chosen, as a click on it does; an item
    // that cannot be chosen leaves the menu as it is.
    void ChooseItem(int id);

    // An item's size: a separator is SEPARATOR_HEIGHT high; any other item is
    // as wide as the side bar, the icon, the text and 8 pixels, and as high
    // as the taller of icon and text plus 3.
    static QSize MeasureItem(QSize textSize, int sideBarWidth, int iconSize);
    QSize MeasureItem(int id) const;

    // The item's place inside the menu window; empty for an unknown id.
    QRect ItemRect(int id) const;
    // The selected item, 0 when none is.
    int SelectedId() const;

    // Shows the menu with its top right corner at the point (screen
    // coordinates), moved as little as needed to stay on the screen, and
    // returns the chosen id, or 0 when the menu was dismissed.
    int TrackPopup(QPoint rightEdgeAt);

    QSize sizeHint() const override;

signals:
    // The menu is on the screen and takes keys and clicks.
    void shown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Item {
        int id;
        QString text;
        QIcon icon;
        bool separator;
        bool enabled;
    };

    int IndexOf(int id) const;
    int IndexAt(QPoint at) const;
    bool Choosable(int index) const;
    QRect RectOf(int index) const;
    void Select(int index);
    void TellSelection();
    void Step(int direction);
    void Finish(int chosen);
    void DrawSideBar(QPainter& painter) const;
    void DrawItem(QPainter& painter, int index) const;

    int sideBarWidth_;
    int iconSize_;
    QWidget* owner_;
    std::vector<Item> items_;
    int selected_ = -1;
    int chosen_ = 0;
    QEventLoop* loop_ = nullptr;
};

} // namespace kelo::desktop
