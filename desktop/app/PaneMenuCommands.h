#pragma once
// What the entries of the result list's, the category tree's and the browser
// pane's menus do, each about the item (or node) of the pane it was chosen
// in: add to the favourites, show, the seller's page, bid, mail to a
// friend, the next portion of a listing, the sub-categories read again.

#include "app/FocusedPane.h"

#include <QString>
#include <QUrl>

class QWidget;

namespace kelo {
class KeloCommands;
}

namespace kelo::desktop {

class KeloView;

class PaneMenuCommands {
public:
    PaneMenuCommands(QWidget* owner, KeloCommands& commands, KeloView& buttonBar)
        : owner_(owner), commands_(commands), buttonBar_(buttonBar) {}

    // Whether the pane's menu entry has an operation here.
    static bool Handles(FocusedPane pane, int command);
    // Runs the entry; false when it is none of those Handles names.
    bool Run(FocusedPane pane, int command);
    // The message a mail program opens to tell a friend of an item.
    static QUrl MailToFriend(const QString& title, const QString& url);

private:
    void OnAddFavorite(FocusedPane pane);
    void OnBid(FocusedPane pane);
    void OnMailFriend();

    QWidget* owner_;
    KeloCommands& commands_;
    KeloView& buttonBar_;
};

} // namespace kelo::desktop
