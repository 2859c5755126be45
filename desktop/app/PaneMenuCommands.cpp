/*
 * Decides which commands a pane's context menu accepts and sends each one to KeloCommands along
 * with that pane. Dialogs are created on the stack for a single call, with owner_ as their parent.
 * Mail-to-friend is the one command handled here in full: it builds a mailto address from the
 * button bar's current item.
 */
#include "app/PaneMenuCommands.h"

#include "app/CommandIds.h"
#include "app/KeloCommands.h"
#include "base/DesktopText.h"
#include "collections/KeloAddFavoritesDlg.h"
#include "collections/KeloCategoryView.h"
#include "controls/KeloView.h"
#include "item/KeloBidDlg.h"
#include "item/KeloBidPlaceDlg.h"
#include "listing/KeloDataView.h"

#include <QDesktopServices>
#include <QUrlQuery>

namespace kelo::desktop {

// The accepted set differs by pane. Only the result list takes ID_NEXT_PORTION, only the browser
// takes ID_MAIL_FRIEND, and only the tree takes ID_UPDATE_BELOW. Any other pane value accepts
// nothing.
bool PaneMenuCommands::Handles(FocusedPane pane, int command) {
    switch (pane) {
    case FocusedPane::CategoryTree:
        return command == ID_ADD_FAVORITE || command == KeloCategoryView::ID_SHOW ||
               command == KeloCategoryView::ID_UPDATE_BELOW;
    case FocusedPane::ResultList:
        return command == ID_ADD_FAVORITE || command == ID_SELLER || command == ID_SHOW || command == ID_LIST_BID ||
               command == KeloDataView::ID_NEXT_PORTION;
    case FocusedPane::Browser:
        return command == ID_ADD_FAVORITE || command == ID_SELLER || command == ID_SHOW || command == ID_LIST_BID ||
               command == ID_MAIL_FRIEND;
    default:
        return false;
    }
}

// Checking Handles first means a command valid in one pane never runs for another pane. The caller
// gets false and can route the command elsewhere.
bool PaneMenuCommands::Run(FocusedPane pane, int command) {
    if (!Handles(pane, command))
        return false;
    // The tree's "表示" carries the number the other panes give the seller.
    if (pane == FocusedPane::CategoryTree && command == KeloCategoryView::ID_SHOW)
        commands_.OnShowItem(pane);
    else if (command == KeloCategoryView::ID_UPDATE_BELOW)
        commands_.OnUpdateBelow();
    else if (command == KeloDataView::ID_NEXT_PORTION)
        commands_.OnNextPortion();
    else if (command == ID_ADD_FAVORITE)
        OnAddFavorite(pane);
    else if (command == ID_SELLER)
        commands_.OnSellerDetails(pane);
    else if (command == ID_SHOW)
        commands_.OnShowItem(pane);
    else if (command == ID_LIST_BID)
        OnBid(pane);
    else if (command == ID_MAIL_FRIEND)
        OnMailFriend();
    // Every command that passes Handles has a branch above, so true always means this class took
    // the command.
    return true;
}

// The dialog lives only for this call and is passed by reference, so KeloCommands works on the one
// created here.
void PaneMenuCommands::OnAddFavorite(FocusedPane pane) {
    KeloAddFavoritesDlg dialog(owner_);
    commands_.OnAddFavorite(pane, dialog);
}

// Both dialogs exist for the whole call, so KeloCommands.OnBid can use either one.
void PaneMenuCommands::OnBid(FocusedPane pane) {
    KeloBidDlg bidDialog(owner_);
    KeloBidPlaceDlg placeDialog(owner_);
    commands_.OnBid(pane, bidDialog, placeDialog);
}

// The subject is the title. The body is the title, a CRLF line break, then the item's address, all
// placed in the query after "mailto:".
QUrl PaneMenuCommands::MailToFriend(const QString& title, const QString& url) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), title);
    query.addQueryItem(QStringLiteral("body"), title + QStringLiteral("\r\n") + url);
    QUrl mail(QStringLiteral("mailto:"));
    mail.setQuery(query);
    return mail;
}

void PaneMenuCommands::OnMailFriend() {
    // With no current item there is nothing to mail, so no mail program is opened.
    if (buttonBar_.CurrentItemUrl().empty())
        return;
    // The desktop's own mail program writes the message; Kelo sends nothing itself.
    QDesktopServices::openUrl(MailToFriend(FromSjis(buttonBar_.Title()), FromSjis(buttonBar_.CurrentItemUrl())));
}

} // namespace kelo::desktop
