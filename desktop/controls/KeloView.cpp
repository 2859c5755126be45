#include "controls/KeloView.h"

#include "base/DesktopText.h"
#include "base/DialogUnits.h"
#include "controls/FlatButton.h"
#include "controls/SummaryField.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QMenu>
#include <QLabel>

namespace kelo::desktop {
namespace {

constexpr QSize BUTTON_SIZE(40, 47);
constexpr QSize PICTURE_SIZE(40, 48);
constexpr int BUTTON_GAP = 3;

struct ButtonLook {
    const char* picture;
    const char* name; // for screen readers: the pictures carry the caption
    int x;            // the left group's place; the right group follows the width
};

const ButtonLook BUTTONS[] = {
    {"button-details", "詳細", 0},      {"button-bid-record", "入札履歴", 42}, {"button-qanda", "Q&A", 84},
    {"button-bid", "入札", 135},        {"button-question", "質問", 177},      {"button-refresh", "更新", -1},
    {"button-favorites", "お気に入り", -1},
};

constexpr int LEFT_DIVIDERS[] = {127, 220};
// Nothing of the right group may come left of this: the left group ends here.
constexpr int LEFT_GROUP_END = 224;
// The right group: divider, refresh, favourites, 4 pixels from the edge.
constexpr int RIGHT_GROUP_WIDTH = 2 + 1 + BUTTON_SIZE.width() + BUTTON_GAP + BUTTON_SIZE.width() + 4;

constexpr int TITLE_LEFT = 229;
constexpr int TITLE_TOP = 3;
constexpr int TITLE_HEIGHT = 24;
constexpr int TITLE_GAP = 8;

constexpr int FIELDS_LEFT = 226;
constexpr int FIELDS_TOP = 31;
constexpr int FIELDS_HEIGHT = 14;
// Widths of quantity, price, desired price, reserve and end: as wide as they
// like, and the narrowest they go before they all shrink alike.
constexpr int FIELD_WIDTH[KeloView::FIELD_COUNT] = {15, 60, 60, 15, 113};
constexpr int FIELD_MIN_WIDTH[KeloView::FIELD_COUNT] = {15, 40, 40, 15, 64};

// The fields' widths for the room there is, left to right without a gap.
// Short of room they all shrink alike to their narrowest; shorter still, the
// quantity, the reserve mark and the desired price give way, in that order,
// to the price and the end, which the user reads most.
std::array<int, KeloView::FIELD_COUNT> FieldWidths(int room) {
    std::array<int, KeloView::FIELD_COUNT> widths{};
    int natural = 0;
    int least = 0;
    for (int i = 0; i < KeloView::FIELD_COUNT; ++i) {
        natural += FIELD_WIDTH[i];
        least += FIELD_MIN_WIDTH[i];
    }
    room = qMax(0, room);
    if (room >= natural) {
        for (int i = 0; i < KeloView::FIELD_COUNT; ++i)
            widths[std::size_t(i)] = FIELD_WIDTH[i];
        return widths;
    }
    if (room >= least) {
        int used = 0;
        for (int i = 0; i < KeloView::FIELD_COUNT; ++i) {
            widths[std::size_t(i)] =
                FIELD_MIN_WIDTH[i] + (FIELD_WIDTH[i] - FIELD_MIN_WIDTH[i]) * (room - least) / qMax(1, natural - least);
            used += widths[std::size_t(i)];
        }
        // What rounding leaves over goes to the end field, the longest text.
        widths[KeloView::END] += room - used;
        return widths;
    }
    bool kept[KeloView::FIELD_COUNT] = {true, true, true, true, true};
    for (int giving : {KeloView::QUANTITY, KeloView::RESERVE, KeloView::DESIRED}) {
        if (least <= room)
            break;
        kept[giving] = false;
        least -= FIELD_MIN_WIDTH[giving];
    }
    if (least <= room) {
        for (int i = 0; i < KeloView::FIELD_COUNT; ++i)
            widths[std::size_t(i)] = kept[i] ? FIELD_MIN_WIDTH[i] : 0;
        widths[KeloView::END] += room - least;
        return widths;
    }
    widths[KeloView::PRICE] = qMin(room, FIELD_MIN_WIDTH[KeloView::PRICE]);
    widths[KeloView::END] = room - widths[KeloView::PRICE];
    return widths;
}

QFrame* Divider(QWidget* parent) {
    auto* divider = new QFrame(parent);
    divider->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    divider->setLineWidth(1);
    return divider;
}

} // namespace

KeloView::KeloView(QWidget* parent) : QWidget(parent), title_(new QLabel(this)) {
    setObjectName(QStringLiteral("buttonBar"));
    setFont(DialogFont());
    for (int i = 0; i < int(buttons_.size()); ++i) {
        auto* button = new FlatButton(FIRST_BUTTON + i, this);
        button->setObjectName(QStringLiteral("button%1").arg(FIRST_BUTTON + i));
        // A missing picture leaves the button bare but usable.
        button->LoadButtonPictures(QString::fromLatin1(BUTTONS[i].picture), PICTURE_SIZE);
        button->setAccessibleName(QString::fromUtf8(BUTTONS[i].name));
        button->resize(BUTTON_SIZE);
        connect(button, &FlatButton::commandTriggered, this, &KeloView::commandTriggered);
        buttons_[std::size_t(i)] = button;
    }
    for (auto& divider : dividers_)
        divider = Divider(this);

    title_->setObjectName(QStringLiteral("titleField"));
    title_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    title_->setWordWrap(true);
    title_->setTextFormat(Qt::PlainText);

    title_->setAccessibleDescription(QStringLiteral("商品名"));

    const Qt::Alignment alignments[FIELD_COUNT] = {Qt::AlignRight, Qt::AlignRight, Qt::AlignRight, Qt::AlignHCenter,
                                                   Qt::AlignHCenter};
    // What each field holds, told to screen readers beside its value.
    const char* const meanings[FIELD_COUNT] = {"数量", "現在価格", "希望落札価格", "最低落札価格未達", "終了日時と残り時間"};
    for (int i = 0; i < FIELD_COUNT; ++i) {
        fields_[std::size_t(i)] = new SummaryField(alignments[i], this);
        fields_[std::size_t(i)]->setObjectName(QStringLiteral("summaryField%1").arg(i));
        fields_[std::size_t(i)]->setAccessibleDescription(QString::fromUtf8(meanings[i]));
    }

    // The left group never moves.
    for (int i = 0; i < 5; ++i)
        buttons_[std::size_t(i)]->move(BUTTONS[i].x, 0);
    for (int i = 0; i < 2; ++i)
        dividers_[std::size_t(i)]->setGeometry(LEFT_DIVIDERS[i], 3, 2, 40);
    Arrange();
}

FlatButton* KeloView::Button(int id) const {
    if (id < FIRST_BUTTON || id > LAST_BUTTON)
        return nullptr;
    return buttons_[std::size_t(id - FIRST_BUTTON)];
}

void KeloView::SetCommandEnabled(int id, bool enabled) {
    if (id < FIRST_BUTTON || id > LAST_BUTTON)
        return;
    handled_[std::size_t(id - FIRST_BUTTON)] = enabled;
    UpdateButtons();
}

// The page, bid, question and reload buttons work on the primary site's
// pages: an item of the secondary site greys them.
void KeloView::UpdateButtons() {
    const bool primary = CurrentItemUrl().empty() || CurrentItemIsPrimary();
    for (int id = FIRST_BUTTON; id <= LAST_BUTTON; ++id)
        buttons_[std::size_t(id - FIRST_BUTTON)]->setEnabled(handled_[std::size_t(id - FIRST_BUTTON)] &&
                                                             (primary || id == FAVORITES_BUTTON));
}

QWidget* KeloView::SummaryFieldWidget(Field field) const { return fields_[std::size_t(field)]; }

QString KeloView::SummaryFieldText(Field field) const { return fields_[std::size_t(field)]->Text(); }

QSize KeloView::sizeHint() const {
    int fields = 0;
    for (int width : FIELD_WIDTH)
        fields += width;
    return {FIELDS_LEFT + fields + 3 + RIGHT_GROUP_WIDTH, BAR_HEIGHT};
}

// The bar may be squeezed narrower than its buttons; it then cuts off its
// right-hand end rather than stacking one group over the other.
QSize KeloView::minimumSizeHint() const { return {0, BAR_HEIGHT}; }

void KeloView::ShowTitle(std::string_view title) {
    const QString text = FromSjis(title);
    title_->setText(text);
    UpdateButtons();
    // The word about a Sorel item goes with it.
    const bool secondary = !CurrentItemIsPrimary();
    if (secondary)
        emit statusNote(QStringLiteral("Sorelの商品です: 入札と質問はVanto!ｵｰｸｼｮﾝの商品だけです"));
    else if (secondaryShown_)
        emit statusNote(QString());
    secondaryShown_ = secondary;
}

void KeloView::ShowSummaryFields(const ItemSummaryFields& fields) {
    fields_[QUANTITY]->SetText(FromSjis(fields.quantity));
    fields_[PRICE]->SetText(FromSjis(fields.price));
    fields_[DESIRED]->SetText(FromSjis(fields.desired));
    fields_[RESERVE]->SetText(FromSjis(fields.reserve));
    fields_[END]->SetText(FromSjis(fields.end));
}

void KeloView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Arrange();
}

void KeloView::Arrange() {
    const int divider = qMax(width() - RIGHT_GROUP_WIDTH, LEFT_GROUP_END);
    const int refresh = divider + 3;
    const int favorites = refresh + BUTTON_SIZE.width() + BUTTON_GAP;
    dividers_[2]->setGeometry(divider, 3, 2, 40);
    buttons_[5]->move(refresh, 0);
    buttons_[6]->move(favorites, 0);

    title_->setGeometry(TITLE_LEFT, TITLE_TOP, qMax(0, refresh - TITLE_GAP - TITLE_LEFT), TITLE_HEIGHT);

    const auto widths = FieldWidths(divider - 3 - FIELDS_LEFT);
    int x = FIELDS_LEFT;
    for (int i = 0; i < FIELD_COUNT; ++i) {
        SummaryField* field = fields_[std::size_t(i)];
        field->setGeometry(x, FIELDS_TOP, widths[std::size_t(i)], FIELDS_HEIGHT);
        // A field too narrow for its own frame would show only a smudge.
        field->setVisible(widths[std::size_t(i)] >= 6);
        x += widths[std::size_t(i)];
    }
}

void KeloView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("buttonBarMenu"));
    // Scheduled bids and the battle window read the primary site's pages.
    const bool item = CurrentItemIsPrimary();
    menu.addAction(QStringLiteral("予約入札..."))->setData(ID_SCHEDULE_BID);
    menu.addAction(QStringLiteral("ﾊﾞﾄﾙﾓｰﾄﾞに追加"))->setData(ID_ADD_TO_BATTLE);
    for (QAction* action : menu.actions())
        action->setEnabled(item);
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen && chosen->isEnabled())
        emit commandTriggered(chosen->data().toInt());
}

} // namespace kelo::desktop
