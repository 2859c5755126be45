// The main window's dialogs against sitesim: a bid from each of its three
// places through the re-bid exchange, the favourites menu after an add and a
// delete, the maximised placement, the tray, the battle window, the options
// dialog and the about box, and their screenshots.

#include "DesktopWorld.h"
#include "NextModal.h"
#include "OpenMainFrame.h"

#include "app/AboutBox.h"
#include "app/CommandIds.h"
#include "base/DesktopText.h"
#include "app/KeloCommands.h"
#include "app/KeloMainFrame.h"
#include "base/MemorySettingsStore.h"
#include "base/SettingsTable.h"
#include "collections/Favorites.h"
#include "collections/KeloAddFavoritesDlg.h"
#include "collections/KeloCategoryView.h"
#include "controls/FlatButton.h"
#include "controls/KeloToolBar.h"
#include "controls/KeloView.h"
#include "item/KeloBattleWnd.h"
#include "item/KeloBidDlg.h"
#include "item/KeloBidPlaceDlg.h"
#include "item/KeloHtmlView.h"
#include "listing/KeloDataView.h"
#include "net/JString.h"
#include "net/PageFetch.h"
#include "net/SiteRequests.h"
#include "options/KeloListOptions.h"
#include "options/KeloNetOptions.h"
#include "options/KeloTabOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>

#include <filesystem>
#include <memory>

using namespace kelo;
using namespace kelo::desktop;
using kelo::desktop::test::DesktopWorld;
using kelo::desktop::test::OnNextModal;
using kelo::desktop::test::SaveScreenshot;
using kelo::desktop::test::ScreenshotFolder;

namespace {

// A lot tag whose 120 auctions stay open for the whole run.
const QString KEYWORD = QStringLiteral("管理00番");
const QString HIGHEST = QStringLiteral("あなたの入札額が現在の最高値です。");
const QString NEEDED_LABEL = QStringLiteral("最高入札額にするための額：");
// Far more re-bids than any automatic bidder of the catalogue asks for.
constexpr int REBID_LIMIT = 60;

enum class BidPlace { ToolBar, ButtonBar, ListMenu };

long Digits(std::string_view text) {
    long value = 0;
    for (char c : text)
        if (c >= '0' && c <= '9')
            value = value * 10 + (c - '0');
    return value;
}

// An auction whose leader is an automatic bidder, and the price it shows.
struct RivalItem {
    std::string url;
    long price = 0;
};

// The bid history lists the newest bid first. An automatic bidder that took
// the lead answered at the very price of the bid before it, which no
// ordinary bidder can do: the first two amounts are equal.
bool HasAutomaticLeader(const std::string& itemUrl, long& price) {
    std::string server;
    std::string object;
    if (!ParseUrl(itemUrl, server, object))
        return false;
    std::string page;
    if (!FetchPage(server, "/jp/show/bid_hist?aID=" + ItemIdFromUrl(itemUrl), page))
        return false;
    const std::string rowStart = "<tr bgcolor=\"#ffffff\"><td><font size=-1>";
    const std::string amountStart = "<td align=right><font size=-1>";
    std::vector<std::pair<std::string, long>> bids;
    for (std::size_t at = page.find(rowStart); at != std::string::npos && bids.size() < 2;
         at = page.find(rowStart, at + 1)) {
        const std::size_t nameAt = at + rowStart.size();
        const std::string bidder = page.substr(nameAt, page.find("</font>", nameAt) - nameAt);
        const std::size_t amountAt = page.find(amountStart, nameAt);
        if (amountAt == std::string::npos)
            break;
        const std::size_t from = amountAt + amountStart.size();
        bids.emplace_back(bidder, Digits(page.substr(from, page.find("</font>", from) - from)));
    }
    if (bids.size() < 2 || bids[0].second != bids[1].second || bids[0].first == "demo")
        return false;
    price = bids[0].second;
    return true;
}

// What one bid exchange showed, filled in by the modal answers.
struct BidRun {
    QString title;        // in the bid dialog
    QString amount;       // typed into the bid dialog
    bool bidDialog = false;
    int confirmations = 0;
    int rebids = 0;
    QStringList offerMismatches; // re-bids whose offer was not the amount named as needed
    QString result;              // the message of the last confirm-mode showing
    QString unexpected;          // a modal window that has no place in the exchange
    bool screenshots = false;
};

QString NeededAmount(const QString& message) {
    const int at = message.indexOf(NEEDED_LABEL);
    if (at < 0)
        return {};
    const QString line = message.mid(at + NEEDED_LABEL.size()).section(u'\n', 0, 0);
    QString digits;
    for (QChar c : line)
        if (c.isDigit())
            digits += c;
    return digits;
}

// Saves what the screen shows inside a rectangle: a dialog over the main
// window is in no single widget's picture.
void SaveScreenArea(const QRect& area, const std::string& name) {
    const std::string folder = ScreenshotFolder();
    if (folder.empty())
        return;
    QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(QString::fromStdString(folder + "/" + name + ".png"));
}

// Answers the confirmation dialog's next showing: confirms, takes every
// re-bid offer as it stands, and closes the result.
void AnswerPlaceDialog(const std::shared_ptr<BidRun>& run) {
    OnNextModal([run](QWidget* modal) {
        auto* place = qobject_cast<KeloBidPlaceDlg*>(modal);
        if (!place) {
            run->unexpected = modal->metaObject()->className() + QStringLiteral(" ") + modal->windowTitle();
            return;
        }
        const QString message = place->MessageLabel()->text();
        if (place->AmountField()->isVisible()) {
            if (++run->rebids > REBID_LIMIT) {
                place->StopButton()->click();
                return;
            }
            if (place->AmountField()->text() != NeededAmount(message))
                run->offerMismatches << place->AmountField()->text() + QStringLiteral(" for ") + NeededAmount(message);
            if (run->screenshots && run->rebids == 1)
                SaveScreenshot(place, "main-window-rebid-dialog");
            AnswerPlaceDialog(run);
            place->DefaultButton()->click();
            return;
        }
        ++run->confirmations;
        run->result = message;
        if (!message.startsWith(HIGHEST))
            AnswerPlaceDialog(run); // the confirmation: the bid follows
        place->DefaultButton()->click();
    });
}

// Fills the bid dialog when it opens, then answers the exchange.
void AnswerBidExchange(const std::shared_ptr<BidRun>& run, QWidget* frame) {
    OnNextModal([run, frame](QWidget* modal) {
        auto* dialog = qobject_cast<KeloBidDlg*>(modal);
        if (!dialog) {
            run->unexpected = modal->metaObject()->className() + QStringLiteral(" ") + modal->windowTitle();
            return;
        }
        run->bidDialog = true;
        run->title = dialog->TitleLabel()->text();
        dialog->AmountField()->setText(run->amount);
        dialog->PasswordField()->setText(QStringLiteral("demo"));
        dialog->QuantityField()->setText(QStringLiteral("1"));
        if (run->screenshots) {
            QTest::qWait(300);
            SaveScreenArea(frame->frameGeometry().united(dialog->frameGeometry()), "main-window-bid-dialog");
        }
        AnswerPlaceDialog(run);
        dialog->BidButton()->click();
    });
}

QList<QAction*> FavoriteEntries(QMenu* menu) {
    QList<QAction*> entries;
    for (QAction* action : menu->actions()) {
        const int id = action->data().toInt();
        if (id >= FAVORITE_MENU_FIRST && id <= FAVORITE_MENU_LAST)
            entries.append(action);
    }
    return entries;
}

TreeNodeId FavoriteNode(const CategoryTree& tree, const QString& name) {
    const TreeNode* root = tree.Node(tree.FavoritesRoot());
    if (!root)
        return NO_TREE_NODE;
    for (TreeNodeId child : root->children)
        if (tree.Node(child)->kind == TreeNodeKind::Favorite && FromSjis(tree.Node(child)->text) == name)
            return child;
    return NO_TREE_NODE;
}

// A store that forwards to another and records every write.
class WriteRecorder : public SettingsStore {
public:
    explicit WriteRecorder(SettingsStore& inner) : inner_(inner) {}
    int GetProfileInt(std::string_view section, std::string_view key, int defaultValue) override {
        return inner_.GetProfileInt(section, key, defaultValue);
    }
    std::string GetProfileString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) override {
        return inner_.GetProfileString(section, key, defaultValue);
    }
    void WriteProfileInt(std::string_view section, std::string_view key, int value) override {
        writes.emplace_back(key);
        inner_.WriteProfileInt(section, key, value);
    }
    void WriteProfileString(std::string_view section, std::string_view key, std::string_view value) override {
        writes.emplace_back(key);
        inner_.WriteProfileString(section, key, value);
    }
    std::vector<std::string> writes;

private:
    SettingsStore& inner_;
};

// The text of the page the browser pane shows now.
QString ShownText(KeloHtmlView* pane) {
    auto text = std::make_shared<QString>();
    auto done = std::make_shared<bool>(false);
    pane->View()->page()->toPlainText([text, done](const QString& shown) {
        *text = shown;
        *done = true;
    });
    if (!QTest::qWaitFor([done] { return *done; }, 5000))
        return {};
    return *text;
}

template <typename Window> QList<Window*> TopLevels() {
    QList<Window*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Window*>(widget))
            windows.append(window);
    return windows;
}

} // namespace

Q_DECLARE_METATYPE(BidPlace)

class KeloMainFrameDialogsWebTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DesktopWorld> world_;
    std::unique_ptr<KeloMainFrame> frame_;
    std::unique_ptr<kelo::test::RecordingMessageBox> messages_;
    std::vector<RivalItem> rivals_;

    void Search() {
        frame_->KeywordBox()->setCurrentText(KEYWORD);
        frame_->OnCommand(SEARCH_TARGET_ALL);
    }

    int RowOf(const std::string& url) const {
        for (int row = 0; row < frame_->DataView()->RowCount(); ++row)
            if (frame_->DataView()->Row(row).url == url)
                return row;
        return -1;
    }

    QString FirstMessage() const {
        return messages_->shown.empty() ? QString() : FromSjis(messages_->shown.front().text);
    }

private slots:
    void initTestCase() {
        world_ = std::make_unique<DesktopWorld>();
        QVERIFY(world_->SiteIsUp());
        frame_ = OpenMainFrame(*world_);
        QVERIFY(frame_);
        messages_ = std::make_unique<kelo::test::RecordingMessageBox>();
        QVERIFY(world_->SignIn());

        Search();
        QCOMPARE(frame_->DataView()->RowCount(), 120);
        for (int row = 0; row < frame_->DataView()->RowCount() && rivals_.size() < 3; ++row) {
            RivalItem rival{frame_->DataView()->Row(row).url, 0};
            if (HasAutomaticLeader(rival.url, rival.price))
                rivals_.push_back(rival);
        }
        QCOMPARE(rivals_.size(), std::size_t(3));
    }

    void cleanupTestCase() {
        messages_.reset();
        frame_.reset();
        world_.reset();
    }

    void init() { messages_->shown.clear(); }

    void bidThroughTheRebids_data() {
        QTest::addColumn<BidPlace>("place");
        QTest::addColumn<int>("item");
        QTest::newRow("tool bar, focus on the list") << BidPlace::ToolBar << 0;
        QTest::newRow("button bar, item shown from the list") << BidPlace::ButtonBar << 1;
        QTest::newRow("list menu") << BidPlace::ListMenu << 2;
    }

    void bidThroughTheRebids() {
        QFETCH(BidPlace, place);
        QFETCH(int, item);
        const RivalItem& rival = rivals_[static_cast<std::size_t>(item)];
        Search();
        const int row = RowOf(rival.url);
        QVERIFY(row >= 0);
        const QString title = FromSjis(frame_->DataView()->Row(row).title);
        frame_->DataView()->SelectRow(row);

        auto run = std::make_shared<BidRun>();
        // sitesim gives an automatic bidder a maximum of at least twice the
        // price plus twenty of the smallest steps: this first bid is always
        // outbid, and the re-bids that follow stay few.
        run->amount = QString::number(2 * rival.price + 200);
        run->screenshots = place == BidPlace::ToolBar;
        switch (place) {
        case BidPlace::ToolBar:
            frame_->DataView()->ListControl()->setFocus();
            QTRY_COMPARE(frame_->CurrentFocusedPane(), FocusedPane::ResultList);
            AnswerBidExchange(run, frame_.get());
            QTest::mouseClick(frame_->ToolBar()->Button(ID_BID), Qt::LeftButton);
            break;
        case BidPlace::ButtonBar: {
            emit frame_->DataView()->rowActivated();
            QCOMPARE(frame_->ButtonBarView()->CurrentItemUrl(), rival.url);
            // Another row selected: the button bar's item is what counts.
            frame_->DataView()->SelectRow(row == 0 ? 1 : 0);
            FlatButton* button = frame_->ButtonBarView()->Button(ID_BUTTON_BID);
            AnswerBidExchange(run, frame_.get());
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(frame_->CurrentFocusedPane(), FocusedPane::ButtonBar);
            break;
        }
        case BidPlace::ListMenu:
            // The menu is the list's own; the focus may be anywhere.
            frame_->KeywordBox()->setFocus();
            AnswerBidExchange(run, frame_.get());
            emit frame_->DataView()->menuCommand(ID_LIST_BID);
            break;
        }

        QVERIFY2(run->unexpected.isEmpty(), qPrintable(run->unexpected));
        QVERIFY(run->bidDialog);
        QCOMPARE(run->title, title);
        QVERIFY2(messages_->shown.empty(), qPrintable(FirstMessage()));
        QVERIFY(run->rebids >= 1);
        QVERIFY2(run->rebids <= REBID_LIMIT, "the re-bids never ended");
        QVERIFY2(run->offerMismatches.isEmpty(), qPrintable(run->offerMismatches.join(u',')));
        QCOMPARE(run->confirmations, 2); // the confirmation and the result
        QVERIFY2(run->result.startsWith(HIGHEST), qPrintable(run->result));
        QVERIFY(run->result.contains(QString::fromStdString(ItemIdFromUrl(rival.url))));

        // The site now names the member as the leader on the bidding list.
        frame_->Commands().LoadMyAuctionList(2);
        QVERIFY2(messages_->shown.empty(), qPrintable(FirstMessage()));
        const int listed = RowOf(rival.url);
        QVERIFY(listed >= 0);
        QCOMPARE(QString::fromStdString(frame_->DataView()->Row(listed).bids), QStringLiteral("demo"));
    }

    void favouritesMenuFollowsAddAndDelete() {
        // Shift_JIS second bytes 0x5C (表, ソ) in the name that becomes a file name.
        const QString name = QStringLiteral("お気に入り確認 表示ソフト");
        Search();
        QVERIFY(frame_->DataView()->RowCount() > 5);
        // The button bar shows one item, the favourite is another.
        frame_->DataView()->SelectRow(0);
        emit frame_->DataView()->rowActivated();
        const std::string current = frame_->ButtonBarView()->CurrentItemUrl();
        const std::string currentTitle = frame_->ButtonBarView()->Title();
        QVERIFY(!current.empty());
        frame_->DataView()->SelectRow(5);
        const ListingRow row = frame_->DataView()->Row(5);
        frame_->DataView()->ListControl()->setFocus();

        bool asked = false;
        OnNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<KeloAddFavoritesDlg*>(modal);
            QVERIFY(dialog);
            asked = true;
            QCOMPARE(dialog->parentWidget(), frame_.get());
            QCOMPARE(dialog->UrlLabel()->text(), QString::fromStdString(row.url));
            QCOMPARE(dialog->NameField()->text(), FromSjis(row.title));
            QVERIFY(!dialog->WatchListBox()->isChecked());
            SaveScreenshot(dialog, "main-window-add-favorites-dialog");
            dialog->NameField()->setText(name);
            dialog->OkButton()->click();
        });
        frame_->OnCommand(ID_ADD_FAVORITE);
        QVERIFY(asked);
        QVERIFY2(messages_->shown.empty(), qPrintable(FirstMessage()));

        // Listed in the menu at once, before the place holder, and in the tree.
        QMenu* menu = frame_->FavoritesMenu();
        QAction* entry = nullptr;
        for (QAction* action : FavoriteEntries(menu))
            if (action->text() == name)
                entry = action;
        QVERIFY(entry);
        QVERIFY(entry->isEnabled());
        QVERIFY(menu->actions().indexOf(entry) < menu->actions().indexOf(menu->actions().last()));
        QCOMPARE(menu->actions().last()->data().toInt(), ID_FAVORITES_PLACE_HOLDER);
        const TreeNodeId node = FavoriteNode(frame_->Commands().Tree(), name);
        QVERIFY(node != NO_TREE_NODE);
        QVERIFY(frame_->CategoryView()->ItemOf(node));
        QCOMPARE(frame_->CategoryView()->ItemOf(node)->text(0), name);

        // The entry shows the favourite in the browser, and the button bar's
        // item follows: the bid button aims at what is shown.
        QTRY_VERIFY_WITH_TIMEOUT(ShownText(frame_->HtmlView()).contains(FromSjis(currentTitle)), 10000);
        entry->trigger();
        QVERIFY2(messages_->shown.empty(), qPrintable(FirstMessage()));
        QTRY_VERIFY_WITH_TIMEOUT(ShownText(frame_->HtmlView()).contains(FromSjis(row.title)), 10000);
        QCOMPARE(frame_->ButtonBarView()->CurrentItemUrl(), row.url);
        QCOMPARE(FromSjis(frame_->ButtonBarView()->Title()), name);

        // Deleted from its tree node: gone from the menu and the folder.
        auto* tree = qobject_cast<QTreeWidget*>(frame_->CategoryView()->TreeControl());
        QVERIFY(tree);
        tree->setFocus();
        tree->setCurrentItem(frame_->CategoryView()->ItemOf(node));
        QCOMPARE(frame_->Commands().Tree().Selected(), node);
        frame_->OnCommand(ID_DELETE_FAVORITE);
        for (QAction* action : FavoriteEntries(menu))
            QVERIFY(action->text() != name);
        emit menu->aboutToShow(); // as the menu reads the folder when it opens
        for (QAction* action : FavoriteEntries(menu))
            QVERIFY(action->text() != name);
        QCOMPARE(FavoriteNode(frame_->Commands().Tree(), name), NO_TREE_NODE);
        QVERIFY(frame_->Commands().GetFavorites().ListFavorites().empty());
        QVERIFY2(messages_->shown.empty(), qPrintable(FirstMessage()));
    }

    void trayOrPlainMinimise() {
        if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            // No notification area: minimising leaves an ordinary minimised window.
            frame_->showMinimized();
            QTRY_VERIFY(frame_->windowState() & Qt::WindowMinimized);
            QTest::qWait(100); // the queued hide would have run by now
            QVERIFY(frame_->isVisible());
            QVERIFY(!frame_->TrayIcon());
            QVERIFY(!frame_->IsInTray());
        } else {
            frame_->showMinimized();
            QTRY_VERIFY(frame_->IsInTray());
            QVERIFY(!frame_->isVisible());
            QVERIFY(frame_->TrayIcon()->isVisible());
        }
        frame_->LeaveTray();
        QTRY_VERIFY(!(frame_->windowState() & Qt::WindowMinimized));
        QVERIFY(frame_->isVisible());
        QVERIFY(!frame_->IsInTray());
        QVERIFY(!frame_->TrayIcon() || !frame_->TrayIcon()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    }

    void battleWindowOpensAnewEachTime() {
        const QList<KeloBattleWnd*> before = TopLevels<KeloBattleWnd>();
        frame_->OnCommand(ID_BATTLE_MODE);
        frame_->OnCommand(ID_BATTLE_MODE);
        QList<QPointer<KeloBattleWnd>> opened;
        for (KeloBattleWnd* window : TopLevels<KeloBattleWnd>())
            if (!before.contains(window) && window->isVisible())
                opened.append(window);
        QCOMPARE(opened.size(), 2);
        for (KeloBattleWnd* window : opened) {
            QCOMPARE(window->windowTitle(), QStringLiteral("ﾊﾞﾄﾙﾓｰﾄﾞ"));
            QCOMPARE(window->pos(), QPoint(0, 0));
            QCOMPARE(window->size(), QSize(240, 400));
        }
        QVERIFY(QTest::qWaitForWindowExposed(opened.last()));
        SaveScreenshot(opened.last(), "main-window-battle-window");
        // The main window is not tied to them: closing them leaves it as it was.
        for (KeloBattleWnd* window : opened)
            window->close();
        QTRY_VERIFY(opened.first().isNull() && opened.last().isNull());
        QVERIFY(frame_->isVisible());
    }

    void optionsCancelledWritesNothing() {
        WriteRecorder recorder(world_->Settings());
        SetProfile(recorder);
        const std::vector<std::string> blacklisted = frame_->Commands().GetBlacklist().Titles();
        const bool filtering = frame_->Commands().GetBlacklist().Enabled();
        bool shown = false;
        OnNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<KeloTabOptions*>(modal);
            QVERIFY(dialog);
            shown = true;
            QCOMPARE(dialog->parentWidget(), frame_.get());
            const char* pages[] = {"main-window-options-network", "main-window-options-list",
                                   "main-window-options-application"};
            for (int page = 0; page < dialog->Tabs()->count() && page < 3; ++page) {
                dialog->Tabs()->setCurrentIndex(page);
                QTest::qWait(50);
                SaveScreenshot(dialog, pages[page]);
            }
            dialog->NetPage()->ProxySwitch()->click();
            dialog->NetPage()->ProxyPort()->setText(QStringLiteral("3128"));
            dialog->ListPage()->HistoryField()->setText(QStringLiteral("99"));
            dialog->ListPage()->BlackSwitch()->click();
            dialog->CancelButton()->click();
        });
        frame_->OnCommand(ID_OPTIONS);
        SetProfile(world_->Settings());
        QVERIFY(shown);
        QVERIFY(recorder.writes.empty());
        QVERIFY(frame_->Commands().GetBlacklist().Titles() == blacklisted);
        QCOMPARE(frame_->Commands().GetBlacklist().Enabled(), filtering);
        QVERIFY(!std::filesystem::exists(world_->Work("black.lst")));
        // The proxy still leads to sitesim.
        QCOMPARE(ReadStringSetting(world_->Settings(), Setting::ProxyPort), std::to_string(world_->Port()));
    }

    void aboutBoxClosesWithOk() {
        bool shown = false;
        OnNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<AboutBox*>(modal);
            QVERIFY(box);
            shown = true;
            QCOMPARE(box->parentWidget(), frame_.get());
            SaveScreenshot(box, "main-window-about-box");
            auto* ok = box->findChild<QPushButton*>(QStringLiteral("okButton"));
            QVERIFY(ok);
            // Every line readable whole: within its label and clear of the button.
            for (QLabel* line : box->findChildren<QLabel*>()) {
                if (line->text().isEmpty())
                    continue;
                QVERIFY2(line->fontMetrics().horizontalAdvance(line->text()) <= line->width(),
                         qPrintable(line->text()));
                QVERIFY2(!line->geometry().intersects(ok->geometry()), qPrintable(line->text()));
            }
            QTest::mouseClick(ok, Qt::LeftButton);
            QVERIFY(!box->isVisible());
        });
        frame_->OnCommand(ID_APP_ABOUT);
        QVERIFY(shown);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Last: it closes the main window.
    void maximisedPlacementComesBackNormal() {
        const QRect normal = frame_->frameGeometry();
        frame_->showMaximized();
        QTRY_VERIFY(frame_->isMaximized());
        // What a window manager does with the request (the test's X server
        // has none): the window, not the widget, takes the screen's work area,
        // so that the widget stays maximised.
        const QRect maximised = frame_->screen()->availableGeometry();
        if (frame_->frameGeometry() != maximised)
            frame_->windowHandle()->setGeometry(maximised);
        QTRY_COMPARE(frame_->frameGeometry(), maximised);
        QVERIFY(frame_->isMaximized());
        QVERIFY(maximised.size() != normal.size());
        frame_->close();
        QCOMPARE(ReadIntSetting(world_->Settings(), Setting::WindowLeft), maximised.left());
        QCOMPARE(ReadIntSetting(world_->Settings(), Setting::WindowTop), maximised.top());
        QCOMPARE(ReadIntSetting(world_->Settings(), Setting::WindowWidth), maximised.width());
        QCOMPARE(ReadIntSetting(world_->Settings(), Setting::WindowHeight), maximised.height());

        messages_.reset(); // a frame installs its own message box and takes it away again
        KeloMainFrame again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QVERIFY(!again.isMaximized());
        QCOMPARE(again.windowState(), Qt::WindowNoState);
        QCOMPARE(again.frameGeometry(), maximised);
        again.close();
        messages_ = std::make_unique<kelo::test::RecordingMessageBox>();
    }
};

QTEST_MAIN(KeloMainFrameDialogsWebTest)
#include "KeloMainFrameDialogsWebTest.moc"
