/*
 * Builds the main window's tool bar from the SLOTS table, one slot per entry in order. Each
 * command with a picture gets a FlatButton, command 0 a separator, and KEYWORD_BOX_ID a holder
 * widget carrying the keyword box. slots_ keeps each slot's widget at its table index for
 * SlotRect, Button and SetCommandEnabled. Button clicks pass on through the bar's own
 * commandTriggered.
 */
#include "controls/KeloToolBar.h"

#include "controls/FlatButton.h"
#include "controls/KeywordBox.h"

#include <QAction>
#include <QApplication>
#include <QPainter>

namespace kelo::desktop {
namespace {

constexpr QSize BUTTON_SIZE(39, 50);
constexpr QSize PICTURE_SIZE(32, 44);

struct SlotLook {
    int command;
    const char* picture; // nullptr: separator or the keyword box
    const char* name;
};

const SlotLook SLOTS[KeloToolBar::SLOT_COUNT] = {
    {32802, "toolbar-favorites", "お気に入り"},
    {108, "toolbar-refresh", "更新"},
    {109, "toolbar-bid", "入札"},
    {0, nullptr, nullptr},
    {KeloToolBar::KEYWORD_BOX_ID, nullptr, "キーワード"},
    {110, "toolbar-search", "商品検索"},
};

} // namespace

KeloToolBar::KeloToolBar(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("toolBar"));
    // The bar stays where the window puts it.
    setMovable(false);
    setFloatable(false);
    setIconSize(PICTURE_SIZE);
    setContentsMargins(0, 0, 0, 0);

    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        const SlotLook& look = SLOTS[slot];
        // The separator's widget is stored too, so indexes in slots_ keep matching the table.
        if (look.command == 0) {
            slots_.push_back(widgetForAction(addSeparator()));
        } else if (look.command == KEYWORD_BOX_ID) {
            // The slot is painted in the button face all over, so no
            // separator line shows around the box.
            auto* holder = new QWidget(this);
            holder->setObjectName(QStringLiteral("keywordSlot"));
            holder->setBackgroundRole(QPalette::Button);
            holder->setAutoFillBackground(true);
            holder->setFixedSize(KEYWORD_SLOT_WIDTH, BUTTON_SIZE.height());
            keywordBox_ = new desktop::KeywordBox(KEYWORD_LIST_HEIGHT, holder);
            keywordBox_->setObjectName(QStringLiteral("keywordBox"));
            keywordBox_->setAccessibleName(QString::fromUtf8(look.name));
            keywordBox_->setFont(QApplication::font());
            // The box sits 13 pixels down in the 50-pixel-high holder, full slot width, as high as
            // it asks to be.
            keywordBox_->setGeometry(0, KEYWORD_BOX_TOP, KEYWORD_SLOT_WIDTH, keywordBox_->sizeHint().height());
            addWidget(holder);
            slots_.push_back(holder);
        } else {
            auto* button = new FlatButton(look.command, this);
            button->setObjectName(QStringLiteral("toolButton%1").arg(look.command));
            // The result is not checked: a button whose picture is missing stays bare but still
            // sends its command.
            button->LoadButtonPictures(QString::fromLatin1(look.picture), PICTURE_SIZE);
            button->setAccessibleName(QString::fromUtf8(look.name));
            button->setFixedSize(BUTTON_SIZE);
            // This overrides the strong focus FlatButton sets for itself, so a press leaves the
            // focus where it was.
            button->setFocusPolicy(Qt::NoFocus);
            connect(button, &FlatButton::commandTriggered, this, &KeloToolBar::commandTriggered);
            addWidget(button);
            slots_.push_back(button);
        }
    }
}

// One flat face in the button colour, the keyword box's slot included, with
// an etched line under it: a styled gradient would show the slot as a patch.
void KeloToolBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    // A dark line one pixel above the bottom row and a light one on it: in a 54-pixel-high bar, y
    // 52 and y 53.
    const int bottom = height() - 1;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, bottom - 1, width() - 1, bottom - 1);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, bottom, width() - 1, bottom);
}

QRect KeloToolBar::SlotRect(int slot) const {
    // An index outside the table, or a slot with no widget, gives an empty rectangle.
    if (slot < 0 || slot >= int(slots_.size()) || !slots_[std::size_t(slot)])
        return {};
    return slots_[std::size_t(slot)]->geometry();
}

int KeloToolBar::SlotCommand(int slot) { return slot >= 0 && slot < SLOT_COUNT ? SLOTS[slot].command : 0; }

FlatButton* KeloToolBar::Button(int id) const {
    // Only FlatButton slots can match; the separator and the keyword holder fail the cast.
    for (QWidget* widget : slots_)
        if (auto* button = qobject_cast<FlatButton*>(widget); button && button->CommandId() == id)
            return button;
    return nullptr;
}

void KeloToolBar::SetCommandEnabled(int id, bool enabled) {
    // The keyword box id goes to the combo box itself; an id with no button is ignored.
    if (id == KEYWORD_BOX_ID && keywordBox_)
        keywordBox_->setEnabled(enabled);
    else if (FlatButton* button = Button(id))
        button->setEnabled(enabled);
}

} // namespace kelo::desktop
