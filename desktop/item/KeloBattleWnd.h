#pragma once
// The battle window: a separate top-level window for following auctions in
// their last minutes beside the main window. It has its list and status bar
// but nothing fills them yet; each command opens one more window.

#include <QMainWindow>

class QTreeWidget;

namespace kelo::desktop {

class KeloBattleWnd : public QMainWindow {
    Q_OBJECT
public:
    // A new window at the top-left corner of the screen, 240 by 400, shown.
    // It deletes itself when closed; earlier windows stay open.
    static KeloBattleWnd* Open();

    QTreeWidget* List() const { return list_; }

private:
    KeloBattleWnd();

    QTreeWidget* list_;
};

} // namespace kelo::desktop
