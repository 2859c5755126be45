#pragma once
// The browser pane: the lowest of the right-hand panes. It shows what the item
// operations hand it (a saved part of an item page, or an address) and the
// start page, in an engine that shares its cookies and its proxy with the
// core's fetch.

#include "item/Browser.h"

#include <QNetworkProxy>
#include <QList>
#include <QWidget>

#include <functional>
#include <string_view>

class QMenu;
class QPoint;
class QTimer;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace kelo {
class SettingsStore;
}

namespace kelo::desktop {

class CookieBridge;

class KeloHtmlView : public QWidget, public kelo::Browser {
    Q_OBJECT

public:
    // The pane's own context menu entries, about the button bar's current
    // item; the commands are shared with the result list and the tree.
    static constexpr int MENU_ADD_FAVORITE = 103;
    static constexpr int MENU_SELLER_DETAILS = 104;
    static constexpr int MENU_SHOW = 116;
    static constexpr int MENU_BID = 113;
    static constexpr int MENU_MAIL_FRIEND = 115;
    static constexpr int MENU_IGNORE_LIST = 114;

    // The property that carries an entry's command number on its action.
    static constexpr const char* COMMAND_PROPERTY = "keloCommand";

    static constexpr const char* START_PAGE_NAME = "welcome.htm";

    explicit KeloHtmlView(QWidget* parent = nullptr);
    ~KeloHtmlView() override;

    // Points the engine's requests at the proxy of the settings (or at the
    // system's own settings when the proxy is off), as the fetch does. The
    // pane calls it before each page and follows a change from the very next
    // page on. Start-up calls it once before the first web view of the
    // process is made, so that every view starts with the right proxy.
    static void ApplyProxySettings(SettingsStore& store);
    // The start-up's name for the same call.
    static void ApplyProxySettingsBeforeStart(SettingsStore& store) { ApplyProxySettings(store); }

    // A saved page's local path or an address; an empty text does nothing.
    void ShowInBrowser(std::string_view pathOrUrl) override;
    // A saved part as a document of the page's own address.
    void ShowSavedPage(std::string_view path, std::string_view pageUrl) override;
    // Puts the start page into the cache folder when it is missing there (a
    // page the user edited stays as it is) and shows it.
    void OpenStartPage();
    // The program's own help page, bundled with it.
    void OpenHelpPage();
    static constexpr const char* HELP_PAGE_URL = "qrc:/resources/help.htm";

    // True when the keyboard focus is in the pane or in a window it opened
    // (the engine's render widget, a drop-down list of the page).
    bool HasFocusWithin() const;

    QWebEngineView* View() const { return view_; }
    // The context menu as a right click shows it; the caller owns it.
    QMenu* CreateContextMenu();
    // Whether a command of the pane menu has an operation; those without one
    // show unavailable.
    void SetMenuCommandAvailable(int command, bool available);

protected:
    void paintEvent(QPaintEvent* event) override;

signals:
    // Every finished load of the pane, the start page included.
    void pageLoaded(bool ok);
    // A command chosen from the pane menu.
    void menuCommand(int command);

private:
    void StartEngine();
    void StopEngine();
    void RestartEngine();
    void Navigate(std::function<void()> load);
    void RunPendingNavigation();
    void ShowContextMenu(const QPoint& position);

    QWebEngineView* view_ = nullptr;
    QWebEngineProfile* profile_ = nullptr;
    QWebEnginePage* page_ = nullptr;
    QNetworkProxy engineProxy_;
    CookieBridge* cookies_ = nullptr;
    QTimer* cookieWait_ = nullptr;
    QTimer* stopWait_ = nullptr;
    bool loading_ = false;
    std::function<void()> pendingLoad_;
    bool engineWanted_ = false; // the pane has been painted: the engine may start
    QList<int> availableCommands_;
};

} // namespace kelo::desktop
