// The options dialog over a settings store: what it shows for stored values,
// what OK writes and in which order, what Cancel and the refused proxy
// entries leave alone, a proxy change on the very next request, and the
// black titles edited here filtering the next listing.

#include "DesktopWorld.h"
#include "NextModal.h"

#include "base/DesktopText.h"
#include "base/MemorySettingsStore.h"
#include "base/SettingsTable.h"
#include "collections/Blacklist.h"
#include "listing/ListingLoader.h"
#include "listing/MemoryResultList.h"
#include "net/JString.h"
#include "net/PageFetch.h"
#include "net/SiteRequests.h"
#include "options/IpAddressEdit.h"
#include "options/KeloAddBlackDlg.h"
#include "options/KeloListOptions.h"
#include "options/KeloNetOptions.h"
#include "options/KeloTabOptions.h"
#include "options/KeloTskOptions.h"
#include "listing/QuietPorts.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <vector>

using kelo::Setting;
using kelo::desktop::KeloTabOptions;
using kelo::desktop::test::OnNextModal;
using kelo::desktop::test::SaveScreenshot;

namespace {

// Records the order of the writes on top of an ordinary store.
class RecordingStore : public kelo::MemorySettingsStore {
public:
    // Each write logs its key before storing the value, so a test can check both the order of the
    // writes and, through the ordinary getters, what was stored; reads are not logged.
    void WriteProfileInt(std::string_view section, std::string_view key, int value) override {
        writes.emplace_back(key);
        MemorySettingsStore::WriteProfileInt(section, key, value);
    }
    void WriteProfileString(std::string_view section, std::string_view key, std::string_view value) override {
        writes.emplace_back(key);
        MemorySettingsStore::WriteProfileString(section, key, value);
    }
    // Keys only, without their section, in call order, with repeats kept.
    std::vector<std::string> writes;
};

// The proxy address is compared in its dotted text form.
QString Shown(const kelo::desktop::IpAddressEdit* address) { return address->Text(); }

// Presses OK; a message box that opens is closed and its text returned.
QString PressOk(KeloTabOptions& dialog) {
    // The message is held in a shared_ptr so the handler and this function read and write the same
    // string; accepting the box lets OK finish, and an empty result means no box opened.
    auto message = std::make_shared<QString>();
    const auto stop = OnNextModal(
        [message](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                *message = box->text();
                box->accept();
            }
        },
        &dialog);
    // OK runs inside click(), so any message box it opens has been handled by the time click
    // returns.
    dialog.OkButton()->click();
    *stop = true; // no box opened: nothing more to wait for
    return *message;
}

} // namespace

class OptionsDialogTest : public QObject {
    Q_OBJECT
private slots:
    void DefaultsOnAnEmptyStore();
    void StoredValuesShowAndWriteBack_data();
    void StoredValuesShowAndWriteBack();
    void CancelWritesNothing();
    void RefusedProxyEntriesKeepTheDialogOpen_data();
    void RefusedProxyEntriesKeepTheDialogOpen();
    void ProxyChangeReachesTheNextRequest();
    void BlackTitlesFilterTheNextListing();
};

void OptionsDialogTest::DefaultsOnAnEmptyStore() {
    RecordingStore store;
    // With an empty store, every control shows its default value, and the dialog opens on the
    // network tab with OK as the default button.
    KeloTabOptions dialog(nullptr, store);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("ｵﾌﾟｼｮﾝ"));
    QCOMPARE(dialog.Tabs()->count(), 3);
    QCOMPARE(dialog.Tabs()->tabText(0), QStringLiteral("ﾈｯﾄﾜｰｸ"));
    QCOMPARE(dialog.Tabs()->tabText(1), QStringLiteral("ﾘｽﾄ"));
    QCOMPARE(dialog.Tabs()->tabText(2), QStringLiteral("ｱﾌﾟﾘｹｰｼｮﾝ"));
    QCOMPARE(dialog.Tabs()->currentIndex(), 0);
    QVERIFY(dialog.OkButton()->isDefault());

    auto* net = dialog.NetPage();
    QVERIFY(net->ModemRadio()->isChecked());
    QVERIFY(!net->LanRadio()->isChecked());
    QVERIFY(!net->ProxySwitch()->isChecked());
    // The default proxy address and port are shown but greyed while the proxy box is unticked.
    QCOMPARE(Shown(net->ProxyAddress()), QStringLiteral("129.0.0.1"));
    QCOMPARE(net->ProxyPort()->text(), QStringLiteral("8080"));
    QVERIFY(!net->ProxyAddress()->isEnabled());
    QVERIFY(!net->ProxyPort()->isEnabled());
    QCOMPARE(net->VantoPassword()->echoMode(), QLineEdit::Password);
    SaveScreenshot(&dialog, "options-network");
    // Ticking the proxy box opens address and port to editing.
    net->ProxySwitch()->click();
    QVERIFY(net->ProxyAddress()->isEnabled());
    QVERIFY(net->ProxyPort()->isEnabled());

    // The history limit defaults to 30 and the split page count to 3; the page count stays greyed
    // until the split box is ticked.
    auto* list = dialog.ListPage();
    QCOMPARE(list->Schedule()->currentText(), QStringLiteral("月の初め"));
    QCOMPARE(list->HistoryField()->text(), QStringLiteral("30"));
    QVERIFY(!list->SplitSwitch()->isChecked());
    QVERIFY(!list->SplitPagesField()->isEnabled());
    QCOMPARE(list->SplitPagesField()->text(), QStringLiteral("3"));
    QVERIFY(list->BlackSwitch()->isChecked());
    list->SplitSwitch()->click();
    QVERIFY(list->SplitPagesField()->isEnabled());
    dialog.Tabs()->setCurrentIndex(1);
    SaveScreenshot(&dialog, "options-list");
    dialog.Tabs()->setCurrentIndex(2);
    // The battle window's two switches and the saved searches' notices start
    // ticked; the rest have no feature yet.
    kelo::desktop::KeloTskOptions* tsk = dialog.TskPage();
    QVERIFY(tsk->BattleUpdateSwitch()->isChecked());
    QVERIFY(tsk->OutbidNoticeSwitch()->isChecked());
    QVERIFY(tsk->SavedSearchNoticeSwitch()->isChecked());
    // Only these three boxes are backed by settings. The loop checks the other boxes are unticked,
    // and the count fixes the page at eight boxes, so five of them store nothing.
    const auto stored = [tsk](QCheckBox* box) {
        return box == tsk->BattleUpdateSwitch() || box == tsk->OutbidNoticeSwitch() ||
               box == tsk->SavedSearchNoticeSwitch();
    };
    for (QCheckBox* box : tsk->findChildren<QCheckBox*>())
        QCOMPARE(box->isChecked(), stored(box));
    QCOMPARE(tsk->findChildren<QCheckBox*>().size(), 8);
    SaveScreenshot(&dialog, "options-application");
    // Every box turned over: the three stored ones come back unticked, the
    // others unticked as at every opening.
    for (QCheckBox* box : tsk->findChildren<QCheckBox*>())
        box->click();

    // An empty result means no refusal appeared; the proxy box ticked at 407 and the split box
    // ticked at 418 show up below as PROXY_SW "1" and SPLIT 1.
    QCOMPARE(PressOk(dialog), QString());
    QVERIFY(!dialog.isVisible());
    // Network before list, each in the order of its page.
    const std::vector<std::string> order = {"PROXY_SW", "PROXY_PORT", "PROXY_IP", "VANTO_ID", "VANTO_PD", "INET",
                                            "SPLIT",    "SPLIT_PG",   "LST_UPDATE", "HISTORY", "BLACK_SW",
                                            "BATTLE_3MIN", "OUTBID_POPUP", "SAVED_SEARCH_POPUP"};
    // The writes must match the list exactly, so a new setting, a missing one or a change in order
    // fails here, even when the stored values are right.
    QCOMPARE(store.writes, order);
    QCOMPARE(store.GetProfileString("OPTION", "PROXY_SW", ""), std::string("1"));
    QCOMPARE(store.GetProfileString("OPTION", "PROXY_IP", ""), std::string("129.0.0.1"));
    QCOMPARE(store.GetProfileInt("OPTION", "SPLIT", -1), 1);

    // The three stored boxes started ticked and were clicked once, so each stores 0; a second
    // dialog over the same store then opens with all eight boxes unticked.
    QCOMPARE(store.GetProfileInt("OPTION", "BATTLE_3MIN", -1), 0);
    QCOMPARE(store.GetProfileInt("OPTION", "OUTBID_POPUP", -1), 0);
    QCOMPARE(store.GetProfileInt("OPTION", "SAVED_SEARCH_POPUP", -1), 0);
    KeloTabOptions again(nullptr, store);
    for (QCheckBox* box : again.TskPage()->findChildren<QCheckBox*>())
        QVERIFY(!box->isChecked());
}

void OptionsDialogTest::StoredValuesShowAndWriteBack_data() {
    QTest::addColumn<QString>("storedAddress");
    QTest::addColumn<QString>("shownAddress");
    QTest::addColumn<QString>("history"); // typed
    QTest::addColumn<int>("storedHistory");
    QTest::addColumn<int>("storedPages");
    // Each row gives the stored address, how it must be shown, the text typed into both number
    // fields and the number both must store. 300 keeps its low eight bits, 300 - 256 = 44; a
    // missing or non-numeric part shows as 0; "12abc" keeps its leading 12, "abc" gives 0.
    QTest::newRow("low eight bits") << "10.1.2.300" << "10.1.2.44" << "12abc" << 12 << 12;
    QTest::newRow("empty address") << "" << "0.0.0.0" << "abc" << 0 << 0;
    QTest::newRow("fewer numbers") << "192.168" << "192.168.0.0" << " 7" << 7 << 7;
    QTest::newRow("letters between") << "a.2.b.4" << "0.2.0.4" << "-3" << -3 << -3;
}

void OptionsDialogTest::StoredValuesShowAndWriteBack() {
    QFETCH(QString, storedAddress);
    QFETCH(QString, shownAddress);
    QFETCH(QString, history);
    QFETCH(int, storedHistory);
    QFETCH(int, storedPages);
    RecordingStore store;
    // ConnectionKind 0 must show as the LAN radio, ListUpdate 4 as the daily schedule entry, and
    // SplitLoading 1 must enable the page count field.
    kelo::WriteStringSetting(store, Setting::ProxyAddress, storedAddress.toStdString());
    kelo::WriteIntSetting(store, Setting::ConnectionKind, 0);
    kelo::WriteIntSetting(store, Setting::ListUpdate, 4);
    kelo::WriteIntSetting(store, Setting::SplitLoading, 1);
    KeloTabOptions dialog(nullptr, store);
    dialog.show();
    QCOMPARE(Shown(dialog.NetPage()->ProxyAddress()), shownAddress);
    QVERIFY(dialog.NetPage()->LanRadio()->isChecked());
    QCOMPARE(dialog.ListPage()->Schedule()->currentText(), QStringLiteral("毎日"));
    QVERIFY(dialog.ListPage()->SplitPagesField()->isEnabled());
    // The same text goes into both fields so the two parse rules are checked against the same
    // input.
    dialog.ListPage()->HistoryField()->setText(history);
    dialog.ListPage()->SplitPagesField()->setText(history);
    // A Japanese user id must come back unchanged after the trip through ToSjis and FromSjis.
    dialog.NetPage()->VantoId()->setText(QStringLiteral("ユーザー"));
    QCOMPARE(PressOk(dialog), QString());
    QCOMPARE(QString::fromStdString(kelo::ReadStringSetting(store, Setting::ProxyAddress)), shownAddress);
    QCOMPARE(kelo::ReadIntSetting(store, Setting::HistoryLimit), storedHistory);
    QCOMPARE(kelo::ReadIntSetting(store, Setting::SplitPages), storedPages);
    QCOMPARE(kelo::ReadIntSetting(store, Setting::ConnectionKind), 0);
    QCOMPARE(kelo::ReadIntSetting(store, Setting::ListUpdate), 4);
    QCOMPARE(kelo::desktop::FromSjis(kelo::ReadStringSetting(store, Setting::VantoId)), QStringLiteral("ユーザー"));
}

// Edits are made on both pages, then undone by Cancel; a second dialog left with Escape must also
// write nothing.
void OptionsDialogTest::CancelWritesNothing() {
    RecordingStore store;
    KeloTabOptions dialog(nullptr, store);
    dialog.show();
    dialog.NetPage()->ProxySwitch()->click();
    dialog.NetPage()->ProxyPort()->setText(QStringLiteral("3128"));
    dialog.NetPage()->LanRadio()->click();
    dialog.ListPage()->HistoryField()->setText(QStringLiteral("99"));
    dialog.ListPage()->Schedule()->setCurrentIndex(0);
    dialog.ListPage()->BlackSwitch()->click();
    dialog.CancelButton()->click();
    QVERIFY(!dialog.isVisible());
    QVERIFY(store.writes.empty());

    KeloTabOptions escaped(nullptr, store);
    escaped.show();
    escaped.ListPage()->HistoryField()->setText(QStringLiteral("5"));
    QTest::keyClick(&escaped, Qt::Key_Escape);
    QVERIFY(!escaped.isVisible());
    QVERIFY(store.writes.empty());
}

void OptionsDialogTest::RefusedProxyEntriesKeepTheDialogOpen_data() {
    QTest::addColumn<bool>("proxyOn");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("refusal"); // empty: accepted
    const QString badPort = QStringLiteral("ﾎﾟｰﾄ番号は1から65535までの数字で入力してください。");
    const QString noAddress = QStringLiteral("ﾌﾟﾛｷｼｻｰﾊﾞｰのIPｱﾄﾞﾚｽを入力してください。");
    QTest::newRow("port 0") << true << "10.0.0.1" << "0" << badPort;
    QTest::newRow("port 70000") << true << "10.0.0.1" << "70000" << badPort;
    QTest::newRow("port empty") << true << "10.0.0.1" << "" << badPort;
    QTest::newRow("port with letters") << true << "10.0.0.1" << "80a" << badPort;
    QTest::newRow("no address") << true << "" << "8080" << noAddress;
    QTest::newRow("address 0.0.0.0") << true << "0.0.0.0" << "8080" << noAddress;
    QTest::newRow("lowest port") << true << "10.0.0.1" << "1" << "";
    QTest::newRow("highest port") << true << "10.0.0.1" << "65535" << "";
    // Without the proxy, address and port are not used and not checked.
    QTest::newRow("proxy off") << false << "" << "" << "";
}

void OptionsDialogTest::RefusedProxyEntriesKeepTheDialogOpen() {
    QFETCH(bool, proxyOn);
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(QString, refusal);
    RecordingStore store;
    KeloTabOptions dialog(nullptr, store);
    dialog.show();
    // The test starts on the list tab, so it can check that a refusal brings the network tab back.
    dialog.Tabs()->setCurrentIndex(1);
    auto* net = dialog.NetPage();
    if (proxyOn)
        net->ProxySwitch()->click();
    // The address is split on dots into the four fields, and any missing part is cleared, so an
    // empty address clears all four.
    const QStringList numbers = address.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i)
        net->ProxyAddress()->Field(i)->setText(i < numbers.size() ? numbers[i] : QString());
    net->ProxyPort()->setText(port);
    // A refusal returns the box's text, keeps the dialog open and writes nothing; an accepted
    // entry closes the dialog and writes.
    QCOMPARE(PressOk(dialog), refusal);
    QCOMPARE(dialog.isVisible(), !refusal.isEmpty());
    QCOMPARE(store.writes.empty(), !refusal.isEmpty());
    if (!refusal.isEmpty()) {
        QCOMPARE(dialog.Tabs()->currentIndex(), 0); // back on the page to correct
        if (QTest::currentDataTag() == QByteArray("port 70000"))
            SaveScreenshot(&dialog, "options-network-proxy-on");
    }
}

void OptionsDialogTest::ProxyChangeReachesTheNextRequest() {
    // Both dialogs here work on kelo::Profile(), the store the fetch reads, so pressing OK changes
    // the very next FetchPage.
    kelo::desktop::test::DesktopWorld world;
    QVERIFY(world.SiteIsUp());
    std::string server;
    std::string object;
    // ParseUrl splits the search URL into server and object, and a first fetch must succeed before
    // anything is changed.
    QVERIFY(kelo::ParseUrl(kelo::KeywordSearchUrl("abc"), server, object));
    std::string page;
    QVERIFY(kelo::FetchPage(server, object, page));

    // A port where nobody listens: the very next request goes there and fails.
    KeloTabOptions broken(nullptr, kelo::Profile());
    broken.show();
    // Only the port is edited; the other network settings stay as the profile holds them.
    broken.NetPage()->ProxyPort()->setText(QStringLiteral("1"));
    QCOMPARE(PressOk(broken), QString());
    QVERIFY(!kelo::FetchPage(server, object, page));

    KeloTabOptions mended(nullptr, kelo::Profile());
    mended.show();
    // The second dialog reads port 1 back from the profile, and setting world.Port() makes
    // requests work again.
    QCOMPARE(mended.NetPage()->ProxyPort()->text(), QStringLiteral("1"));
    mended.NetPage()->ProxyPort()->setText(QString::number(world.Port()));
    QCOMPARE(PressOk(mended), QString());
    QVERIFY(kelo::FetchPage(server, object, page));
}

void OptionsDialogTest::BlackTitlesFilterTheNextListing() {
    kelo::desktop::test::DesktopWorld world;
    QVERIFY(world.SiteIsUp());
    kelo::MemoryResultList rows;
    kelo::QuietProgress progress;
    kelo::NoMessages pump;
    kelo::Blacklist blacklist; // the running filter, as the main window holds it
    // The filter is loaded from black.lst in the world's work folder; the list page below starts
    // with no titles.
    blacklist.Load("black.lst");
    const std::string search = kelo::KeywordSearchUrl(kelo::EncodeKeyword(kelo::desktop::ToSjis(QStringLiteral("ノート"))));
    // Each call clears the rows, loads every page of the search through the blacklist, and returns
    // the titles in row order.
    auto titles = [&] {
        rows.ClearListing();
        kelo::LoadListingPages({rows, progress, pump}, blacklist, search, kelo::LISTING_SEARCH);
        std::vector<std::string> shown;
        for (const kelo::ListingRow& row : rows.Rows())
            shown.push_back(row.title);
        return shown;
    };
    const std::vector<std::string> before = titles();
    // At least two rows are needed so that something is still listed once the first title is
    // hidden.
    QVERIFY(before.size() > 1);
    const QString hidden = kelo::desktop::FromSjis(before[0]);

    // Add the first row's title through "追加" and its small dialog.
    {
        // The dialog gets the running blacklist by pointer, so OK changes the filter the next
        // listing uses without reloading the file.
        KeloTabOptions dialog(nullptr, kelo::Profile(), &blacklist);
        dialog.show();
        dialog.Tabs()->setCurrentIndex(1);
        QCOMPARE(dialog.ListPage()->BlackList()->count(), 0);
        // The handler fills in the small dialog that AddButton opens and accepts it, before
        // click() returns.
        OnNextModal([&](QWidget* modal) {
            auto* add = qobject_cast<kelo::desktop::KeloAddBlackDlg*>(modal);
            QVERIFY(add);
            QCOMPARE(add->windowTitle(), QStringLiteral("ﾌﾞﾗｯｸﾘｽﾄの追加"));
            add->TitleField()->setText(hidden);
            SaveScreenshot(add, "add-black-title-dialog");
            add->accept();
        });
        dialog.ListPage()->AddButton()->click();
        QCOMPARE(dialog.ListPage()->BlackTitles(), QStringList{hidden});
        SaveScreenshot(&dialog, "options-list-black-titles");
        QCOMPARE(PressOk(dialog), QString());
    }
    // After OK the file holds the title's bytes as the listing gave them, followed by CR LF.
    QCOMPARE(kelo::test::ReadFileBytes(world.Work("black.lst")), before[0] + "\r\n");
    std::vector<std::string> after = titles();
    QCOMPARE(std::count(after.begin(), after.end(), before[0]), 0L);
    QVERIFY(!after.empty());

    // Switched off: the rows come back at once; the titles stay listed.
    {
        // The box is unticked before the dialog is shown; the stored title is still listed.
        KeloTabOptions dialog(nullptr, kelo::Profile(), &blacklist);
        QCOMPARE(dialog.ListPage()->BlackTitles(), QStringList{hidden});
        dialog.ListPage()->BlackSwitch()->click();
        dialog.show();
        QCOMPARE(PressOk(dialog), QString());
    }
    // With the switch stored as 0, the next listing returns every row of the first one, hidden
    // title included.
    QCOMPARE(kelo::ReadIntSetting(kelo::Profile(), Setting::BlackTitleSwitch), 0);
    QCOMPARE(titles(), before);

    // Switched on again with the title deleted: the file is written whole, empty.
    {
        // The third dialog opens unticked, ticks the box again and deletes the only title, so OK
        // writes an empty file, and the filter is on but hides nothing.
        KeloTabOptions dialog(nullptr, kelo::Profile(), &blacklist);
        QVERIFY(!dialog.ListPage()->BlackSwitch()->isChecked());
        dialog.ListPage()->BlackSwitch()->click();
        dialog.ListPage()->BlackList()->setCurrentRow(0);
        dialog.ListPage()->DeleteButton()->click();
        dialog.show();
        QCOMPARE(PressOk(dialog), QString());
    }
    QCOMPARE(kelo::test::ReadFileBytes(world.Work("black.lst")), std::string());
    QVERIFY(blacklist.Enabled());
    QCOMPARE(titles(), before);
}

QTEST_MAIN(OptionsDialogTest)
#include "OptionsDialogTest.moc"
