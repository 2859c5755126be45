#pragma once
// The main window's tool bar: three picture buttons, a separator, the keyword
// box in a 300-pixel slot and the search-target button. Its buttons tell the
// main window their command and never take the keyboard focus, so a command
// that acts on the focused pane still sees the pane the user was in.

#include <QToolBar>

#include <vector>

class QComboBox;

namespace kelo::desktop {

class FlatButton;

class KeloToolBar : public QToolBar {
    Q_OBJECT
public:
    static constexpr int KEYWORD_BOX_ID = 107;
    static constexpr int SLOT_COUNT = 6;
    static constexpr int KEYWORD_SLOT = 4;
    static constexpr int KEYWORD_SLOT_WIDTH = 300;
    static constexpr int KEYWORD_BOX_TOP = 13;
    static constexpr int KEYWORD_LIST_HEIGHT = 260;

    explicit KeloToolBar(QWidget* parent = nullptr);

    QComboBox* KeywordBox() const { return keywordBox_; }
    // The slot's rectangle in the tool bar's coordinates; slot 3 is the
    // separator, slot 4 the keyword box's slot.
    QRect SlotRect(int slot) const;
    // The command a slot sends: 0 for the separator.
    static int SlotCommand(int slot);
    FlatButton* Button(int id) const;
    void SetCommandEnabled(int id, bool enabled);

signals:
    void commandTriggered(int id);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QWidget*> slots_;
    QComboBox* keywordBox_ = nullptr;
};

} // namespace kelo::desktop
