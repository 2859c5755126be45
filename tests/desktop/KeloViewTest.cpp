// The button bar: the item's title and summary fields as the core writes
// them, the seven commands, and a layout that keeps the right-hand buttons
// at the edge without laying anything over anything else when it is narrow.

#include "controls/FlatButton.h"
#include "controls/KeloView.h"

#include "base/DesktopText.h"

#include "DesktopWorld.h"
#include "PointerGestures.h"
#include "PopupMenuProbe.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace kelo::desktop;

namespace {

// The five values are in the bar's field order: quantity, price, desired price, reserve and end
// time. Each goes through ToSjis, so the bar must convert them back to show the same text.
kelo::ItemSummaryFields SampleFields() {
    return {ToSjis(QStringLiteral("1")), ToSjis(QStringLiteral("12,500")), ToSjis(QStringLiteral("希望価無")),
            ToSjis(QStringLiteral("有")), ToSjis(QStringLiteral("05/22 21:30 残012H"))};
}

// Everything the bar shows, by name, with its place.
QList<QWidget*> Shown(KeloView& bar) {
    // Only direct children that are visible and have a non-empty area are counted, so a field the
    // narrow layout hides or squeezes to nothing is left out of the overlap check.
    QList<QWidget*> shown;
    for (QWidget* child : bar.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible() && child->width() > 0 && child->height() > 0)
            shown << child;
    return shown;
}

} // namespace

class KeloViewTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheItemTheCoreGivesIt();
    void buttonsSendTheSevenCommands();
    void rightGroupFollowsTheWidth();
    void narrowBarLaysNothingOverAnything_data();
    void narrowBarLaysNothingOverAnything();
    void menuSchedulesOrFollowsTheShownItem();
};

// The item is set through the kelo::ButtonBar base, as the core calls it, and read back through
// KeloView's own accessors; core is a reference to the same object.
void KeloViewTest::showsTheItemTheCoreGivesIt() {
    KeloView bar;
    bar.resize(640, KeloView::BAR_HEIGHT);
    kelo::ButtonBar& core = bar;
    core.SetCurrentItem("http://page.example/jp/auction/abc123", ToSjis(QStringLiteral("ｶﾒﾗ 一眼レフ 美品")));
    core.SetSummaryFields(SampleFields());
    QCOMPARE(bar.TitleField()->text(), QStringLiteral("ｶﾒﾗ 一眼レフ 美品"));
    QCOMPARE(bar.SummaryFieldText(KeloView::QUANTITY), QStringLiteral("1"));
    QCOMPARE(bar.SummaryFieldText(KeloView::PRICE), QStringLiteral("12,500"));
    QCOMPARE(bar.SummaryFieldText(KeloView::DESIRED), QStringLiteral("希望価無"));
    QCOMPARE(bar.SummaryFieldText(KeloView::RESERVE), QStringLiteral("有"));
    QCOMPARE(bar.SummaryFieldText(KeloView::END), QStringLiteral("05/22 21:30 残012H"));
    // The core keeps its own copy for the commands.
    QCOMPARE(core.CurrentItemUrl(), std::string("http://page.example/jp/auction/abc123"));

    // Screenshots are taken at 640 and again at 380 pixels, to record the wide and the narrow
    // layout.
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    test::SaveScreenshot(&bar, "button-bar");
    bar.resize(380, KeloView::BAR_HEIGHT);
    test::SaveScreenshot(&bar, "button-bar-narrow");
}

void KeloViewTest::buttonsSendTheSevenCommands() {
    KeloView bar;
    bar.resize(640, KeloView::BAR_HEIGHT);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy commands(&bar, &KeloView::commandTriggered);
    // The ids from FIRST_BUTTON to LAST_BUTTON are seven consecutive commands clicked in order, so
    // the i-th signal must carry FIRST_BUTTON + i.
    for (int id = KeloView::FIRST_BUTTON; id <= KeloView::LAST_BUTTON; ++id) {
        FlatButton* button = bar.Button(id);
        QVERIFY(button);
        QVERIFY(button->HasPicture());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    QCOMPARE(commands.count(), 7);
    for (int i = 0; i < 7; ++i)
        QCOMPARE(commands.at(i).at(0).toInt(), KeloView::FIRST_BUTTON + i);

    // After 1045 is disabled, a click on it leaves the count at 7; 1041 and 1049 must give no
    // button at all.
    bar.SetCommandEnabled(1045, false);
    QTest::mouseClick(bar.Button(1045), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(commands.count(), 7);
    QVERIFY(!bar.Button(1041) && !bar.Button(1049));
}

// QRect::right is the last pixel column. At width 700, button 1048 ends at 695, leaving four empty
// columns; 1047 ends three columns before 1048 starts, and the title field ends eight columns
// before 1047.
void KeloViewTest::rightGroupFollowsTheWidth() {
    KeloView bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    for (int width : {700, 900}) {
        bar.resize(width, KeloView::BAR_HEIGHT);
        QCOMPARE(bar.Button(1048)->geometry().right(), width - 5);
        QCOMPARE(bar.Button(1047)->geometry().right() + 4, bar.Button(1048)->x());
        QCOMPARE(bar.TitleField()->geometry().right() + 1 + 8, bar.Button(1047)->x());
        // Button 1042 stays at the origin at every width, while the right group follows the right
        // edge.
        QCOMPARE(bar.Button(1042)->pos(), QPoint(0, 0));
        // Room enough: every field at its full width.
        for (int field = 0; field < KeloView::FIELD_COUNT; ++field)
            QVERIFY(bar.SummaryFieldWidget(KeloView::Field(field))->isVisibleTo(&bar));
        // At 700 and 900 pixels every field fits, and the end field keeps its full width of 113.
        QCOMPARE(bar.SummaryFieldWidget(KeloView::END)->width(), 113);
    }
}

void KeloViewTest::narrowBarLaysNothingOverAnything_data() {
    // Each width from 640 down to 60 runs as its own row of the overlap test.
    QTest::addColumn<int>("width");
    for (int width : {640, 538, 450, 380, 300, 200, 60})
        QTest::newRow(qPrintable(QString::number(width))) << width;
}

void KeloViewTest::narrowBarLaysNothingOverAnything() {
    QFETCH(int, width);
    KeloView bar;
    bar.SetSummaryFields(SampleFields());
    bar.resize(width, KeloView::BAR_HEIGHT);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    const QList<QWidget*> shown = Shown(bar);
    // Every pair of shown widgets is compared once; a failure message names both widgets by
    // objectName.
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j)
            QVERIFY2(!shown[i]->geometry().intersects(shown[j]->geometry()),
                     qPrintable(shown[i]->objectName() + QStringLiteral(" over ") + shown[j]->objectName()));
    // The left group never moves.
    QCOMPARE(bar.Button(1046)->pos(), QPoint(177, 0));
    // The size hint asks for more than 538 pixels whatever the current width, while the minimum
    // height hint stays at the bar's fixed height.
    QVERIFY(bar.sizeHint().width() > 538);
    QCOMPARE(bar.minimumSizeHint().height(), KeloView::BAR_HEIGHT);
}

void KeloViewTest::menuSchedulesOrFollowsTheShownItem() {
    KeloView bar;
    bar.resize(640, KeloView::BAR_HEIGHT);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy commands(&bar, &KeloView::commandTriggered);
    // The title field's centre is a spot with no button on it, where a right click opens the bar's
    // menu.
    const QPoint blank = bar.TitleField()->geometry().center();

    // No item shown yet: the entries are there, greyed.
    test::MenuRun run = test::RunPopupMenu([&] { test::RightClick(&bar, blank); }, QStringLiteral("予約入札..."));
    // RunPopupMenu opens the menu through the right click and reports its entries; with no current
    // item both entries are disabled, so picking one sends nothing.
    QVERIFY(run.shown);
    QCOMPARE(run.entries.size(), std::size_t{2});
    QVERIFY(!run.entries[0].enabled && !run.entries[1].enabled);
    QCOMPARE(commands.count(), 0);

    // Setting an item through the base class enables both entries. Each entry is then picked in
    // its own run of the menu, and takeFirst empties the spy so that the next run must again emit
    // exactly one command.
    static_cast<kelo::ButtonBar&>(bar).SetCurrentItem("http://page.vanto.test/jp/auction/b1", "title");
    const struct {
        const char* text;
        int command;
    } entries[] = {{"予約入札...", KeloView::ID_SCHEDULE_BID}, {"ﾊﾞﾄﾙﾓｰﾄﾞに追加", KeloView::ID_ADD_TO_BATTLE}};
    for (const auto& entry : entries) {
        run = test::RunPopupMenu([&] { test::RightClick(&bar, blank); }, QString::fromUtf8(entry.text));
        QVERIFY(run.shown);
        QCOMPARE(commands.count(), 1);
        QCOMPARE(commands.takeFirst().at(0).toInt(), entry.command);
    }
}

QTEST_MAIN(KeloViewTest)
#include "KeloViewTest.moc"
