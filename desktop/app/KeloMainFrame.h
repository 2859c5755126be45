#pragma once
// The main window and the controller of the desktop application: it builds
// the panes, owns the core's commands over them, and turns every menu item,
// tool bar slot, button and pane menu entry into one numbered command.

#include "app/DesktopMessageBox.h"
#include "app/DesktopPump.h"
#include "app/FocusedPane.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSet>

#include <cstdint>
#include <memory>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSplitter;
class QSystemTrayIcon;

namespace kelo {
class KeloCommands;
}

namespace kelo::desktop {

class DesktopFetchWait;
class KeloBattleWnd;
class KeloCategoryView;
class KeloDataView;
class KeloHtmlView;
class KeloProgressDialog;
class KeloRightPaneFrame;
class KeloToolBar;
class KeloView;
class SavedSearchCommands;
class ScheduledBidRunner;

class KeloMainFrame : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int TREE_WIDTH = 260;

    // Builds the window at its stored placement, with every pane; reads
    // "category.lst" and "black.lst" from the working folder.
    explicit KeloMainFrame(QWidget* parent = nullptr);
    ~KeloMainFrame() override;

    // What the panes show first: the tree's favourites, sites and history,
    // and the browser's start page.
    void OnInitialUpdate();

    // Runs a command as if its menu item, slot or button had been chosen.
    // Commands without a handler do nothing.
    void OnCommand(int id);
    // False for a command no handler accepts: its menu item, slot or button
    // is shown unavailable.
    static bool HasHandler(int id);
    // The search-target menu's choice: "全て" searches the keyword; every
    // choice keeps the keyword in the keyword box's list.
    void OnSearchTarget(int id);
    // The pane that holds the keyboard focus, as the item commands see it.
    FocusedPane CurrentFocusedPane() const;

    KeloCommands& Commands() { return *commands_; }
    KeloCategoryView* CategoryView() const { return categoryView_; }
    KeloRightPaneFrame* RightPaneFrame() const { return rightPane_; }
    KeloDataView* DataView() const;
    KeloView* ButtonBarView() const;
    KeloHtmlView* HtmlView() const;
    KeloToolBar* ToolBar() const { return toolBar_; }
    QComboBox* KeywordBox() const;
    KeloProgressDialog* ProgressDialog() const { return progress_; }
    QSplitter* OuterSplitter() const { return outer_; }
    QMenu* FavoritesMenu() const { return favoritesMenu_; }
    // The favourites' menu entries as they are now, the folder read anew.
    void RefreshFavoritesMenu();

    // The window in the notification area instead of the task bar, and
    // back. Without a notification area the window simply stays minimised.
    void EnterTray();
    void LeaveTray();
    bool IsInTray() const;
    // The notification area's icon, made at its first use.
    void EnsureTrayIcon();
    QSystemTrayIcon* TrayIcon() const { return trayIcon_; }
    ScheduledBidRunner* BidRunner() const { return scheduledBids_; }
    SavedSearchCommands* SavedSearches() const { return savedSearches_; }

signals:
    // A command ran to its end (tests wait for it).
    void commandFinished(int id);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildMenus();
    QAction* AddCommand(QMenu* menu, int id, const QString& text);
    void BuildStatusBar();
    void BuildPanes();
    void BuildToolBar();
    void ConnectPanes();
    void ApplyStoredPlacement();
    void StorePlacement();
    void UpdateCommandStates(QMenu* menu);
    void ShowSearchTargetMenu();
    void OnFavoriteMenu(const std::string& name);
    void OpenBattleWindow();
    // The open battle window, a new one when none is open.
    KeloBattleWnd* BattleWindow();
    void OnAddToBattle(FocusedPane focus);
    // The item commands of a pane's menu, about that pane's item; false for another command.
    bool OnItemMenuCommand(int id, FocusedPane pane);
    // A battle or bid outcome for the user, each win or loss told once.
    void Notify(const QString& url, int kind, const QString& text);
    // A text in the notification area, even while the window is shown.
    void PopNotice(const QString& text);
    void OnBid();
    void OnListBid();
    void OnQuestion();
    void OnListAddFavorite();
    void AddCurrentItemToFavorites();
    void OnListRowActivated();
    void OnTreeNodeActivated(std::uint64_t node);
    void OnPaneMenuCommand(int id);
    // The item named by the pane, as every item command finds it.
    void OnScheduleBid(FocusedPane focus);
    void MoveFocusToPane(int step);
    void ShowAboutBox();
    // Every command that may have changed the tree or the favourites ends
    // here, so that what the panes show follows the core.
    void AfterCommand(int id);

    DesktopPump pump_;
    DesktopMessageBox messageBox_;
    QSplitter* outer_ = nullptr;
    KeloCategoryView* categoryView_ = nullptr;
    KeloRightPaneFrame* rightPane_ = nullptr;
    KeloToolBar* toolBar_ = nullptr;
    KeloProgressDialog* progress_ = nullptr;
    QMenu* favoritesMenu_ = nullptr;
    QAction* favoritesPlaceHolder_ = nullptr;
    QList<QAction*> favoriteEntries_;
    QPointer<KeloBattleWnd> battleWindow_;
    QLabel* messagePane_ = nullptr;
    QSystemTrayIcon* trayIcon_ = nullptr;
    std::unique_ptr<KeloCommands> commands_;
    std::unique_ptr<DesktopFetchWait> fetchWait_;
    ScheduledBidRunner* scheduledBids_ = nullptr;
    SavedSearchCommands* savedSearches_ = nullptr;
    bool placementCorrected_ = false;
    QSet<QString> toldOutcomes_;
};

} // namespace kelo::desktop
