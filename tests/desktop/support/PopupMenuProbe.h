#pragma once
// Pop-up menus in desktop tests: a pane's menu runs its own event loop, so a
// test opens it, reads its entries while it is up and picks one, as a user
// would, from inside that loop.

#include <QString>

#include <functional>
#include <vector>

namespace kelo::desktop::test {

struct MenuEntry {
    QString text; // empty for a separator
    int command = 0;
    bool enabled = false;
    bool separator = false;
};

struct MenuRun {
    bool shown = false;
    std::vector<MenuEntry> entries;
};

// Calls open, which is to show a pop-up menu with QMenu::exec. When the menu
// is up its entries are recorded and the entry with the text pick is clicked;
// a menu left open by the click (a disabled entry, or no pick) is closed with
// Esc. shown stays false when no menu came up within a second.
MenuRun RunPopupMenu(const std::function<void()>& open, const QString& pick = {});

} // namespace kelo::desktop::test
