/*
 * Builds the main window and routes commands through it. The status bar, the splitter with the
 * tree and right panes, the tool bar and the menus are built first, then KeloCommands, the
 * watchers and the saved searches are wired to them. Menus, the tool bar, the button bar, pane
 * menus and the F6 shortcuts all end in OnCommand or OnPaneMenu. Those check HasHandler, dispatch,
 * and finish with AfterCommand, which refreshes the tree, the next-portion offer and the
 * save-search entry. Construction order matters, because later parts take references to earlier
 * ones. OnInitialUpdate must follow construction, and StartCategorySchedule follows show.
 */
#include "app/KeloMainFrame.h"

#include "app/AboutBox.h"
#include "app/CategoryUpdateTimer.h"
#include "base/Artwork.h"
#include "app/CommandIds.h"
#include "app/DesktopFetchWait.h"
#include "base/DesktopText.h"
#include "app/KeloCommands.h"
#include "app/KeloRightPaneFrame.h"
#include "app/KeloSignInDlg.h"
#include "app/MemberSignIn.h"
#include "app/PaneMenuCommands.h"
#include "app/SavedSearchCommands.h"
#include "app/ScheduledBidRunner.h"
#include "app/WindowPlacement.h"
#include "base/SettingsTable.h"
#include "collections/FavoritesExport.h"
#include "collections/FavoritesWatcher.h"
#include "collections/KeloAddFavoritesDlg.h"
#include "collections/KeloCategoryView.h"
#include "collections/KeloFavoritesEditDlg.h"
#include "controls/EZMenu.h"
#include "controls/FlatButton.h"
#include "controls/KeloToolBar.h"
#include "controls/KeloView.h"
#include "item/ItemOpening.h"
#include "item/KeloBattleWnd.h"
#include "item/KeloBidDlg.h"
#include "item/KeloBidPlaceDlg.h"
#include "item/KeloHtmlView.h"
#include "item/KeloQuestionDlg.h"
#include "listing/KeloDataView.h"
#include "listing/KeloProgressDialog.h"
#include "listing/MemberListsWatcher.h"
#include "listing/WatchListImport.h"
#include "options/KeloTabOptions.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTreeView>
#include <QTableView>
#include <QWebEngineView>

#include <algorithm>
#include <array>
#include <ctime>

namespace kelo::desktop {
namespace {

// Commands that reach a handler. Everything else is shown unavailable.
constexpr std::array HANDLED_COMMANDS{
    ID_APP_EXIT,         ID_CATEGORY_UPDATE,  ID_OPTIONS,           ID_ADD_FAVORITE,   ID_APP_ABOUT,
    ID_BATTLE_MODE,      ID_TOOL_FAVORITES,   ID_REFRESH_LISTING,       ID_BID,            ID_SEARCH_TARGET_MENU,
    ID_EMPTY_111,        ID_EMPTY_112,        ID_BUTTON_DETAILS,    ID_BUTTON_BID_RECORD, ID_BUTTON_QANDA,
    ID_BUTTON_BID,       ID_BUTTON_QUESTION,  ID_BUTTON_REFRESH,    ID_BUTTON_FAVORITES, ID_LIST_BID,
    ID_IGNORE_TITLE,     ID_DELETE_FAVORITE,  ID_NEXT_PANE,         ID_PREV_PANE,      ID_SCHEDULE_BID,
    ID_ADD_TO_BATTLE,    ID_FAVORITES_SURVEY, ID_FAVORITES_EDIT,    ID_FAVORITES_EXPORT, ID_FAVORITES_IMPORT,
    ID_SUPPORT_PAGE,     ID_SIGN_IN,
    ID_SAVE_SEARCH,      ID_SAVED_SEARCH_RUN,  ID_SAVED_SEARCH_STOP, ID_SAVED_SEARCH_RENAME,
    ID_SAVED_SEARCH_CHANGE, ID_SAVED_SEARCH_DELETE,
};

// How long a note about a command stays in the status bar.
constexpr int NOTE_SHOWN_MS = 15'000;

// How long a notice's balloon stays when the window is not in the tray.
constexpr int NOTICE_SHOWN_MS = 10'000;

// The panes F6 walks through, in the order of the window.
enum PaneOrder { PANE_TREE, PANE_LIST, PANE_BUTTON_BAR, PANE_BROWSER, PANE_COUNT };

// How many windows above the focus the item commands look at for the
// browser pane or the button bar.
constexpr int FOCUS_OWNER_STEPS = 5;

} // namespace

// The message box is given this window as its owner, so the core's boxes open over the main
// window.
KeloMainFrame::KeloMainFrame(QWidget* parent) : QMainWindow(parent), messageBox_(this) {
    setObjectName(QStringLiteral("mainFrame"));
    setWindowTitle(QStringLiteral("Kelo"));
    setWindowIcon(ArtworkIcon(QStringLiteral("app-icon")));
    // No menu of the bars' own: Qt's would offer to hide the tool bar, and
    // with it the keyword box, under an entry without a text.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Registers the box with the core. The destructor undoes this with ResetMessageBoxPort.
    SetMessageBoxPort(messageBox_);
    // Restore runs before BuildPanes, which reads width() to size the splitter.
    placement_ = new WindowPlacement(*this);
    placement_->Restore();

    // The status bar comes first because DesktopFetchWait, ScheduledBidRunner, the watchers and
    // the saved searches take it by reference.
    BuildStatusBar();
    BuildPanes();
    BuildToolBar();
    // KeloCommands takes references to the progress dialog and the three right-pane views. Those
    // views exist only after BuildPanes, so this must come after it.
    progress_ = new KeloProgressDialog(this);
    commands_ = std::make_unique<KeloCommands>(
        KeloPorts{*DataView(), *progress_, pump_, *HtmlView(), *ButtonBarView()});
    // Until it is destroyed, the fetch waiter puts "接続中..." in the status bar during fetches and
    // turns Esc in this window into a cancel.
    fetchWait_ = std::make_unique<DesktopFetchWait>(*this, *statusBar());
    commands_->AllowLoadingInPortions(true);
    // Offered when the core needs a signed-in member. It returns false when the dialog does not
    // sign in. Otherwise it shows the member in the status bar and returns true.
    commands_->SetSignInOffer([this] {
        KeloSignInDlg dialog(this);
        std::string member;
        if (!OfferSignIn(dialog, member))
            return false;
        ShowMember(member);
        return true;
    });
    // Handles the pane-menu commands that OnItemMenuCommand does not take.
    paneMenus_ = std::make_unique<PaneMenuCommands>(this, *commands_, *ButtonBarView());
    // The progress dialog's request for the next portion runs as the result list's own menu
    // command. It therefore takes the same route as the list menu and ends in AfterCommand.
    connect(progress_, &KeloProgressDialog::nextPortionRequested, this,
            [this] { OnPaneMenu(FocusedPane::ResultList, KeloDataView::ID_NEXT_PORTION); });
    BuildMenus();
    ConnectPanes();
    // The runner reads the tray icon through a lambda because trayIcon_ is made only on first
    // need, in EnsureTrayIcon. At this point it does not exist yet.
    scheduledBids_ = new ScheduledBidRunner(this, statusBar(), [this] { return trayIcon_; });
    // Won becomes BattleNotice::Won and anything else becomes Lost. Notify then drops a second
    // report of the same outcome for the same URL.
    connect(scheduledBids_, &ScheduledBidRunner::outcomeKnown, this, [this](const QString& url, bool won, const QString& text) {
        Notify(url, static_cast<int>(won ? BattleNotice::Won : BattleNotice::Lost), text);
    });
    connect(scheduledBids_, &ScheduledBidRunner::alerted, this, &KeloMainFrame::PopNotice);
    scheduledBids_->Start();
    // Both watchers are parented to this window. Their first readings are started by
    // StartWatchers, not here.
    favoritesWatcher_ = new FavoritesWatcher(commands_->GetFavorites(), *this, *statusBar(), this);
    memberLists_ = new MemberListsWatcher(*statusBar(), this);
    // Needs commands_, DataView and categoryView_ to exist. Its notices go straight to PopNotice,
    // skipping Notify's duplicate and tray checks.
    savedSearches_ = new SavedSearchCommands(*this, *commands_, *DataView(), *categoryView_, *statusBar(),
                                             [this](const QString& text) { PopNotice(text); });
    // Lets the saved searches adjust a tree node's menu just before it opens.
    connect(categoryView_, &KeloCategoryView::nodeMenuAboutToShow, savedSearches_,
            &SavedSearchCommands::UpdateNodeMenu);
}

// The fetch waiter goes first. Its destructor clears the process's waiter and removes its event
// filter while the window and status bar still exist.
KeloMainFrame::~KeloMainFrame() {
    fetchWait_.reset();
    // From here on the core no longer reaches messageBox_, which is about to be destroyed with the
    // window.
    ResetMessageBoxPort();
}

// Runs once, after construction and before show. The core loads first, so the tree view has a tree
// to attach to and refresh. The favorites menu, the start page, the saved searches and the
// watchers follow.
void KeloMainFrame::OnInitialUpdate() {
    commands_->OnInitialUpdate();
    categoryView_->Attach(commands_->Tree());
    categoryView_->Refresh();
    RefreshFavoritesMenu();
    HtmlView()->OpenStartPage();
    savedSearches_->Start();
    StartWatchers();
}

void KeloMainFrame::StartWatchers() {
    // A favorite node shows the watcher's note. A member-list node shows its count, such as "3件"
    // for a count of 3. Any other node, or a negative count, gets an empty NodeNote.
    categoryView_->SetNoteSource([this](const TreeNode& node) {
        if (node.kind == TreeNodeKind::Favorite)
            return favoritesWatcher_->FavoriteNote(node.text);
        const int count = node.kind == TreeNodeKind::MyAuctionList ? memberLists_->Count(static_cast<int>(node.index)) : -1;
        return count < 0 ? NodeNote{} : NodeNote{QStringLiteral("%1件").arg(count), {}, false, {}};
    });
    connect(favoritesWatcher_, &FavoritesWatcher::valuesChanged, categoryView_, &KeloCategoryView::RefreshNotes);
    // Only the checked favorite's note under the favorites root is redrawn, not the whole tree.
    connect(favoritesWatcher_, &FavoritesWatcher::favoriteChecked, this, [this](const std::string& name) {
        categoryView_->RefreshNoteOf(commands_->Tree().FavoritesRoot(), name);
    });
    // The set of favorites changed, so both the menu entries and the tree's nodes are rebuilt.
    connect(favoritesWatcher_, &FavoritesWatcher::favoritesChanged, this, [this] {
        RefreshFavoritesMenu();
        categoryView_->Refresh();
    });
    // These notices carry no URL and kind None, so Notify never drops them as repeats.
    connect(favoritesWatcher_, &FavoritesWatcher::outcomesFound, this,
            [this](const QString& text) { Notify(QString(), static_cast<int>(BattleNotice::None), text); });
    // New member-list counts go into the tree notes, and an open battle window reloads its lists.
    connect(memberLists_, &MemberListsWatcher::listsRead, this, [this] {
        categoryView_->RefreshNotes();
        if (battleWindow_)
            battleWindow_->LoadMemberLists();
    });
    // Once the window shows: the readings must not hold up its first paint.
    QTimer::singleShot(0, this, [this] {
        favoritesWatcher_->OnStartUp();
        memberLists_->OnStartUp();
    });
}

// The pane views belong to rightPane_. These accessors work only once BuildPanes has run, and
// KeywordBox only after BuildToolBar.
KeloDataView* KeloMainFrame::DataView() const { return rightPane_->DataView(); }
KeloView* KeloMainFrame::ButtonBarView() const { return rightPane_->ButtonBarView(); }
KeloHtmlView* KeloMainFrame::HtmlView() const { return rightPane_->HtmlView(); }
QComboBox* KeloMainFrame::KeywordBox() const { return toolBar_->KeywordBox(); }

// ---------------------------------------------------------------------------
// Building the window

void KeloMainFrame::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    // "ﾚﾃﾞｨ" is the idle text. A stretch of 1 gives this label the spare width, while memberPane_
    // stays permanent at the right.
    messagePane_ = new QLabel(QStringLiteral("ﾚﾃﾞｨ"), bar);
    messagePane_->setObjectName(QStringLiteral("messagePane"));
    bar->addWidget(messagePane_, 1);
    memberPane_ = new QLabel(bar);
    memberPane_->setObjectName(QStringLiteral("memberPane"));
    bar->addPermanentWidget(memberPane_);
    // The framework's indicators: shown as a status bar shows them while
    // their keys are off, which is all a portable window can know of them.
    for (const QString& indicator : {QStringLiteral("ｶﾅ"), QStringLiteral("CAP"), QStringLiteral("NUM"),
                                     QStringLiteral("SCRL")}) {
        auto* label = new QLabel(indicator, bar);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        // Every indicator gets the width of the widest text, "SCRL", plus 10 pixels, so the four
        // labels match.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 10);
        // Disabled labels draw greyed, which is the look of an indicator whose key is off.
        label->setEnabled(false);
        bar->addPermanentWidget(label);
    }
    // A menu item's prompt replaces "ﾚﾃﾞｨ" while the item is highlighted.
    connect(bar, &QStatusBar::messageChanged, this, [this](const QString& message) {
        // An empty message, whether cleared or timed out, puts the idle text back.
        messagePane_->setText(message.isEmpty() ? QStringLiteral("ﾚﾃﾞｨ") : message);
    });
}

void KeloMainFrame::BuildPanes() {
    outer_ = new QSplitter(Qt::Horizontal, this);
    outer_->setObjectName(QStringLiteral("outerSplitter"));
    // Dragging the divider cannot shrink either pane to nothing.
    outer_->setChildrenCollapsible(false);
    categoryView_ = new KeloCategoryView(outer_);
    rightPane_ = new KeloRightPaneFrame(outer_);
    outer_->addWidget(categoryView_);
    outer_->addWidget(rightPane_);
    // The tree keeps its width when the window grows.
    outer_->setStretchFactor(0, 0);
    outer_->setStretchFactor(1, 1);
    // The right pane takes what the tree leaves. With a tree width of 200 and a window 150 wide,
    // it gets 1 rather than -50.
    outer_->setSizes({TREE_WIDTH, std::max(1, width() - TREE_WIDTH)});
    setCentralWidget(outer_);
}

void KeloMainFrame::BuildToolBar() {
    toolBar_ = new KeloToolBar(this);
    addToolBar(Qt::TopToolBarArea, toolBar_);
    // Tool bar buttons go straight to OnCommand, where HasHandler filters them again.
    connect(toolBar_, &KeloToolBar::commandTriggered, this, &KeloMainFrame::OnCommand);
    // The buttons' enabled state comes from the same HANDLED_COMMANDS table the menus use.
    for (int id : {ID_TOOL_FAVORITES, ID_REFRESH_LISTING, ID_BID, ID_SEARCH_TARGET_MENU})
        toolBar_->SetCommandEnabled(id, HasHandler(id));
    // Enter in the keyword box searches as "全て" does.
    connect(KeywordBox()->lineEdit(), &QLineEdit::returnPressed, this, [this] { OnCommand(SEARCH_TARGET_ALL); });
}

// The id is kept in the action's data so UpdateCommandStates can look it up. Triggering the action
// sends the id through OnCommand.
QAction* KeloMainFrame::AddCommand(QMenu* menu, int id, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    return action;
}

void KeloMainFrame::BuildMenus() {
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    AddCommand(file, ID_SIGN_IN, QStringLiteral("ｻｲﾝｲﾝ"))
        ->setStatusTip(QStringLiteral("ｵﾌﾟｼｮﾝのIDとﾊﾟｽﾜｰﾄﾞでVanto!にｻｲﾝｲﾝします"));
    file->addSeparator();
    AddCommand(file, ID_APP_EXIT, QStringLiteral("終了(&X)"))
        ->setStatusTip(QStringLiteral("ｱﾌﾟﾘｹｰｼｮﾝを終了します"));

    QMenu* edit = bar->addMenu(QStringLiteral("編集(&E)"));
    AddCommand(edit, ID_CATEGORY_UPDATE, QStringLiteral("ｶﾃｺﾞﾘﾘｽﾄ更新"));
    edit->addSeparator();
    AddCommand(edit, ID_OPTIONS, QStringLiteral("ｵﾌﾟｼｮﾝ"));
    edit->addSeparator();
    AddCommand(edit, ID_BATTLE_MODE, QStringLiteral("ﾊﾞﾄﾙﾓｰﾄﾞ"));
    AddCommand(edit, ID_SCHEDULE_BID, QStringLiteral("予約入札..."));
    AddCommand(edit, ID_ADD_TO_BATTLE, QStringLiteral("ﾊﾞﾄﾙﾓｰﾄﾞに追加"));
    edit->addSeparator();
    AddCommand(edit, ID_SAVE_SEARCH, QStringLiteral("この検索を保存..."));

    favoritesMenu_ = bar->addMenu(QStringLiteral("お気に入り(&A)"));
    favoritesMenu_->setObjectName(QStringLiteral("favoritesMenu"));
    AddCommand(favoritesMenu_, ID_ADD_FAVORITE, QStringLiteral("お気に入りに追加する"));
    AddCommand(favoritesMenu_, ID_FAVORITES_SURVEY, QStringLiteral("お気に入りの調査"));
    AddCommand(favoritesMenu_, ID_FAVORITES_EDIT, QStringLiteral("お気に入りの編集"));
    AddCommand(favoritesMenu_, ID_FAVORITES_EXPORT, QStringLiteral("お気に入りの書き出し"));
    AddCommand(favoritesMenu_, ID_FAVORITES_IMPORT, QStringLiteral("ﾏｲｵｰｸｼｮﾝからの取込み"));
    favoritesMenu_->addSeparator();
    // The placeholder is an empty, disabled action after the separator. RefreshFavoritesMenu
    // inserts the favorite entries before it, between the separator and the placeholder. Its id is
    // skipped by UpdateCommandStates, so it stays disabled.
    favoritesPlaceHolder_ = favoritesMenu_->addAction(QString());
    favoritesPlaceHolder_->setData(ID_FAVORITES_PLACE_HOLDER);
    favoritesPlaceHolder_->setEnabled(false);

    QMenu* help = bar->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    AddCommand(help, ID_APP_ABOUT, QStringLiteral("ﾊﾞｰｼﾞｮﾝ(&A)..."))
        ->setStatusTip(QStringLiteral("ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝ、著作権を表示します"));
    AddCommand(help, ID_SUPPORT_PAGE, QStringLiteral("Keloｻﾎﾟｰﾄﾍﾟｰｼﾞ"));

    // States are set once now and again each time a menu opens, so entries such as "この検索を保存..."
    // follow the current list.
    for (QMenu* menu : {file, edit, favoritesMenu_, help}) {
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateCommandStates(menu); });
        UpdateCommandStates(menu);
    }
    // The favorite entries are rebuilt every time the menu opens, so they follow the favorites
    // folder.
    connect(favoritesMenu_, &QMenu::aboutToShow, this, &KeloMainFrame::RefreshFavoritesMenu);

    auto* next = new QShortcut(QKeySequence(Qt::Key_F6), this);
    connect(next, &QShortcut::activated, this, [this] { OnCommand(ID_NEXT_PANE); });
    auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6), this);
    connect(previous, &QShortcut::activated, this, [this] { OnCommand(ID_PREV_PANE); });
}

void KeloMainFrame::ConnectPanes() {
    connect(DataView(), &KeloDataView::rowActivated, this, &KeloMainFrame::OnListRowActivated);
    // A pane's menu is about that pane's item, wherever the focus is.
    connect(DataView(), &KeloDataView::menuCommand, this, [this](int id) { OnPaneMenu(FocusedPane::ResultList, id); });
    // These are the only entries the result list's menu offers. ID_SAVE_SEARCH is switched on and
    // off later by AfterCommand.
    for (int id : {ID_ADD_FAVORITE, ID_SELLER, ID_SHOW, ID_LIST_BID, ID_SCHEDULE_BID, ID_ADD_TO_BATTLE})
        DataView()->SetMenuCommandAvailable(id, true);
    connect(categoryView_, &KeloCategoryView::nodeActivated, this,
            [this](TreeNodeId node) { OnTreeNodeActivated(node); });
    connect(categoryView_, &KeloCategoryView::menuCommand, this,
            [this](int id) { OnPaneMenu(FocusedPane::CategoryTree, id); });
    for (int id : {ID_ADD_FAVORITE, KeloCategoryView::ID_SHOW, KeloCategoryView::ID_UPDATE_BELOW, ID_SCHEDULE_BID,
                   ID_ADD_TO_BATTLE})
        categoryView_->SetMenuCommandAvailable(id, true);
    // Schedule-bid and add-to-battle act on the button bar's own item. Every other id goes through
    // OnCommand.
    connect(ButtonBarView(), &KeloView::commandTriggered, this, [this](int id) {
        if (!OnItemMenuCommand(id, FocusedPane::ButtonBar))
            OnCommand(id);
    });
    // An empty note clears the status bar. Any other note stays for NOTE_SHOWN_MS, which is 15
    // seconds.
    connect(ButtonBarView(), &KeloView::statusNote, this, [this](const QString& text) {
        if (text.isEmpty())
            statusBar()->clearMessage();
        else
            statusBar()->showMessage(text, NOTE_SHOWN_MS);
    });
    connect(HtmlView(), &KeloHtmlView::menuCommand, this, [this](int id) { OnPaneMenu(FocusedPane::Browser, id); });
    for (int id : {ID_ADD_FAVORITE, ID_SELLER, ID_SHOW, ID_LIST_BID, ID_MAIL_FRIEND, ID_IGNORE_TITLE})
        HtmlView()->SetMenuCommandAvailable(id, true);
    // This relies on the button ids running contiguously from ID_BUTTON_DETAILS to
    // ID_BUTTON_FAVORITES.
    for (int id = ID_BUTTON_DETAILS; id <= ID_BUTTON_FAVORITES; ++id)
        ButtonBarView()->SetCommandEnabled(id, HasHandler(id));
}

// Separators carry no data, so toInt fails and they are left alone. The placeholder and the
// favorite entries keep their own state. The savedSearches_ test matters for the first call, from
// BuildMenus, which runs before savedSearches_ is created.
void KeloMainFrame::UpdateCommandStates(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        bool ok = false;
        const int id = action->data().toInt(&ok);
        if (ok && id != ID_FAVORITES_PLACE_HOLDER && !favoriteEntries_.contains(action))
            action->setEnabled(HasHandler(id) && (id != ID_SAVE_SEARCH || (savedSearches_ && savedSearches_->CanSaveCurrent())));
    }
}

// ---------------------------------------------------------------------------
// Placement

void KeloMainFrame::closeEvent(QCloseEvent* event) {
    // The placement is stored while the window still has its final geometry.
    placement_->Store();
    progress_->close();
    // Battle windows stand beside the main window, never without it.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<KeloBattleWnd*>(window))
            window->close();
    // An icon left in the notification area would outlive the program.
    if (trayIcon_)
        trayIcon_->hide();
    // The base class accepts the close. closed then lets KeloApp quit on its queued connection.
    QMainWindow::closeEvent(event);
    emit closed();
}

// ---------------------------------------------------------------------------
// Tray

void KeloMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Every minimise tries the notification area.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        EnterTray();
}

void KeloMainFrame::EnterTray() {
    // Without a notification area, the window stays minimised in the ordinary way.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    EnsureTrayIcon();
    // Hidden from the next turn of the loop: hiding inside the state change
    // would leave the window manager's idea of the state behind.
    QMetaObject::invokeMethod(this, [this] {
        // The state is tested again because the window may have been restored before the queued
        // call runs.
        if (windowState() & Qt::WindowMinimized) {
            hide();
            trayIcon_->show();
        }
    }, Qt::QueuedConnection);
}

// There is only one icon. It is made on first need and parented to this window.
void KeloMainFrame::EnsureTrayIcon() {
    if (trayIcon_)
        return;
    trayIcon_ = new KeloTrayIcon(this);
    // The window as it was left: back from the tray, or raised when the
    // icon was only there for a notice.
    connect(trayIcon_, &KeloTrayIcon::windowWanted, this, [this] {
        if (IsInTray())
            LeaveTray();
        else
            activateWindow();
        // The saved searches are told of every click on the icon, whichever case applied.
        savedSearches_->OnNoticeClicked();
    });
    // Quitting from the icon closes the main window, so closeEvent runs and the program ends.
    connect(trayIcon_, &KeloTrayIcon::quitWanted, this, &QWidget::close);
}

void KeloMainFrame::LeaveTray() {
    if (trayIcon_)
        trayIcon_->hide();
    // Back as a normal window, even when it was maximised before.
    setWindowState(Qt::WindowNoState);
    showNormal();
    raise();
    activateWindow();
}

// "In the tray" means the icon is shown and the window hidden. An icon shown only for a notice,
// beside a visible window, does not count.
bool KeloMainFrame::IsInTray() const { return trayIcon_ && trayIcon_->isVisible() && !isVisible(); }

// ---------------------------------------------------------------------------
// Commands

bool KeloMainFrame::HasHandler(int id) {
    // A linear search through the fixed table, or a hit in the contiguous range of search-target
    // ids.
    return std::find(HANDLED_COMMANDS.begin(), HANDLED_COMMANDS.end(), id) != HANDLED_COMMANDS.end()
           || (id >= SEARCH_TARGET_FIRST && id <= SEARCH_TARGET_LAST);
}

void KeloMainFrame::OnCommand(int id) {
    // An unhandled id is dropped without AfterCommand.
    if (!HasHandler(id))
        return;
    switch (id) {
    case ID_APP_EXIT: close(); break;
    case ID_CATEGORY_UPDATE: commands_->OnCategoryUpdate(); break;
    case ID_APP_ABOUT: ShowAboutBox(); break;
    case ID_REFRESH_LISTING: commands_->OnRefreshListing(); break;
    case ID_SUPPORT_PAGE: HtmlView()->OpenHelpPage(); break;
    case ID_SIGN_IN: OnSignIn(); break;
    case ID_SEARCH_TARGET_MENU: ShowSearchTargetMenu(); break;
    case ID_BUTTON_DETAILS: OpenCurrentItemPage(SUMMARY_ITEM_PAGE, *ButtonBarView(), *HtmlView()); break;
    case ID_BUTTON_BID_RECORD: OpenCurrentItemPage(SUMMARY_BID_HISTORY, *ButtonBarView(), *HtmlView()); break;
    case ID_BUTTON_QANDA: OpenCurrentItemPage(SUMMARY_QANDA, *ButtonBarView(), *HtmlView()); break;
    case ID_BUTTON_REFRESH: ReloadCurrentPage(*ButtonBarView(), *HtmlView()); break;
    // Deleting a favorite changes the list, so the menu entries are rebuilt here rather than
    // waiting for the menu to open.
    case ID_DELETE_FAVORITE:
        commands_->OnDeleteFavorite();
        RefreshFavoritesMenu();
        break;
    case ID_OPTIONS: KeloTabOptions::RunOptions(this, &commands_->GetBlacklist()); break;
    case ID_BATTLE_MODE: OpenBattleWindow(); break;
    case ID_ADD_FAVORITE: OnListAddFavorite(); break;
    // The tool bar's bid and the button bar's bid share OnBid, which works out the item from the
    // focused pane.
    case ID_BID:
    case ID_BUTTON_BID: OnBid(); break;
    case ID_LIST_BID: OnListBid(); break;
    case ID_BUTTON_QUESTION: OnQuestion(); break;
    case ID_BUTTON_FAVORITES: AddCurrentItemToFavorites(); break;
    // Reached from a menu or the tool bar, these act on the pane that holds the focus. From a
    // pane's own menu, OnPaneMenu passes that pane instead.
    case ID_IGNORE_TITLE: commands_->OnIgnoreTitle(CurrentFocusedPane()); break;
    case ID_SCHEDULE_BID: OnScheduleBid(CurrentFocusedPane()); break;
    case ID_ADD_TO_BATTLE: OnAddToBattle(CurrentFocusedPane()); break;
    case ID_FAVORITES_SURVEY: favoritesWatcher_->CheckAll(); break;
    case ID_FAVORITES_EDIT: OnFavoritesEdit(); break;
    case ID_FAVORITES_EXPORT: OnFavoritesExport(); break;
    case ID_FAVORITES_IMPORT: OnFavoritesImport(); break;
    case ID_TOOL_FAVORITES: ShowFavoritesMenuUnderButton(); break;
    case ID_SAVE_SEARCH: savedSearches_->SaveCurrentSearch(); break;
    case ID_SAVED_SEARCH_RUN:
    case ID_SAVED_SEARCH_STOP:
    case ID_SAVED_SEARCH_RENAME:
    case ID_SAVED_SEARCH_CHANGE:
    case ID_SAVED_SEARCH_DELETE: savedSearches_->OnNodeMenu(id); break;
    case ID_NEXT_PANE: MoveFocusToPane(1); break;
    case ID_PREV_PANE: MoveFocusToPane(-1); break;
    // Ids outside the table can only reach here from the search-target range.
    default:
        if (id >= SEARCH_TARGET_FIRST && id <= SEARCH_TARGET_LAST)
            OnSearchTarget(id);
        // Commands 111 and 112 do nothing.
        break;
    }
    // Runs for every handled command, including 111 and 112 and handlers that returned early.
    AfterCommand(id);
}

// Refreshes the tree, tells the list how many pages remain to offer, sets the list menu's
// save-search entry, and then announces the finished command id.
void KeloMainFrame::AfterCommand(int id) {
    categoryView_->Refresh();
    OfferNextPortion();
    DataView()->SetMenuCommandAvailable(ID_SAVE_SEARCH, savedSearches_->CanSaveCurrent());
    emit commandFinished(id);
}

void KeloMainFrame::OnPaneMenuCommand(int id) { OnCommand(id); }

// An item command is tried first for the named pane. Next come the pane menus. When those decline
// the id, it runs as an ordinary command through OnCommand, whose AfterCommand is then the only
// one.
void KeloMainFrame::OnPaneMenu(FocusedPane pane, int id) {
    if (OnItemMenuCommand(id, pane))
        return;
    if (!paneMenus_->Run(pane, id)) {
        OnPaneMenuCommand(id);
        return;
    }
    RefreshFavoritesMenu();
    AfterCommand(id);
}

// The list learns how many pages the core still has pending, so it can offer the next portion.
void KeloMainFrame::OfferNextPortion() { DataView()->SetNextPortionPages(commands_->PendingPortionPages()); }

// The menu's sign-in uses SignInAsMember, while the core's offer in the constructor uses
// OfferSignIn. Both show the member when they succeed.
bool KeloMainFrame::OnSignIn() {
    KeloSignInDlg dialog(this);
    std::string member;
    if (!SignInAsMember(dialog, member))
        return false;
    ShowMember(member);
    return true;
}

void KeloMainFrame::ShowMember(const std::string& member) {
    // The member name comes from the core in Shift_JIS.
    memberPane_->setText(QStringLiteral("ｻｲﾝｲﾝ中: %1").arg(FromSjis(member)));
}

void KeloMainFrame::StartCategorySchedule() {
    // A second call does nothing, so only one timer ever runs.
    if (categorySchedule_)
        return;
    categorySchedule_ = new CategoryUpdateTimer(this, [this] {
        // The check is given the current time. AfterCommand runs only when an update actually ran,
        // which the call reports as true.
        if (commands_->RunScheduledCategoryUpdate(std::time(nullptr)))
            AfterCommand(ID_CATEGORY_UPDATE);
    });
    categorySchedule_->Start();
}

void KeloMainFrame::ShowNote(const QString& text) { statusBar()->showMessage(text, NOTE_SHOWN_MS); }

// Returns true only for the two item commands, after running AfterCommand. For any other id it
// returns false and the caller dispatches.
bool KeloMainFrame::OnItemMenuCommand(int id, FocusedPane pane) {
    // A pane's menu is about that pane's item, wherever the focus is.
    if (id == ID_SCHEDULE_BID)
        OnScheduleBid(pane);
    else if (id == ID_ADD_TO_BATTLE)
        OnAddToBattle(pane);
    else
        return false;
    AfterCommand(id);
    return true;
}

void KeloMainFrame::OnScheduleBid(FocusedPane focus) {
    std::string url;
    std::string title;
    // With no current item, or an item without a URL, nothing is scheduled.
    if (commands_->FindCurrentItem(focus, url, title) && !url.empty())
        scheduledBids_->ScheduleFor(url, title);
}

void KeloMainFrame::OpenBattleWindow() {
    battleWindow_ = KeloBattleWnd::Open();
    // A double click on a row shows the item here, as a row of the result list does.
    connect(battleWindow_, &KeloBattleWnd::itemActivated, this, [this](const QString& url, const QString& title) {
        // The window's strings are converted to Shift_JIS for the core. 0 is passed to
        // AfterCommand as no command id.
        commands_->OpenItem(ToSjis(url), ToSjis(title));
        AfterCommand(0);
    });
    connect(battleWindow_, &KeloBattleWnd::scheduleRequested, this, [this](const QString& url, const QString& title) {
        scheduledBids_->ScheduleFor(ToSjis(url), ToSjis(title));
    });
    connect(battleWindow_, &KeloBattleWnd::notice, this, [this](const QString& url, BattleNotice kind, const QString& text) {
        Notify(url, static_cast<int>(kind), text);
    });
    QPointer<KeloBattleWnd> window = battleWindow_;
    // With the window as context, the connection ends when the window is destroyed.
    connect(scheduledBids_, &ScheduledBidRunner::storeChanged, window, [this, window] {
        window->ShowScheduledBids(scheduledBids_->Store().Bids());
    });
    // Fills the window at once, without waiting for the next store change.
    window->ShowScheduledBids(scheduledBids_->Store().Bids());
}

// Opens the battle window when battleWindow_ is null, then returns it.
KeloBattleWnd* KeloMainFrame::BattleWindow() {
    if (!battleWindow_)
        OpenBattleWindow();
    return battleWindow_;
}

void KeloMainFrame::OnAddToBattle(FocusedPane focus) {
    std::string url;
    std::string title;
    // With no current item, or an item without a URL, the battle window is not opened.
    if (!commands_->FindCurrentItem(focus, url, title) || url.empty())
        return;
    KeloBattleWnd* window = BattleWindow();
    window->AddItem(FromSjis(url), FromSjis(title));
    // Brings the window forward so the added row is seen.
    window->raise();
}

void KeloMainFrame::Notify(const QString& url, int kind, const QString& text) {
    // The battle window and the scheduled bid both read the ended page.
    const bool outcome = kind == static_cast<int>(BattleNotice::Won) || kind == static_cast<int>(BattleNotice::Lost);
    if (outcome) {
        // The key is the URL, a tab and the kind's number. Only Won and Lost are keyed; other
        // kinds are never dropped as repeats. Keys are kept for the life of the window, so each
        // outcome for a URL is told once.
        const QString key = url + QLatin1Char('\t') + QString::number(kind);
        if (toldOutcomes_.contains(key))
            return;
        toldOutcomes_.insert(key);
    }
    // The scheduled bids and the saved searches hear every notice that gets this far, whether or
    // not a balloon follows.
    scheduledBids_->Report(text);
    savedSearches_->ForgetNotice();
    // In the tray no balloon follows, and the function returns before PopNotice.
    if (IsInTray())
        return;
    PopNotice(text);
}

void KeloMainFrame::PopNotice(const QString& text) {
    // The member may be in another program: the notice pops up in the
    // notification area all the same, its icon there only while it is read,
    // and the task bar draws the eye where there is no such area.
    QApplication::alert(this);
    // Without a notification area, only the task bar alert is left.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    EnsureTrayIcon();
    trayIcon_->show();
    trayIcon_->showMessage(QStringLiteral("Kelo"), text, QSystemTrayIcon::Information, NOTICE_SHOWN_MS);
    // After the balloon's time the icon goes away again, unless the window entered the tray
    // meanwhile and needs the icon to come back. The timer is bound to the icon.
    QTimer::singleShot(NOTICE_SHOWN_MS, trayIcon_, [this] {
        if (!IsInTray())
            trayIcon_->hide();
    });
}

void KeloMainFrame::OnBid() {
    // Read before a dialog takes the focus away from the pane that names the item.
    const FocusedPane focus = CurrentFocusedPane();
    // Both dialogs are handed to the core, which decides which of them to show.
    KeloBidDlg bidDialog(this);
    KeloBidPlaceDlg placeDialog(this);
    commands_->OnBid(focus, bidDialog, placeDialog);
}

// A bid from the list menu goes to the core without reading the focused pane.
void KeloMainFrame::OnListBid() {
    KeloBidDlg bidDialog(this);
    KeloBidPlaceDlg placeDialog(this);
    commands_->OnListBid(bidDialog, placeDialog);
}

void KeloMainFrame::OnQuestion() {
    const FocusedPane focus = CurrentFocusedPane();
    KeloQuestionDlg dialog(this);
    commands_->OnQuestion(focus, dialog);
}

void KeloMainFrame::OnListAddFavorite() {
    KeloAddFavoritesDlg dialog(this);
    commands_->OnListAddFavorite(dialog);
    // The menu is rebuilt in case the dialog added a favorite.
    RefreshFavoritesMenu();
}

void KeloMainFrame::AddCurrentItemToFavorites() {
    KeloView* bar = ButtonBarView();
    // With no item in the button bar, no dialog opens.
    if (bar->CurrentItemUrl().empty())
        return;
    KeloAddFavoritesDlg dialog(this);
    // The new favorite takes the button bar's current URL and title.
    commands_->GetFavorites().AddToFavorites(bar->CurrentItemUrl(), bar->Title(), dialog);
    RefreshFavoritesMenu();
}

void KeloMainFrame::OnListRowActivated() {
    // The saved searches hear of the opened row before the core opens it.
    savedSearches_->OnRowOpened();
    commands_->OnListDblClick();
    AfterCommand(0);
}

void KeloMainFrame::OnTreeNodeActivated(std::uint64_t node) {
    // OpenNode returns true when it handled the node as a saved search. Otherwise the listing is
    // noted for a possible save, and the core opens the node.
    if (!savedSearches_->OpenNode(node)) {
        savedSearches_->NoteTreeListing(node);
        commands_->OnTreeDblClk(node);
    }
    // AfterCommand runs for both kinds of node.
    AfterCommand(0);
}

void KeloMainFrame::ShowSearchTargetMenu() {
    EZMenu menu(20, 32, this);
    menu.setObjectName(QStringLiteral("searchTargetMenu"));
    // Each item goes in at the top, so the last one inserted leads.
    menu.InsertItem(0, SEARCH_TARGET_FIRST, QString());
    menu.InsertItem(0, SEARCH_TARGET_THIRD, QStringLiteral("Ferra"), ArtworkIcon(QStringLiteral("emblem-ferra")));
    menu.InsertItem(0, SEARCH_TARGET_SECONDARY, QStringLiteral("SOREL"),
                    ArtworkIcon(QStringLiteral("emblem-sorel")));
    menu.InsertItem(0, SEARCH_TARGET_PRIMARY, QStringLiteral("Vanto!ｵｰｸｼｮﾝ"),
                    ArtworkIcon(QStringLiteral("emblem-vanto")));
    menu.InsertSeparator(0, SEARCH_TARGET_FIRST + 2);
    menu.InsertItem(0, SEARCH_TARGET_ALL, QStringLiteral("全て"), ArtworkIcon(QStringLiteral("app-icon")));
    menu.RemoveItem(SEARCH_TARGET_FIRST);
    // A choice of 0 means the menu was dismissed without one.
    const int chosen = menu.TrackPopup(QCursor::pos());
    // A chosen target goes through OnCommand, so it passes HasHandler and ends in AfterCommand.
    if (chosen != 0)
        OnCommand(chosen);
}

void KeloMainFrame::OnSearchTarget(int id) {
    QComboBox* box = KeywordBox();
    // Without a keyword box, the search runs on an empty keyword.
    const QString keyword = box ? box->currentText().trimmed() : QString();
    // A new non-empty keyword is added once; only an exact, case-sensitive match counts as already
    // present. The list is re-sorted and the text set back, because adding and sorting can change
    // the box's current text.
    if (box && !keyword.isEmpty() && box->findText(keyword, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0) {
        box->addItem(keyword);
        box->model()->sort(0);
        box->setCurrentText(keyword);
    }
    // The third target only shows a note and runs no search.
    if (id == SEARCH_TARGET_THIRD) {
        ShowNote(QStringLiteral("Ferra: 検索できるｻｲﾄがありません"));
        return;
    }
    if (id == SEARCH_TARGET_SECONDARY) {
        // Sorel has no keyword search: its category names are what can be searched.
        if (commands_->SearchSecondaryCategories(ToSjis(keyword)) == 0)
            ShowNote(QStringLiteral("SOREL: 「%1」を名前に含むｶﾃｺﾞﾘはありません").arg(keyword));
        return;
    }
    // Only these two targets are recorded as searches that can be saved.
    if (id == SEARCH_TARGET_ALL || id == SEARCH_TARGET_PRIMARY)
        savedSearches_->NoteKeywordSearch(ToSjis(keyword));
    commands_->OnSearchTarget(id, ToSjis(keyword));
}

void KeloMainFrame::RefreshFavoritesMenu() {
    // deleteLater rather than delete, because a rebuild can run while the menu is emitting
    // aboutToShow.
    for (QAction* action : favoriteEntries_) {
        favoritesMenu_->removeAction(action);
        action->deleteLater();
    }
    favoriteEntries_.clear();
    // The numbers from FAVORITE_MENU_FIRST only label the entries. Each entry opens its favorite
    // through the name captured in its lambda.
    int id = FAVORITE_MENU_FIRST;
    for (const std::string& name : commands_->GetFavorites().ListFavorites()) {
        // Every entry opens, however many there are: the menu is built from
        // the folder, not from a fixed range of numbers.
        auto* action = new QAction(FromSjis(name), favoritesMenu_);
        action->setData(id++);
        connect(action, &QAction::triggered, this, [this, name] { OnFavoriteMenu(name); });
        favoritesMenu_->insertAction(favoritesPlaceHolder_, action);
        favoriteEntries_.append(action);
    }
}

void KeloMainFrame::ShowFavoritesMenuUnderButton() {
    QWidget* button = toolBar_->Button(ID_TOOL_FAVORITES);
    // The menu opens at the button's bottom-left corner, or at the cursor when the tool bar has no
    // such button.
    favoritesMenu_->popup(button ? button->mapToGlobal(button->rect().bottomLeft()) : QCursor::pos());
}

void KeloMainFrame::OnFavoritesEdit() {
    // The dialog is modal, and the connections made here end when it is destroyed at the end of
    // this function.
    KeloFavoritesEditDlg dialog(commands_->GetFavorites(), this);
    connect(&dialog, &KeloFavoritesEditDlg::openRequested, this, [this](const std::string& name) {
        commands_->GetFavorites().OpenFavoriteFromTree(name, *ButtonBarView(), *HtmlView());
        AfterCommand(0);
    });
    connect(&dialog, &KeloFavoritesEditDlg::battleRequested, this, [this](const std::string& url, const std::string& title) {
        BattleWindow()->AddItem(FromSjis(url), FromSjis(title));
    });
    connect(&dialog, &KeloFavoritesEditDlg::scheduleRequested, this,
            [this](const std::string& url, const std::string& title) { scheduledBids_->ScheduleFor(url, title); });
    connect(&dialog, &KeloFavoritesEditDlg::favoritesChanged, this, [this] {
        RefreshFavoritesMenu();
        categoryView_->Refresh();
    });
    // The watcher's new values reload the dialog while it is open.
    connect(favoritesWatcher_, &FavoritesWatcher::valuesChanged, &dialog, &KeloFavoritesEditDlg::Reload);
    dialog.exec();
}

void KeloMainFrame::OnFavoritesExport() {
    QString filter;
    // The suggested file is favorites.csv in the home folder. The chosen filter comes back in
    // filter.
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("お気に入りの書き出し"),
                                                QDir::homePath() + QStringLiteral("/favorites.csv"),
                                                QStringLiteral("CSV (*.csv);;HTML (*.html *.htm)"), &filter);
    if (path.isEmpty())
        return;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // A missing or unknown suffix is added from the chosen filter. For example, "list" with the
    // HTML filter becomes "list.html", and "list.txt" with the CSV filter becomes "list.txt.csv".
    if (suffix != QStringLiteral("csv") && suffix != QStringLiteral("html") && suffix != QStringLiteral("htm"))
        path += filter.startsWith(QStringLiteral("HTML")) ? QStringLiteral(".html") : QStringLiteral(".csv");
    // The path is passed in the local file name encoding. The error text is converted to Shift_JIS
    // because ShowMessageBox takes the core's text.
    if (!ExportFavorites(QFile::encodeName(path).toStdString(), commands_->GetFavorites())) {
        ShowMessageBox(ToSjis(QStringLiteral("%1 に書き出せませんでした").arg(path)), MessageIcon::Exclamation,
                       MessageButtons::Ok);
        return;
    }
    // No timeout is given, so the message stays until another replaces it.
    statusBar()->showMessage(QStringLiteral("お気に入りを書き出しました: %1").arg(path));
}

void KeloMainFrame::OnFavoritesImport() {
    std::vector<std::string> added;
    // A failure, signed out included, was told by the list's loader.
    if (ImportWatchList(commands_->GetFavorites(), added) != 1)
        return;
    RefreshFavoritesMenu();
    // For example, two imported favorites give "ﾏｲｵｰｸｼｮﾝから2件をお気に入りに取り込みました".
    statusBar()->showMessage(added.empty() ? QStringLiteral("ﾏｲｵｰｸｼｮﾝから取り込むお気に入りはありませんでした")
                                           : QStringLiteral("ﾏｲｵｰｸｼｮﾝから%1件をお気に入りに取り込みました").arg(added.size()));
}

void KeloMainFrame::OnFavoriteMenu(const std::string& name) {
    // The favorite opens in the button bar and the browser pane.
    commands_->GetFavorites().OpenFavoriteFromMenu(name, *ButtonBarView(), *HtmlView());
    AfterCommand(0);
}

// ---------------------------------------------------------------------------
// Focus

FocusedPane KeloMainFrame::CurrentFocusedPane() const {
    // The window's own focus child: the same as the application's while the
    // window is active, and still the pane the user left when a menu or the
    // tool bar is what was clicked last.
    const QWidget* focus = focusWidget();
    // With nothing focused in this window, the commands have no pane to act on.
    if (!focus)
        return FocusedPane::None;
    // The tree and the result list are matched only on their own controls, not their children.
    if (focus == categoryView_->TreeControl())
        return FocusedPane::CategoryTree;
    if (focus == DataView()->ListControl())
        return FocusedPane::ResultList;
    // A window inside the browser pane or the button bar stands for the
    // button bar's current item. The pane itself counts, since a pane may
    // take the focus in its own right.
    const QWidget* window = focus;
    // Looks at the focus widget and up to FOCUS_OWNER_STEPS parents, six widgets in all. A deeper
    // widget counts as no pane.
    for (int step = 0; window && step <= FOCUS_OWNER_STEPS; ++step, window = window->parentWidget()) {
        if (window == HtmlView())
            return FocusedPane::Browser;
        if (window == ButtonBarView())
            return FocusedPane::ButtonBar;
    }
    return FocusedPane::None;
}

void KeloMainFrame::MoveFocusToPane(int step) {
    // The button bar takes the focus on its first button, the browser in its page.
    const std::array<QWidget*, PANE_COUNT> panes{categoryView_->TreeControl(), DataView()->ListControl(),
                                                 ButtonBarView()->Button(ID_BUTTON_DETAILS), HtmlView()->View()};
    int current = -1;
    switch (CurrentFocusedPane()) {
    case FocusedPane::CategoryTree: current = PANE_TREE; break;
    case FocusedPane::ResultList: current = PANE_LIST; break;
    case FocusedPane::ButtonBar: current = PANE_BUTTON_BAR; break;
    case FocusedPane::Browser: current = PANE_BROWSER; break;
    case FocusedPane::None: break;
    }
    // Walking wraps around both ends. The list (1) with step -1 gives (1-1+4)%4 = 0, the tree, and
    // the browser (3) with step 1 also gives 0. With no focused pane, forward starts at the tree
    // and backward at the browser.
    const int next = current < 0 ? (step > 0 ? PANE_TREE : PANE_BROWSER) : (current + step + PANE_COUNT) % PANE_COUNT;
    // ShortcutFocusReason tells the widget that the focus came from a key.
    panes[static_cast<std::size_t>(next)]->setFocus(Qt::ShortcutFocusReason);
}

void KeloMainFrame::ShowAboutBox() {
    // The about box runs modally and is destroyed when it closes.
    AboutBox box(this);
    box.exec();
}

} // namespace kelo::desktop
