// Every control the main window shows does what it says, against sitesim:
// sign-in from the window and when a list asks for it, the refresh button,
// Enter and the search targets, loading in portions, the pane menus, the
// question to the seller, the category lists read from the sites on command
// and on schedule, and the help page.

#include "DesktopWorld.h"
#include "NextModal.h"
#include "OpenMainFrame.h"
#include "PointerGestures.h"
#include "PopupMenuProbe.h"

#include "app/CommandIds.h"
#include "app/KeloCommands.h"
#include "app/KeloMainFrame.h"
#include "app/KeloSignInDlg.h"
#include "app/PaneMenuCommands.h"
#include "base/DesktopText.h"
#include "base/SettingsTable.h"
#include "collections/KeloAddFavoritesDlg.h"
#include "collections/KeloCategoryView.h"
#include "controls/FlatButton.h"
#include "controls/KeloToolBar.h"
#include "controls/KeloView.h"
#include "item/KeloBidDlg.h"
#include "item/KeloHtmlView.h"
#include "item/KeloQuestionDlg.h"
#include "listing/KeloDataView.h"
#include "listing/KeloProgressDialog.h"
#include "net/JString.h"
#include "net/Unicode.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QUrlQuery>
#include <QWebEngineView>

#include <filesystem>
#include <memory>

using namespace kelo;
using namespace kelo::desktop;
using kelo::desktop::test::DesktopWorld;
using kelo::desktop::test::OnNextModal;
using kelo::desktop::test::SaveScreenshot;
namespace dt = kelo::desktop::test;

namespace {

// A lot tag whose 120 auctions stay open for the whole run: three pages.
const QString KEYWORD = QStringLiteral("管理00番");

// Records every message and answers a question with Yes.
class AnsweringMessageBox : public MessageBoxPort {
public:
    // Saves the port in use and installs itself, so messages the window sends through the port
    // come here instead of opening a box; the destructor puts the saved port back.
    AnsweringMessageBox() : previous_(CurrentMessageBoxPort()) { SetMessageBoxPort(*this); }
    ~AnsweringMessageBox() override { SetMessageBoxPort(previous_); }
    // Keeps each text, passed through FromSjis, then answers by the buttons offered: Yes to a
    // yes/no question, Ignore to abort/retry/ignore, and Ok to anything else, so no test ever
    // waits on a box.
    MessageAnswer ShowMessage(std::string_view text, MessageIcon, MessageButtons buttons) override {
        shown.push_back(FromSjis(text));
        switch (buttons) {
        case MessageButtons::YesNo: return MessageAnswer::Yes;
        case MessageButtons::AbortRetryIgnore: return MessageAnswer::Ignore;
        default: return MessageAnswer::Ok;
        }
    }
    // True when any kept message contains the fragment; the tests match a telling part of a
    // message, not its whole text.
    bool Told(const QString& part) const {
        for (const QString& text : shown)
            if (text.contains(part))
                return true;
        return false;
    }
    // Emptied by init before each test function, so each test's checks see only the messages its
    // own steps caused.
    QStringList shown;

private:
    // A reference, so the earlier port has to outlive this object; cleanupTestCase resets this
    // object before the frame and the world go.
    MessageBoxPort& previous_;
};

// The mail program, as the desktop would start it.
class MailProgram : public QObject {
    Q_OBJECT
public slots:
    // Registered by its name "compose" through QDesktopServices::setUrlHandler, which is why it is
    // a slot; it only keeps the mailto URL so the test can read its subject and body.
    void compose(const QUrl& url) { messages.append(url); }

public:
    QList<QUrl> messages;
};

// Each row's URL in display order; comparing two of these checks both which items are shown and
// their order.
std::vector<std::string> ShownAddresses(KeloDataView* view) {
    std::vector<std::string> addresses;
    for (int row = 0; row < view->RowCount(); ++row)
        addresses.push_back(view->Row(row).url);
    return addresses;
}

// Compared before and after a show command to prove that exactly one history entry was added.
int HistoryCount(KeloCommands& commands) { return static_cast<int>(commands.GetHistory().Entries().size()); }

} // namespace

// QtTest runs the private slots in their declared order against one window and one world, so a
// test depends on what earlier ones left behind, such as the password written back to "demo" or a
// listing already loaded.
class WindowControlsWebTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DesktopWorld> world_;
    std::unique_ptr<KeloMainFrame> frame_;
    // Created after the window opens, so messages during opening still go to the earlier port.
    std::unique_ptr<AnsweringMessageBox> messages_;

    // Goes through the combo box's editor and a Return key press, the same path a user's Enter
    // takes, rather than calling the search command directly.
    void TypeAndEnter(const QString& keyword) {
        QLineEdit* edit = frame_->KeywordBox()->lineEdit();
        edit->setFocus();
        edit->setText(keyword);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // A primary category at the top of the tree, and the first of its sub-categories.
    TreeNodeId FirstPrimaryCategory() const {
        // Only the primary root's direct children are looked at, and the first of kind
        // PrimaryCategory wins; NO_TREE_NODE when there is none, which
        // categoryListsComeFromTheSites checks against.
        const CategoryTree& tree = frame_->Commands().Tree();
        for (TreeNodeId id : tree.Node(tree.PrimaryRoot())->children)
            if (tree.Node(id)->kind == TreeNodeKind::PrimaryCategory)
                return id;
        return NO_TREE_NODE;
    }
    // Loads the listing, waits for it and selects its first row.
    void ShowItemOfFirstRow() {
        // Searches only when the list is empty, so a listing left by an earlier test is reused and
        // the item shown is whatever stands first in it.
        if (frame_->DataView()->RowCount() == 0)
            TypeAndEnter(KEYWORD);
        frame_->DataView()->SelectRow(0);
        // Showing through the result list's pane menu adds a history entry and makes the item
        // current in the button bar, which the callers read afterwards.
        frame_->OnPaneMenu(FocusedPane::ResultList, ID_SHOW);
    }

private slots:
    // Every test needs sitesim answering, so the whole case stops here when it does not.
    void initTestCase() {
        world_ = std::make_unique<DesktopWorld>();
        QVERIFY(world_->SiteIsUp());
        frame_ = OpenMainFrame(*world_, {1000, 760});
        QVERIFY(frame_);
        messages_ = std::make_unique<AnsweringMessageBox>();
    }

    // Reverse order of setup: the message port is restored while the earlier one still exists,
    // then the window goes before the world it uses.
    void cleanupTestCase() {
        messages_.reset();
        frame_.reset();
        world_.reset();
    }

    void init() { messages_->shown.clear(); }

    // The empty password forces the dialog, which must come with the stored ID and no password;
    // the wrong one typed there makes OnSignIn return false, brings the site's complaint through
    // the port, and leaves the member pane blank.
    void signInAsksForWhatIsMissingAndNamesTheMember() {
        WriteStringSetting(world_->Settings(), Setting::VantoId, "demo");
        WriteStringSetting(world_->Settings(), Setting::VantoPassword, "");
        bool asked = false;
        OnNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<KeloSignInDlg*>(modal);
            QVERIFY(dialog);
            asked = true;
            QCOMPARE(dialog->UserField()->text(), QStringLiteral("demo"));
            QVERIFY(dialog->PasswordField()->text().isEmpty());
            dialog->PasswordField()->setText(QStringLiteral("wrong"));
            dialog->OkButton()->click();
        });
        QVERIFY(!frame_->OnSignIn());
        QVERIFY(asked);
        QVERIFY(messages_->Told(QStringLiteral("IDとﾊﾟｽﾜｰﾄﾞを確認")));
        QVERIFY(frame_->MemberPane()->text().isEmpty());
    }

    // Signed out, list 2 is answered with the site's sign-in form: the window must offer to sign
    // in (the port says Yes) rather than show the parse error text checked for below, then show
    // the list and name the member.
    void memberListOffersTheSignInInsteadOfAParseFailure() {
        WriteStringSetting(world_->Settings(), Setting::VantoPassword, "demo");
        // Nobody signed in: the site answers the bidding list with its sign-in form.
        QCOMPARE(frame_->Commands().LoadMyAuctionList(2), 1);
        QVERIFY(messages_->Told(QStringLiteral("ｻｲﾝｲﾝしますか")));
        QVERIFY(!messages_->Told(QStringLiteral("011004")));
        QVERIFY(frame_->DataView()->RowCount() > 0);
        QCOMPARE(frame_->MemberPane()->text(), QStringLiteral("ｻｲﾝｲﾝ中: demo"));
        // The menu entry signs in the same way, with the options' ID and password.
        frame_->OnCommand(ID_SIGN_IN);
        QCOMPARE(frame_->MemberPane()->text(), QStringLiteral("ｻｲﾝｲﾝ中: demo"));
        // The menu's sign-in added no message to the one question asked above.
        QCOMPARE(messages_->shown.size(), 1);
    }

    // The keyword's three pages give 120 rows; refreshing must bring back the same addresses in
    // the same order, and the keyword stays in the combo's list.
    void refreshRunsTheShownListingOnceMore() {
        KeloDataView* list = frame_->DataView();
        FlatButton* refresh = frame_->ToolBar()->Button(ID_REFRESH_LISTING);
        QVERIFY(refresh && refresh->isEnabled());
        TypeAndEnter(KEYWORD);
        const std::vector<std::string> shown = ShownAddresses(list);
        QCOMPARE(static_cast<int>(shown.size()), 120);
        QVERIFY(frame_->KeywordBox()->findText(KEYWORD) >= 0);
        refresh->click();
        QCOMPARE(ShownAddresses(list), shown);
        for (int row = 0; row < list->RowCount(); ++row)
            QVERIFY(list->Row(row).title != "test");
        // A my-auction list is run again as the list it is.
        QCOMPARE(frame_->Commands().LoadMyAuctionList(3), 1);
        const std::vector<std::string> won = ShownAddresses(list);
        // After a my-auction list, refresh reruns that list rather than the earlier keyword
        // search.
        refresh->click();
        QCOMPARE(ShownAddresses(list), won);
        QVERIFY(messages_->shown.isEmpty());
    }

    // The list is cleared first so that the rows that come back can only come from the primary
    // target, and they must equal the Enter search's.
    void searchTargetsSearchOrSayWhyNot() {
        KeloDataView* list = frame_->DataView();
        TypeAndEnter(KEYWORD);
        const std::vector<std::string> all = ShownAddresses(list);
        list->ClearListing();
        frame_->OnCommand(SEARCH_TARGET_PRIMARY);
        QCOMPARE(ShownAddresses(list), all);

        // Sorel: the categories whose names hold the word, a folder with all below it.
        frame_->KeywordBox()->setCurrentText(QStringLiteral("カメラ"));
        frame_->OnCommand(SEARCH_TARGET_SECONDARY);
        QVERIFY(list->RowCount() > 0);
        // rfind with a start position of 0 can match only at the beginning, so this is a prefix
        // test on every row's address.
        for (const std::string& url : ShownAddresses(list))
            QVERIFY2(url.rfind("http://www.sorel.test/item/", 0) == 0, url.c_str());
        SaveScreenshot(frame_.get(), "window-controls-sorel-search");
        const int sorelRows = list->RowCount();
        // A name that matches no category keeps the earlier Sorel rows and reports on the status
        // bar, not in a message box.
        frame_->KeywordBox()->setCurrentText(QStringLiteral("存在しない名前"));
        frame_->OnCommand(SEARCH_TARGET_SECONDARY);
        QCOMPARE(list->RowCount(), sorelRows);
        QVERIFY(frame_->statusBar()->currentMessage().contains(QStringLiteral("ありません")));

        // The third target only puts a status message beginning with "Ferra"; the list and the
        // keyword history stay as they were.
        frame_->OnCommand(SEARCH_TARGET_THIRD);
        QVERIFY(frame_->statusBar()->currentMessage().startsWith(QStringLiteral("Ferra")));
        QCOMPARE(list->RowCount(), sorelRows);
        QVERIFY(frame_->KeywordBox()->findText(QStringLiteral("存在しない名前")) >= 0);
        QVERIFY(messages_->shown.isEmpty());
    }

    // Loading in portions of one page: the first portion holds 50 rows and the progress dialog
    // stays open, its button offering the next page.
    void loadingInPortionsGoesOnWhenAsked() {
        WriteIntSetting(world_->Settings(), Setting::SplitLoading, 1);
        WriteIntSetting(world_->Settings(), Setting::SplitPages, 1);
        KeloProgressDialog* progress = frame_->ProgressDialog();
        TypeAndEnter(KEYWORD);
        QCOMPARE(frame_->DataView()->RowCount(), 50);
        QVERIFY(progress->isVisible());
        QVERIFY(progress->NextPortionButton()->isVisible());
        QCOMPARE(progress->NextPortionButton()->text(), QStringLiteral("次の 1 ページ"));
        SaveScreenshot(progress, "window-controls-next-portion");
        progress->NextPortionButton()->click();
        // The next portion comes in asynchronously, so the count is polled for up to 20 seconds
        // until it reaches 100.
        QTRY_COMPARE_WITH_TIMEOUT(frame_->DataView()->RowCount(), 100, 20000);

        // The list's menu offers the rest too.
        frame_->DataView()->SelectRow(0);
        QTableView* table = frame_->DataView()->ListControl();
        const QRect cell = table->visualRect(table->model()->index(0, 1));
        // The list's menu entry of the same label loads the last page, 101 to 120, after which no
        // portion is pending and the progress dialog closes by itself.
        const dt::MenuRun run = dt::RunPopupMenu([&] { dt::RightClick(table->viewport(), cell.center()); },
                                                 QStringLiteral("次の 1 ページ"));
        QVERIFY(run.shown);
        QTRY_COMPARE_WITH_TIMEOUT(frame_->DataView()->RowCount(), 120, 20000);
        QCOMPARE(frame_->Commands().PendingPortionPages(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!progress->isVisible(), 5000);
        // Switched back off so later searches load the whole listing at once.
        WriteIntSetting(world_->Settings(), Setting::SplitLoading, 0);
        QVERIFY(messages_->shown.isEmpty());
    }

    void listMenuEntriesAllWork() {
        TypeAndEnter(KEYWORD);
        KeloDataView* list = frame_->DataView();
        list->SelectRow(0);
        QTableView* table = list->ListControl();
        const dt::MenuRun run = dt::RunPopupMenu(
            [&] { dt::RightClick(table->viewport(), table->visualRect(table->model()->index(0, 1)).center()); });
        // With a row selected, every entry of the list's context menu that is not a separator must
        // be enabled.
        QVERIFY(run.shown);
        for (const dt::MenuEntry& entry : run.entries)
            QVERIFY2(entry.separator || entry.enabled, qPrintable(entry.text));

        const ListingRow row = list->Row(0);
        const int before = HistoryCount(frame_->Commands());
        // Show adds one history entry and makes the row's address the current item.
        frame_->OnPaneMenu(FocusedPane::ResultList, ID_SHOW);
        QCOMPARE(HistoryCount(frame_->Commands()), before + 1);
        QCOMPARE(frame_->ButtonBarView()->CurrentItemUrl(), row.url);

        frame_->OnPaneMenu(FocusedPane::ResultList, ID_SELLER);
        // Only the address's prefix is checked, since the part after userID= comes from the item's
        // seller.
        QTRY_VERIFY_WITH_TIMEOUT(
            frame_->HtmlView()->View()->url().toString().startsWith(QStringLiteral("http://user.vanto.test/jp/show/rating?userID=")),
            10000);
        QVERIFY(messages_->shown.isEmpty());
    }

    void browserMenuActsOnTheCurrentItem() {
        ShowItemOfFirstRow();
        KeloView* bar = frame_->ButtonBarView();
        const QString title = FromSjis(bar->Title());
        const QString url = FromSjis(bar->CurrentItemUrl());
        std::unique_ptr<QMenu> menu(frame_->HtmlView()->CreateContextMenu());
        int commands = 0;
        // Actions without COMMAND_PROPERTY are skipped; exactly six carry it, and each must be
        // enabled once an item is shown.
        for (QAction* action : menu->actions()) {
            if (!action->property(KeloHtmlView::COMMAND_PROPERTY).isValid())
                continue;
            ++commands;
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
        }
        QCOMPARE(commands, 6);

        // Added under a name of Japanese text, written as UTF-8 for the file system.
        bool asked = false;
        // The favorites dialog comes with the item's title; renamed to Japanese text, the .url
        // file must exist under that name in the favorites folder.
        OnNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<KeloAddFavoritesDlg*>(modal);
            QVERIFY(dialog);
            asked = true;
            QCOMPARE(dialog->NameField()->text(), title);
            dialog->NameField()->setText(QStringLiteral("画面から"));
            dialog->OkButton()->click();
        });
        frame_->OnPaneMenu(FocusedPane::Browser, ID_ADD_FAVORITE);
        QVERIFY(asked);
        QVERIFY(QFile::exists(QString::fromStdString(world_->FavoritesFolder()) + QStringLiteral("/画面から.url")));

        // The bid dialog for the same item, offering the options' password.
        bool bidAsked = false;
        // The bid dialog opened from the browser must offer the stored password; Stop is pressed
        // to leave it.
        OnNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<KeloBidDlg*>(modal);
            QVERIFY(dialog);
            bidAsked = true;
            QCOMPARE(dialog->PasswordField()->text(), QStringLiteral("demo"));
            dialog->StopButton()->click();
        });
        frame_->OnPaneMenu(FocusedPane::Browser, ID_LIST_BID);
        QVERIFY(bidAsked);

        MailProgram mail;
        // The handler is set only around the command, so the mailto URL reaches the MailProgram
        // object instead of the desktop's mail program.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &mail, "compose");
        frame_->OnPaneMenu(FocusedPane::Browser, ID_MAIL_FRIEND);
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QCOMPARE(mail.messages.size(), 1);
        const QUrlQuery query(mail.messages.front());
        QCOMPARE(mail.messages.front().scheme(), QStringLiteral("mailto"));
        // FullyDecoded turns the percent-encoded query back into text, so the Japanese title
        // compares equal.
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), title);
        QVERIFY(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded).contains(url));

        const int before = HistoryCount(frame_->Commands());
        // Show from the browser's menu also adds exactly one history entry.
        frame_->OnPaneMenu(FocusedPane::Browser, ID_SHOW);
        QCOMPARE(HistoryCount(frame_->Commands()), before + 1);
        QVERIFY(messages_->shown.isEmpty());
    }

    void treeMenuAddsHistoryAndReadsSubCategoriesAgain() {
        ShowItemOfFirstRow();
        CategoryTree& tree = frame_->Commands().Tree();
        // The last child of the history root is the entry ShowItemOfFirstRow just added, so the
        // favorite saved from it must point at the current item.
        const TreeNodeId lastSeen = tree.Node(tree.HistoryRoot())->children.back();
        tree.Select(lastSeen);
        bool asked = false;
        OnNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<KeloAddFavoritesDlg*>(modal);
            QVERIFY(dialog);
            asked = true;
            dialog->NameField()->setText(QStringLiteral("履歴から"));
            dialog->OkButton()->click();
        });
        frame_->OnPaneMenu(FocusedPane::CategoryTree, ID_ADD_FAVORITE);
        QVERIFY(asked);
        QVERIFY(frame_->Commands().GetFavorites().ReadFavoriteUrl(ToSjis(QStringLiteral("履歴から"))) ==
                frame_->ButtonBarView()->CurrentItemUrl());

        // The first category's sub-categories, lost from the file, come back from the site.
        const std::string file = world_->Work("category.lst");
        const std::string whole = kelo::test::ReadFileBytes(file);
        const std::size_t secondLine = whole.find("\r\n") + 2;
        std::size_t nextTop = secondLine;
        while (nextTop < whole.size() && whole.compare(nextTop, 7, "http://") != 0)
            nextTop = whole.find("\r\n", nextTop) + 2;
        kelo::test::WriteFileBytes(file, whole.substr(0, secondLine) + "/jp/list/1-category.html\t" +
                                             ToSjis(QStringLiteral("古い")) + "\t1\r\n" + whole.substr(nextTop));
        tree.Select(FirstPrimaryCategory());
        // Updating below the first primary category must rewrite the file byte for byte as it was,
        // and the stale name must be gone from the tree.
        frame_->OnPaneMenu(FocusedPane::CategoryTree, KeloCategoryView::ID_UPDATE_BELOW);
        QCOMPARE(kelo::test::ReadFileBytes(file), whole);
        const TreeNodeId top = FirstPrimaryCategory();
        QVERIFY(!tree.Node(top)->children.empty());
        QVERIFY(tree.Node(tree.Node(top)->children.front())->text != ToSjis(QStringLiteral("古い")));

        // "表示" on a category opens its listing, as a double click does.
        tree.Select(top);
        // Cleared first so that the rows counted can only come from this Show command.
        frame_->DataView()->ClearListing();
        frame_->OnPaneMenu(FocusedPane::CategoryTree, KeloCategoryView::ID_SHOW);
        QVERIFY(frame_->DataView()->RowCount() > 0);
        QVERIFY(messages_->shown.isEmpty());
    }

    void questionReachesTheSellerAndIsAnswered() {
        ShowItemOfFirstRow();
        const std::string itemUrl = frame_->ButtonBarView()->CurrentItemUrl();
        // The process ID in the text keeps a question from another run on the site from satisfying
        // the checks below.
        const QString question = QStringLiteral("送料は%1円ですか？").arg(QCoreApplication::applicationPid());
        // An empty question is refused in the dialog, then the real one goes.
        int refusals = 0;
        OnNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<KeloQuestionDlg*>(modal);
            QVERIFY(dialog);
            // Bound to the question dialog, this catches the box raised when OK is pressed with an
            // empty field, counts it and accepts it; the dialog stays open for the real question.
            OnNextModal([&](QWidget* box) {
                ++refusals;
                if (auto* message = qobject_cast<QDialog*>(box))
                    message->accept();
            }, dialog);
            dialog->OkButton()->click();
            QVERIFY(dialog->isVisible());
            dialog->QuestionField()->setText(question);
            dialog->OkButton()->click();
        });
        frame_->OnCommand(ID_BUTTON_QUESTION);
        QCOMPARE(refusals, 1);
        QVERIFY(messages_->shown.isEmpty());

        // The Q&A page is the current page now, and the site shows the question on it.
        QCOMPARE(frame_->ButtonBarView()->CurrentPageMode(), SUMMARY_QANDA);
        const std::string id = ItemIdFromUrl(itemUrl);
        std::string server = itemUrl.substr(7, itemUrl.find('/', 7) - 7);
        const auto qanda = [&] {
            std::string page = world_->Site().Get(server, "/jp/show/qanda?aID=" + id);
            // The page is converted in place with ConvertEucToSjis before FromSjis reads it.
            ConvertEucToSjis(page);
            return FromSjis(page);
        };
        QVERIFY(qanda().contains(question));
        // The seller's answer appears later than the question, so the page is polled for up to 10
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(qanda().contains(QStringLiteral("について、記載のとおりです")), 10000);
    }

    void categoryListsComeFromTheSites() {
        // The site's own list files are what the update command must reproduce byte for byte,
        // after category.lst is removed and sorel.lst is made stale.
        const std::string primary = kelo::test::ReadFileBytes(world_->Site().ListsFolder() + "/category.lst");
        const std::string secondary = kelo::test::ReadFileBytes(world_->Site().ListsFolder() + "/sorel.lst");
        std::filesystem::remove(world_->Work("category.lst"));
        kelo::test::WriteFileBytes(world_->Work("sorel.lst"), "/cat/1/\told\t0\r\n");
        frame_->OnCommand(ID_CATEGORY_UPDATE);
        QCOMPARE(kelo::test::ReadFileBytes(world_->Work("category.lst")), primary);
        QCOMPARE(kelo::test::ReadFileBytes(world_->Work("sorel.lst")), secondary);
        QVERIFY(FirstPrimaryCategory() != NO_TREE_NODE);
        // The tree must hold as many secondary categories as the rewritten file loads, and a
        // nonzero update time must be stored.
        QCOMPARE(frame_->Commands().Tree().SecondaryCategories().size(),
                 LoadSorelCategories(world_->Work("sorel.lst")).size());
        QVERIFY(std::stoll(ReadStringSetting(world_->Settings(), Setting::ListUpdateTime)) > 0);
        QVERIFY(messages_->shown.isEmpty());

        // Due by the schedule at start-up: read again, the time of the update kept.
        WriteIntSetting(world_->Settings(), Setting::ListUpdate, 4);
        WriteStringSetting(world_->Settings(), Setting::ListUpdateTime, "0");
        std::filesystem::remove(world_->Work("sorel.lst"));
        frame_->StartCategorySchedule();
        QTRY_COMPARE_WITH_TIMEOUT(kelo::test::ReadFileBytes(world_->Work("sorel.lst")), secondary, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(ReadStringSetting(world_->Settings(), Setting::ListUpdateTime) != "0", 5000);
        QVERIFY(messages_->shown.isEmpty());
    }

    void helpPageIsOurs() {
        QAction* help = nullptr;
        // The help action is found by its data ID anywhere in the top menus, not by its text.
        for (QAction* top : frame_->menuBar()->actions())
            for (QAction* action : top->menu() ? top->menu()->actions() : QList<QAction*>())
                if (action->data().toInt() == ID_SUPPORT_PAGE)
                    help = action;
        QVERIFY(help);
        // aboutToShow is emitted on every top menu so that whatever updates an action's state on
        // opening runs before isEnabled is checked.
        for (QAction* top : frame_->menuBar()->actions())
            if (top->menu())
                emit top->menu()->aboutToShow();
        QVERIFY(help->isEnabled());
        help->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(frame_->HtmlView()->View()->url(), QUrl(QString::fromLatin1(KeloHtmlView::HELP_PAGE_URL)),
                                  10000);
        QTRY_COMPARE_WITH_TIMEOUT(frame_->HtmlView()->View()->title(), QStringLiteral("Kelo ヘルプ"), 10000);
        // A short wait lets the page paint before the screenshot.
        QTest::qWait(300);
        SaveScreenshot(frame_.get(), "window-controls-help");

        // The page names the files where the README does.
        QFile page(QStringLiteral(":/resources/help.htm"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(page.readAll());
        QFile readmeFile(QStringLiteral(KELO_SOURCE_DIR "/README.md"));
        QVERIFY(readmeFile.open(QIODevice::ReadOnly));
        const QString readme = QString::fromUtf8(readmeFile.readAll());
        // Each path must appear both in the help resource and in the README, so the two name the
        // same files.
        for (const QString& file : {QStringLiteral("~/.config/Local AppWizard-Generated Applications/Kelo.ini"),
                                    QStringLiteral("~/.local/share/Kelo/cookies.txt"),
                                    QStringLiteral("~/.local/share/Kelo/scheduled-bids.txt"),
                                    QStringLiteral("~/Favorites/Kelo"), QStringLiteral("Kelo_CASHs"),
                                    QStringLiteral("category.lst"), QStringLiteral("sorel.lst"), QStringLiteral("black.lst")}) {
            QVERIFY2(readme.contains(file), qPrintable(file));
            QVERIFY2(text.contains(file), qPrintable(file));
        }
    }
};

// QTEST_MAIN builds the application and runs the slots; the moc include is needed because the
// Q_OBJECT classes are declared in this .cpp.
QTEST_MAIN(WindowControlsWebTest)
#include "WindowControlsWebTest.moc"
