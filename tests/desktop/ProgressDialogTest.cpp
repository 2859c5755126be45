// The progress window of a listing: its counts and bars, its place over the
// main window, and Cancel, alone and in a listing from the local site.

#include "DesktopWorld.h"

#include "app/DesktopFetchWait.h"
#include "app/DesktopPump.h"
#include "collections/Blacklist.h"
#include "listing/KeloDataView.h"
#include "listing/KeloProgressDialog.h"
#include "listing/ListingLoader.h"
#include "listing/ResultListModel.h"
#include "net/JString.h"
#include "net/SiteRequests.h"
#include "net/Unicode.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

using namespace kelo;
using namespace kelo::desktop;
namespace dt = kelo::desktop::test;
namespace kt = kelo::test;

namespace {

// The label's text is measured in the label's own font, so a count such as 70000 fails if its
// digits would be cut off.
bool TextFits(const QLabel* label) {
    return label->fontMetrics().horizontalAdvance(label->text()) <= label->width();
}

} // namespace

class ProgressDialogTest : public QObject {
    Q_OBJECT
private slots:
    void countsAndItemBarFollowTheRows_data();
    void countsAndItemBarFollowTheRows();
    void pageBarShowsThePagesReached();
    void opensCentredOverTheMainWindowAndStartsAfreshOnlyWhenClosed();
    void cancelEscAndCloseAskTheListingToStopButLeaveTheWindowUp();
    void cancelStopsAListingAfterTheRowInHand();
    void cancelCallsOffAPageThatIsStillOnItsWay();
};

void ProgressDialogTest::countsAndItemBarFollowTheRows_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("barValue");

    QTest::newRow("120 items") << 120 << 120 << 120;
    // 70000 is past 65535, so the count and the bar must not be held in 16 bits.
    QTest::newRow("past 16 bits") << 70000 << 70000 << 70000;
    // With no items, the bar's maximum becomes max(0, 1) = 1 and its value stays 0.
    QTest::newRow("none") << 0 << 0 << 0;
    // A site whose total falls short: the bar stays full, the count goes on.
    QTest::newRow("more rows than the total") << 2 << 5 << 2;
}

void ProgressDialogTest::countsAndItemBarFollowTheRows() {
    QFETCH(int, total);
    QFETCH(int, rows);
    QFETCH(int, barValue);

    QWidget owner;
    KeloProgressDialog dialog(&owner);
    dialog.Open();
    // SetTotalItems shows "0" as the count handled before any step.
    dialog.SetTotalItems(total);
    QCOMPARE(dialog.ItemsHandled()->text(), QStringLiteral("0"));
    for (int row = 0; row < rows; ++row)
        dialog.StepItem();

    QCOMPARE(dialog.ItemTotal()->text(), QString::number(total));
    QCOMPARE(dialog.ItemsHandled()->text(), QString::number(rows));
    QVERIFY(TextFits(dialog.ItemTotal()));
    QVERIFY(TextFits(dialog.ItemsHandled()));
    // The maximum is max(total, 1); with a total of 2 and 5 rows, the bar stays at 2 while the
    // count reads 5.
    QCOMPARE(dialog.ItemBar()->maximum(), std::max(total, 1));
    QCOMPARE(dialog.ItemBar()->value(), barValue);
    // A bar of range 0 to 0 would run as a busy indicator instead.
    QVERIFY(dialog.ItemBar()->maximum() > dialog.ItemBar()->minimum());
}

void ProgressDialogTest::pageBarShowsThePagesReached() {
    QWidget owner;
    KeloProgressDialog dialog(&owner);
    dialog.Open();
    QProgressBar* pages = dialog.PageBar();

    // With a single page the bar fills at once. With three pages it starts at 1, each StepPage
    // moves it by one, and it stops at 3.
    dialog.SetTotalPages(1);
    QCOMPARE(pages->value(), pages->maximum());

    dialog.SetTotalPages(3);
    QCOMPARE(pages->maximum(), 3);
    QCOMPARE(pages->value(), 1);
    dialog.StepPage();
    dialog.StepPage();
    QCOMPARE(pages->value(), 3);
    dialog.StepPage();
    QCOMPARE(pages->value(), 3);
}

void ProgressDialogTest::opensCentredOverTheMainWindowAndStartsAfreshOnlyWhenClosed() {
    QWidget owner;
    // QRect::center of the owner is (549, 379); the dialog's centre must lie within four pixels of
    // it, counting x and y together.
    owner.setGeometry(100, 80, 900, 600);
    owner.show();
    KeloProgressDialog dialog(&owner);
    QVERIFY(!dialog.IsOpen());
    dialog.Open();
    QVERIFY(dialog.IsOpen());
    QVERIFY(!dialog.isModal());
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    const QPoint offset = dialog.geometry().center() - owner.geometry().center();
    QVERIFY2(offset.manhattanLength() <= 4, qPrintable(QStringLiteral("off centre by %1,%2").arg(offset.x()).arg(offset.y())));
    QCOMPARE(dialog.StatusLine()->text(), QStringLiteral("リストを読み込み中..."));

    // The status and title are given as Shift JIS bytes from Utf8ToSjis and must be shown decoded.
    dialog.SetStatus(Utf8ToSjis("接続中..."));
    dialog.SetTotalItems(120);
    dialog.SetTotalPages(3);
    dialog.StepItem();
    dialog.SetCurrentTitle(Utf8ToSjis("ノートパソコン 中古"));
    QCOMPARE(dialog.StatusLine()->text(), QStringLiteral("接続中..."));
    QCOMPARE(dialog.CurrentTitle()->text(), QStringLiteral("ノートパソコン 中古"));
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    QVERIFY(dialog.CancelRequested());

    // A second listing while the window is up takes it as it is.
    dialog.Open();
    QCOMPARE(dialog.ItemsHandled()->text(), QStringLiteral("1"));
    QVERIFY(dialog.CancelRequested());

    // Only Close followed by Open starts afresh: default status, empty count and title, both bars
    // at 0, cancel cleared and the button enabled again.
    dialog.Close();
    QVERIFY(!dialog.IsOpen());
    dialog.Open();
    QVERIFY(!dialog.CancelRequested());
    QVERIFY(dialog.CancelButton()->isEnabled());
    QCOMPARE(dialog.StatusLine()->text(), QStringLiteral("リストを読み込み中..."));
    QCOMPARE(dialog.ItemsHandled()->text(), QString());
    QCOMPARE(dialog.CurrentTitle()->text(), QString());
    QCOMPARE(dialog.ItemBar()->value(), 0);
    QCOMPARE(dialog.PageBar()->value(), 0);
}

// Each way gets a fresh owner and dialog; each must set CancelRequested, disable Cancel, emit
// cancelPressed exactly once and leave the window open.
void ProgressDialogTest::cancelEscAndCloseAskTheListingToStopButLeaveTheWindowUp() {
    const struct {
        const char* how;
        std::function<void(KeloProgressDialog&)> ask;
    } ways[] = {
        {"Cancel", [](KeloProgressDialog& d) { QTest::mouseClick(d.CancelButton(), Qt::LeftButton); }},
        {"Esc", [](KeloProgressDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"the window's close", [](KeloProgressDialog& d) { d.close(); }},
    };
    for (const auto& way : ways) {
        QWidget owner;
        KeloProgressDialog dialog(&owner);
        QSignalSpy pressed(&dialog, &KeloProgressDialog::cancelPressed);
        dialog.Open();
        QVERIFY(!dialog.CancelRequested());
        way.ask(dialog);
        QVERIFY2(dialog.CancelRequested(), way.how);
        QVERIFY2(dialog.IsOpen(), way.how);
        QVERIFY2(!dialog.CancelButton()->isEnabled(), way.how);
        QCOMPARE(pressed.count(), 1);
    }
}

namespace {

// The keyword goes from UTF-8 to Shift JIS and is encoded before it is put into the search URL.
std::string SearchUrl(const char* keyword) { return KeywordSearchUrl(EncodeKeyword(Utf8ToSjis(keyword))); }

} // namespace

void ProgressDialogTest::cancelStopsAListingAfterTheRowInHand() {
    dt::DesktopWorld world;
    QVERIFY(world.SiteIsUp());
    kt::RecordingMessageBox messages;
    QWidget owner;
    owner.resize(900, 600);
    owner.show();
    KeloDataView list(&owner);
    KeloProgressDialog dialog(&owner);
    DesktopPump pump;
    Blacklist blacklist;

    // The handler runs on each rowsInserted signal; when the third row arrives it records the
    // total and the bar's maximum, then clicks Cancel.
    const int cancelAt = 3;
    QString totalShown;
    int barMaximum = -1;
    QObject::connect(list.Model(), &QAbstractItemModel::rowsInserted, &dialog, [&] {
        if (list.RowCount() != cancelAt)
            return;
        totalShown = dialog.ItemTotal()->text();
        barMaximum = dialog.ItemBar()->maximum();
        dt::SaveScreenshot(&dialog, "progress-dialog");
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    });

    // The site holds exactly 120 auctions of this lot tag, on three pages.
    QCOMPARE(LoadListingPages({list, dialog, pump}, blacklist, SearchUrl("管理00番"), LISTING_SEARCH), 1);
    // Cancelling at row 3 keeps exactly three rows, closes the dialog and shows no message.
    QCOMPARE(list.RowCount(), cancelAt);
    QVERIFY(!dialog.IsOpen());
    QCOMPARE(totalShown, QStringLiteral("120"));
    QCOMPARE(barMaximum, 120);
    QVERIFY(messages.shown.empty());
}

void ProgressDialogTest::cancelCallsOffAPageThatIsStillOnItsWay() {
    dt::DesktopWorld world;
    QVERIFY(world.SiteIsUp());
    kt::RecordingMessageBox messages;
    QWidget owner;
    owner.resize(900, 600);
    owner.show();
    QStatusBar statusBar;
    // The fetch hands the windows their events while it waits.
    DesktopFetchWait waiter(owner, statusBar);
    // The list and the dialog are the loader's rows and its progress, and pump is the loader's
    // message pump.
    KeloDataView list(&owner);
    KeloProgressDialog dialog(&owner);
    DesktopPump pump;
    Blacklist blacklist;
    // The second page sends half its text, then nothing for two minutes.
    QVERIFY(world.Site().Fault("stall", "b=51"));

    // When the 50th row lands, a timer clicks Cancel 300 ms later, while the next page is being
    // waited for; the click only arrives because the fetch wait hands out events.
    QObject::connect(list.Model(), &QAbstractItemModel::rowsInserted, &dialog, [&] {
        if (list.RowCount() == 50)
            QTimer::singleShot(300, &dialog, [&] { QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton); });
    });
    QElapsedTimer took;
    took.start();
    QCOMPARE(LoadListingPages({list, dialog, pump}, blacklist, SearchUrl("管理00番"), LISTING_SEARCH), 1);
    // Ending in under 30 seconds, far short of the two-minute stall, shows that Cancel cut the
    // wait short rather than a timeout.
    QVERIFY2(took.elapsed() < 30000, qPrintable(QString::number(took.elapsed())));
    // The first page's rows stay; a stop of the user's own is no failure to report.
    QCOMPARE(list.RowCount(), 50);
    QVERIFY(!dialog.IsOpen());
    QVERIFY(messages.shown.empty());
}

QTEST_MAIN(ProgressDialogTest)
#include "ProgressDialogTest.moc"
