/*
 * A frameless popup that draws its own vertical menu: an optional gradient side bar with the
 * product name, then rows of icon and text, or separators, stacked inside a raised border. Items
 * sit in an ordered vector looked up by id. Each row's rectangle is recomputed from the measured
 * heights of the rows above it, so painting, hit-testing and sizing use the same layout.
 * TrackPopup runs a local event loop until the menu hides and returns the chosen id, or 0 when it
 * is dismissed. Finish records the choice and hides the menu, and hideEvent ends the loop. The
 * highlight moves by mouse or arrow keys through Select, which also reports focus to
 * accessibility.
 */
#include "controls/EZMenu.h"

#include "controls/ControlAccessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <qdrawutil.h>

namespace kelo::desktop {
namespace {

// The menu window's own raised border.
constexpr int BORDER = 2;
// Room between the text cell's frame and the text.
constexpr int TEXT_PADDING = 2;

void DrawRaisedFrame(QPainter& painter, const QRect& frame, const QPalette& palette) {
    painter.setPen(palette.color(QPalette::Light));
    painter.drawLine(frame.topLeft(), frame.topRight());
    painter.drawLine(frame.topLeft(), frame.bottomLeft());
    painter.setPen(palette.color(QPalette::Shadow));
    painter.drawLine(frame.bottomLeft(), frame.bottomRight());
    painter.drawLine(frame.topRight(), frame.bottomRight());
}

} // namespace

// Negative sizes are clamped to 0, and a side bar width of 0 leaves the bar out.
EZMenu::EZMenu(int sideBarWidth, int iconSize, QWidget* owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint), sideBarWidth_(qMax(0, sideBarWidth)), iconSize_(qMax(0, iconSize)), owner_(owner) {
    setObjectName(QStringLiteral("ezMenu"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFont(owner ? owner->font() : QApplication::font());
    InstallControlAccessibility();
}

// The position is clamped into 0..size, so a position out of range prepends or appends. Any
// insertion clears the highlight because indices shift, and ids are not checked for duplicates, so
// lookups find the first match.
void EZMenu::InsertItem(int position, int id, const QString& text, const QIcon& icon) {
    position = qBound(0, position, int(items_.size()));
    items_.insert(items_.begin() + position, Item{id, text, icon, false, true});
    selected_ = -1;
    updateGeometry();
    update();
}

void EZMenu::InsertSeparator(int position, int id) {
    position = qBound(0, position, int(items_.size()));
    // A separator is created disabled, and SetItemEnabled ignores separators, so it can never be
    // chosen.
    items_.insert(items_.begin() + position, Item{id, {}, {}, true, false});
    selected_ = -1;
    updateGeometry();
    update();
}

void EZMenu::RemoveItem(int id) {
    const int index = IndexOf(id);
    if (index < 0)
        return;
    items_.erase(items_.begin() + index);
    selected_ = -1;
    updateGeometry();
    update();
}

void EZMenu::SetItemEnabled(int id, bool enabled) {
    const int index = IndexOf(id);
    if (index < 0 || items_[std::size_t(index)].separator)
        return;
    items_[std::size_t(index)].enabled = enabled;
    // Disabling the highlighted item drops the highlight, so Return cannot choose it.
    if (!enabled && selected_ == index)
        selected_ = -1;
    update();
}

std::vector<int> EZMenu::ItemIds() const {
    std::vector<int> ids;
    for (const Item& item : items_)
        ids.push_back(item.id);
    return ids;
}

QString EZMenu::ItemText(int id) const {
    const int index = IndexOf(id);
    return index < 0 ? QString() : items_[std::size_t(index)].text;
}

bool EZMenu::IsSeparator(int id) const {
    const int index = IndexOf(id);
    return index >= 0 && items_[std::size_t(index)].separator;
}

QString EZMenu::SideBarText() { return QStringLiteral("Kelo"); }

bool EZMenu::IsItemEnabled(int id) const { return Choosable(IndexOf(id)); }

void EZMenu::ChooseItem(int id) {
    if (Choosable(IndexOf(id)))
        Finish(id);
}

// With a side bar of 20, an icon of 16 and text measuring 60x13, the row is 20+16+60+8 = 104 wide
// and max(16,13)+3 = 19 high.
QSize EZMenu::MeasureItem(QSize textSize, int sideBarWidth, int iconSize) {
    return {sideBarWidth + iconSize + textSize.width() + 8, qMax(iconSize, textSize.height()) + 3};
}

QSize EZMenu::MeasureItem(int id) const {
    const int index = IndexOf(id);
    if (index < 0)
        return {};
    const Item& item = items_[std::size_t(index)];
    // Width 0 keeps a separator from widening the menu.
    if (item.separator)
        return {0, SEPARATOR_HEIGHT};
    const QFontMetrics metrics(font());
    return MeasureItem(QSize(metrics.horizontalAdvance(item.text), metrics.height()), sideBarWidth_, iconSize_);
}

// The width is the widest row, but never less than the side bar; a 2-pixel border is added on each
// side, so rows of width 104 give a width of 108.
QSize EZMenu::sizeHint() const {
    int width = sideBarWidth_;
    int height = 0;
    for (const Item& item : items_) {
        const QSize size = MeasureItem(item.id);
        width = qMax(width, size.width());
        height += size.height();
    }
    return {width + 2 * BORDER, height + 2 * BORDER};
}

QRect EZMenu::ItemRect(int id) const { return RectOf(IndexOf(id)); }

int EZMenu::SelectedId() const { return selected_ >= 0 ? items_[std::size_t(selected_)].id : 0; }

int EZMenu::IndexOf(int id) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].id == id)
            return int(i);
    return -1;
}

// Rows start below the top border and each one spans the full inner width. A row's top is the sum
// of the heights above it, so row 2 after a 19-high row and a separator starts at 2 + 19 +
// SEPARATOR_HEIGHT.
QRect EZMenu::RectOf(int index) const {
    if (index < 0 || index >= int(items_.size()))
        return {};
    int top = BORDER;
    for (int i = 0; i < index; ++i)
        top += MeasureItem(items_[std::size_t(i)].id).height();
    return {BORDER, top, sizeHint().width() - 2 * BORDER, MeasureItem(items_[std::size_t(index)].id).height()};
}

// Returns -1 over the border or outside the menu.
int EZMenu::IndexAt(QPoint at) const {
    for (int i = 0; i < int(items_.size()); ++i)
        if (RectOf(i).contains(at))
            return i;
    return -1;
}

bool EZMenu::Choosable(int index) const {
    return index >= 0 && index < int(items_.size()) && !items_[std::size_t(index)].separator &&
           items_[std::size_t(index)].enabled;
}

// A separator, a disabled item or -1 all become no highlight, and an unchanged highlight neither
// repaints nor re-announces.
void EZMenu::Select(int index) {
    if (!Choosable(index))
        index = -1;
    if (index == selected_)
        return;
    selected_ = index;
    update();
    TellSelection();
}

// A screen reader follows the highlight through the items as through a
// menu of the system's own.
void EZMenu::TellSelection() {
    // The accessible child at the highlight's index is taken as that item's interface.
    if (selected_ < 0 || !QAccessible::isActive())
        return;
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(this);
    QAccessibleInterface* item = menu ? menu->child(selected_) : nullptr;
    if (!item)
        return;
    QAccessibleEvent focus(item, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

// Moves in a circle and skips items that cannot be chosen: with 3 items, Up from 0 gives (0-1+3)%3
// = 2. With no highlight, Down starts at the first item and Up at the last. After count tries with
// nothing choosable, nothing changes.
void EZMenu::Step(int direction) {
    const int count = int(items_.size());
    int index = selected_;
    for (int tried = 0; tried < count; ++tried) {
        index = index < 0 ? (direction > 0 ? 0 : count - 1) : (index + direction + count) % count;
        if (Choosable(index)) {
            Select(index);
            return;
        }
    }
}

// A menu that is already open or has no items returns 0 at once. The menu's right edge is put at
// the given point.
int EZMenu::TrackPopup(QPoint rightEdgeAt) {
    if (loop_ || items_.empty())
        return 0;
    resize(sizeHint());
    QRect place(QPoint(rightEdgeAt.x() - width(), rightEdgeAt.y()), size());
    QScreen* screen = QGuiApplication::screenAt(rightEdgeAt);
    if (!screen)
        screen = owner_ ? owner_->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect room = screen->availableGeometry();
        // Too low: open upwards from the point, as a menu near the bottom
        // of the screen does.
        if (place.bottom() > room.bottom())
            place.moveBottom(rightEdgeAt.y());
        // The remaining clamps keep the menu on the available screen area; when the menu is larger
        // than that area, its top and right edges win because they are applied last.
        if (place.top() < room.top())
            place.moveTop(room.top());
        if (place.left() < room.left())
            place.moveLeft(room.left());
        if (place.right() > room.right())
            place.moveRight(room.right());
    }
    move(place.topLeft());

    // Cleared before showing, so an earlier choice or highlight does not carry over into this run.
    chosen_ = 0;
    selected_ = -1;
    QEventLoop loop;
    loop_ = &loop;
    QPointer<EZMenu> alive(this);
    show();
    loop.exec();
    // The owner may have gone away while the menu was open.
    if (!alive)
        return 0;
    // Clearing loop_ lets TrackPopup run again and keeps hideEvent from quitting a loop that has
    // ended.
    loop_ = nullptr;
    return chosen_;
}

// Hiding triggers hideEvent, which quits the loop, so TrackPopup returns this id; 0 means
// dismissed.
void EZMenu::Finish(int chosen) {
    chosen_ = chosen;
    hide();
}

void EZMenu::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Taking focus lets the arrow keys, Return and Escape reach keyPressEvent.
    setFocus(Qt::PopupFocusReason);
    QAccessibleEvent start(this, QAccessible::PopupMenuStart);
    QAccessible::updateAccessibility(&start);
    emit shown();
}

void EZMenu::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    QAccessibleEvent end(this, QAccessible::PopupMenuEnd);
    QAccessible::updateAccessibility(&end);
    selected_ = -1;
    if (loop_)
        loop_->quit();
}

// Other keys go to the base class and are not accepted here; Return, Enter and Space choose only
// an item that can be chosen.
void EZMenu::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape: Finish(0); break;
    case Qt::Key_Up: Step(-1); break;
    case Qt::Key_Down: Step(1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (Choosable(selected_))
            Finish(items_[std::size_t(selected_)].id);
        break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

// Moving over a separator, a disabled item or the border clears the highlight.
void EZMenu::mouseMoveEvent(QMouseEvent* event) { Select(IndexAt(event->position().toPoint())); }

// A release over a separator or a disabled item leaves the menu open.
void EZMenu::mouseReleaseEvent(QMouseEvent* event) {
    const int index = IndexAt(event->position().toPoint());
    if (Choosable(index))
        Finish(items_[std::size_t(index)].id);
}

void EZMenu::leaveEvent(QEvent*) { Select(-1); }

void EZMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    // Items are drawn last, over the filled background and the panel border.
    qDrawWinPanel(&painter, rect(), palette(), false);
    DrawSideBar(painter);
    for (int i = 0; i < int(items_.size()); ++i)
        DrawItem(painter, i);
}

void EZMenu::DrawSideBar(QPainter& painter) const {
    if (sideBarWidth_ <= 0)
        return;
    const QRect bar(BORDER, BORDER, sideBarWidth_, height() - 2 * BORDER);
    const QColor base = palette().color(QPalette::Highlight);
    QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
    fill.setColorAt(0, base.darker(170));
    fill.setColorAt(1, base);
    painter.fillRect(bar, fill);

    // The product name reads upwards from the bottom of the bar.
    painter.save();
    QFont name = font();
    name.setBold(true);
    // The font height follows the bar width: a bar of 20 gives 14-pixel text, and narrower bars
    // stop at 8.
    name.setPixelSize(qMax(8, sideBarWidth_ - 6));
    painter.setFont(name);
    painter.setPen(palette().color(QPalette::HighlightedText));
    // After moving to the bar's bottom-left corner and rotating by -90 degrees, x runs up the bar,
    // so the text rectangle is the bar's height long, inset 4 pixels at each end.
    painter.translate(bar.left(), bar.bottom() + 1);
    painter.rotate(-90);
    painter.drawText(QRect(4, 0, bar.height() - 8, bar.width()), Qt::AlignLeft | Qt::AlignVCenter,
                     SideBarText());
    painter.restore();
}

void EZMenu::DrawItem(QPainter& painter, int index) const {
    const Item& item = items_[std::size_t(index)];
    const QRect area = RectOf(index);
    const QPalette& colours = palette();
    if (item.separator) {
        const int left = area.left() + sideBarWidth_;
        painter.setPen(colours.color(QPalette::Dark));
        painter.drawLine(left, area.top(), area.right(), area.top());
        painter.setPen(colours.color(QPalette::Light));
        painter.drawLine(left, area.top() + 1, area.right(), area.top() + 1);
        return;
    }

    // With a side bar of 20, an icon of 16 and area.left of 2, the icon cell covers 24..39 and the
    // text cell starts at 39+1+2 = 42 and runs to the right edge.
    const QRect iconCell(area.left() + sideBarWidth_ + 2, area.top(), iconSize_, area.height());
    const QRect textCell(QPoint(iconCell.right() + 1 + 2, area.top()), area.bottomRight());
    const bool selected = index == selected_;

    if (!item.icon.isNull())
        item.icon.paint(&painter, QRect(iconCell.topLeft(), QSize(iconSize_, iconSize_)), Qt::AlignCenter,
                        item.enabled ? QIcon::Normal : QIcon::Disabled);

    painter.fillRect(textCell, colours.color(QPalette::Button));
    // A highlighted item is shown by highlight-coloured text and raised frames, not by a filled
    // bar.
    QPalette::ColorRole role = selected ? QPalette::Highlight : QPalette::ButtonText;
    painter.setPen(colours.color(item.enabled ? QPalette::Active : QPalette::Disabled, role));
    painter.drawText(textCell.adjusted(TEXT_PADDING, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     item.text);

    if (!selected)
        return;
    if (!item.icon.isNull())
        DrawRaisedFrame(painter, QRect(iconCell.left() - 1, iconCell.top() - 1, iconCell.width() + 2, iconCell.height() + 1),
                        colours);
    // The text frame is shifted 1 pixel left and inset 2 pixels at the top and bottom inside the
    // row.
    DrawRaisedFrame(painter, textCell.translated(-1, 0).adjusted(0, 2, 0, -2), colours);
}

} // namespace kelo::desktop
