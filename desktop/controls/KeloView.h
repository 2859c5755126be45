#pragma once
// The button bar between the result list and the browser pane: seven flat
// picture buttons, the shown item's title and its five summary fields. It is
// the core's button bar too, so the item commands write straight into it.
// What a button does is the main window's business: the bar only tells it.

#include "item/ButtonBar.h"

#include <QWidget>

#include <array>

class QFrame;
class QLabel;

namespace kelo::desktop {

class FlatButton;
class SummaryField;

class KeloView : public QWidget, public kelo::ButtonBar {
    Q_OBJECT
public:
    static constexpr int BAR_HEIGHT = 47;
    static constexpr int FIRST_BUTTON = 1042;
    static constexpr int LAST_BUTTON = 1048;
    static constexpr int FAVORITES_BUTTON = 1048;
    // The bar's own menu, about the item it shows.
    static constexpr int ID_SCHEDULE_BID = 131;
    static constexpr int ID_ADD_TO_BATTLE = 132;

    explicit KeloView(QWidget* parent = nullptr);

    // 1042 to 1048; nullptr for any other id.
    FlatButton* Button(int id) const;
    void SetCommandEnabled(int id, bool enabled);

    QLabel* TitleField() const { return title_; }
    // The summary fields in their order on the bar: quantity, price, desired
    // price, reserve, end.
    enum Field { QUANTITY, PRICE, DESIRED, RESERVE, END, FIELD_COUNT };
    QWidget* SummaryFieldWidget(Field field) const;
    QString SummaryFieldText(Field field) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A button, or an entry of the bar's menu.
    void commandTriggered(int id);
    // A word for the status bar about the item just made current; an empty
    // text takes the last one back.
    void statusNote(const QString& text);

protected:
    void ShowTitle(std::string_view title) override;
    void ShowSummaryFields(const ItemSummaryFields& fields) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Arrange();
    void UpdateButtons();

    std::array<FlatButton*, LAST_BUTTON - FIRST_BUTTON + 1> buttons_{};
    // Which buttons the main window has a handler for.
    std::array<bool, LAST_BUTTON - FIRST_BUTTON + 1> handled_{true, true, true, true, true, true, true};
    bool secondaryShown_ = false;
    QLabel* title_;
    std::array<SummaryField*, FIELD_COUNT> fields_{};
    std::array<QFrame*, 3> dividers_{};
};

} // namespace kelo::desktop
