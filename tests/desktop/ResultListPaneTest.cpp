// The result list pane as the user meets it: heading clicks that sort, the
// row colours and pictures, rows put in by the loaders, the double click and
// the row menu.

#include "DesktopWorld.h"
#include "PointerGestures.h"
#include "PopupMenuProbe.h"

#include "base/Artwork.h"
#include "listing/KeloDataView.h"
#include "listing/ResultListModel.h"
#include "net/Unicode.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <utility>

using namespace kelo;
using namespace kelo::desktop;
namespace dt = kelo::desktop::test;
namespace kt = kelo::test;

namespace {

// Every text field of a ListingRow holds Shift JIS bytes, so strings written here as Qt text are
// converted through UTF-8 before they go into a row or are compared with one.
std::string Sjis(const QString& text) { return Utf8ToSjis(text.toStdString()); }

// Flags are stored as given and each text field goes through Sjis; fields not passed keep
// ListingRow's defaults.
ListingRow MakeRow(unsigned flags, const QString& title, const QString& price, const QString& bids,
                   const QString& timeLeft, const QString& url) {
    ListingRow row;
    row.flags = flags;
    row.title = Sjis(title);
    row.price = Sjis(price);
    row.bids = Sjis(bids);
    row.timeLeft = Sjis(timeLeft);
    row.url = Sjis(url);
    return row;
}

// Reads the shown text of one column in model row order, top to bottom, so after a sort it gives
// the order the model now holds, e.g. {"900", "1,000", "12,000"} after one price click.
QStringList Column(const KeloDataView& pane, int column) {
    QStringList cells;
    const ResultListModel* model = pane.Model();
    for (int row = 0; row < model->rowCount(); ++row)
        cells << model->data(model->index(row, column), Qt::DisplayRole).toString();
    return cells;
}

// The click point is the section's viewport position plus half its width, so it lands on that
// column wherever the sections sit; the click goes through the header's viewport as a user's click
// would.
void ClickHeading(KeloDataView& pane, int column) {
    QHeaderView* header = pane.ListControl()->horizontalHeader();
    const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
}

// Centre of the row's title cell in viewport coordinates, used as the target of pointer gestures;
// it only lands on the row while the row is laid out in view.
QPoint RowPoint(const KeloDataView& pane, int row) {
    return pane.ListControl()->visualRect(pane.Model()->index(row, RESULT_COLUMN_TITLE)).center();
}

// An invalid ForegroundRole value would convert to a default brush here, so rows expected to have
// no colour are checked through the raw role instead.
QColor Foreground(const KeloDataView& pane, int row) {
    return pane.Model()->data(pane.Model()->index(row, RESULT_COLUMN_TITLE), Qt::ForegroundRole).value<QBrush>().color();
}

// With a null name the cell must have no DecorationRole value at all; otherwise it must hold an
// icon whose cacheKey equals that of ArtworkIcon for the name, which matches copies of the same
// icon, not one that merely looks alike.
bool ShowsPicture(const KeloDataView& pane, int row, int column, const char* name) {
    const QVariant picture = pane.Model()->data(pane.Model()->index(row, column), Qt::DecorationRole);
    if (!name)
        return !picture.isValid();
    return picture.canConvert<QIcon>() &&
           qvariant_cast<QIcon>(picture).cacheKey() == ArtworkIcon(QString::fromLatin1(name)).cacheKey();
}

// The parts of a widget painted since the last call.
class PaintRecorder : public QObject {
public:
    // Every event the widget receives from now on passes through eventFilter first.
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    QRegion Take() {
        // Five rounds of event processing let pending updates become paint events before the
        // region is read; std::exchange hands back what was gathered and starts empty, so each
        // Take covers only the paints since the previous one.
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
        return std::exchange(painted_, QRegion());
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted_ += static_cast<QPaintEvent*>(event)->region();
        // Returning false lets the paint event reach the widget, so recording does not change what
        // is drawn.
        return false;
    }

private:
    QRegion painted_;
};

class ShownPane {
public:
    // Shown at 760 by 320 so that columns and rows are really laid out, giving header clicks,
    // visual rectangles and paints real geometry.
    ShownPane() {
        pane.resize(760, 320);
        pane.show();
    }
    KeloDataView pane;
};

} // namespace

class ResultListPaneTest : public QObject {
    Q_OBJECT
private slots:
    void headingClicksSortByTheColumnsKind_data();
    void headingClicksSortByTheColumnsKind();
    void eachColumnKeepsItsOwnDirectionAndTheSelectionStaysOnItsRow();
    void columnThreeTakesTheLoadersHeading();
    void rowsAreColouredByTimeLeftAndShowTheirFlagsPictures();
    void rowsGoWhereTheLoaderPutsThem();
    void aNewRowRepaintsOnlyTheRowsItMoves();
    void doubleClickAndRowMenuTellTheMainWindow();
};

// Each case names the column to sort, the headings to apply to column three first, the cells in
// insertion order, and the order after one click; the second click must give the exact reverse.
void ResultListPaneTest::headingClicksSortByTheColumnsKind_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("ascending");

    // Prices compare by value with commas ignored, so "12,000" follows "1,000" rather than coming
    // before "900" as text would; "非公開" counts as 0 and comes first.
    QTest::newRow("price by value, undisclosed as 0")
        << RESULT_COLUMN_PRICE << QStringList{} << QStringList{"1,000", "12,000", "900", "非公開"}
        << QStringList{"非公開", "900", "1,000", "12,000"};
    // "-" has no count and goes last ascending, hence first after the second click.
    QTest::newRow("bid counts, no count last")
        << RESULT_COLUMN_BIDS << QStringList{} << QStringList{"10", "-", "2", "0"} << QStringList{"0", "2", "10", "-"};
    // In minutes 12分 is 12, 1時間 60, 5時間 300 and 3日 4320; "-" has no value and goes last.
    QTest::newRow("time left in minutes, no value last")
        << RESULT_COLUMN_TIME_LEFT << QStringList{} << QStringList{"3日", "-", "12分", "5時間", "1時間"}
        << QStringList{"12分", "1時間", "5時間", "3日", "-"};
    // "ヂ" is 0x83 0x61 and "ア" 0x83 0x41: folding the trail byte as a
    // letter would make them equal. Half-width "ｱ" is one byte, 0xB1.
    QTest::newRow("titles without case, a two-byte character as one")
        << RESULT_COLUMN_TITLE << QStringList{} << QStringList{"B", "ヂ", "a", "ｱ", "ア", "c"}
        << QStringList{"a", "B", "c", "ｱ", "ア", "ヂ"};
    // With the bidder heading the same column sorts its cells as names, not as counts: "42" first
    // and "花子" last.
    QTest::newRow("highest bidders as names")
        << RESULT_COLUMN_BIDS << QStringList{"bidder"} << QStringList{"zeta", "Alpha", "mike", "花子", "42"}
        << QStringList{"42", "Alpha", "mike", "zeta", "花子"};
    // Switching back to the count heading gives numeric order 9, 10, 100 again, not the text order
    // "10", "100", "9".
    QTest::newRow("bid counts by value again after the member's list")
        << RESULT_COLUMN_BIDS << QStringList{"bidder", "count"} << QStringList{"10", "9", "100"}
        << QStringList{"9", "10", "100"};
}

void ResultListPaneTest::headingClicksSortByTheColumnsKind() {
    QFETCH(int, column);
    QFETCH(QStringList, headings);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, ascending);

    ShownPane shown;
    KeloDataView& pane = shown.pane;
    // Headings are applied in order; only "bidder" picks the highest bidder heading, any other
    // name the bid count heading.
    for (const QString& heading : headings)
        pane.ReplaceColumn3(heading == QLatin1String("bidder") ? HighestBidderHeading() : BidCountHeading());
    // All rows share the same filler fields and differ only in url and in the tested column, which
    // takes the case's cell; the conditional selects which field is assigned, timeLeft for any
    // other column.
    for (int i = 0; i < cells.size(); ++i) {
        ListingRow row = MakeRow(0, QStringLiteral("t"), QStringLiteral("1"), QStringLiteral("1"),
                                 QStringLiteral("1日"), QStringLiteral("/u%1").arg(i));
        const std::string cell = Sjis(cells[i]);
        (column == RESULT_COLUMN_TITLE   ? row.title
         : column == RESULT_COLUMN_PRICE ? row.price
         : column == RESULT_COLUMN_BIDS  ? row.bids
                                         : row.timeLeft) = cell;
        pane.AppendRow(row);
    }

    // The first click on a column sorts ascending, the second on the same column reverses it.
    ClickHeading(pane, column);
    QCOMPARE(Column(pane, column), ascending);
    ClickHeading(pane, column);
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(Column(pane, column), descending);
}

void ResultListPaneTest::eachColumnKeepsItsOwnDirectionAndTheSelectionStaysOnItsRow() {
    ShownPane shown;
    KeloDataView& pane = shown.pane;
    pane.AppendRow(MakeRow(0, "c", "900", "1", "1日", "/900"));
    pane.AppendRow(MakeRow(0, "a", "12,000", "1", "1日", "/12000"));
    pane.AppendRow(MakeRow(0, "b", "1,000", "1", "1日", "/1000"));
    // Row 1 is the 12,000 listing with url /12000; after the price sort it moves to row 2 and the
    // selection must move with it.
    pane.SelectRow(1);

    ClickHeading(pane, RESULT_COLUMN_PRICE);
    QCOMPARE(Column(pane, RESULT_COLUMN_PRICE), (QStringList{"900", "1,000", "12,000"}));
    std::string url;
    std::string title;
    QVERIFY(pane.GetSelectedItem(url, title));
    QCOMPARE(url, std::string("/12000"));
    QCOMPARE(pane.SelectedRow(), 2);

    // Through the title sort the selection still follows /12000, which the check after the next
    // price click confirms.
    ClickHeading(pane, RESULT_COLUMN_TITLE);
    QCOMPARE(Column(pane, RESULT_COLUMN_TITLE), (QStringList{"a", "b", "c"}));
    // The price column's own state was left at ascending: its next click goes down.
    ClickHeading(pane, RESULT_COLUMN_PRICE);
    QCOMPARE(Column(pane, RESULT_COLUMN_PRICE), (QStringList{"12,000", "1,000", "900"}));
    QVERIFY(pane.GetSelectedItem(url, title));
    QCOMPARE(url, std::string("/12000"));
}

void ResultListPaneTest::columnThreeTakesTheLoadersHeading() {
    ShownPane shown;
    KeloDataView& pane = shown.pane;
    // The third column holds a name while the heading is still bid count; only the heading, width
    // and alignment are checked here.
    pane.AppendRow(MakeRow(0, "t", "1", "someone", "1日", "/"));
    const ResultListModel* model = pane.Model();
    const auto heading = [&] { return model->headerData(RESULT_COLUMN_BIDS, Qt::Horizontal, Qt::DisplayRole).toString(); };
    const auto cellAlignment = [&] {
        return Qt::Alignment(model->data(model->index(0, RESULT_COLUMN_BIDS), Qt::TextAlignmentRole).toInt()) &
               Qt::AlignHorizontal_Mask;
    };
    // Bid count is the heading before any ReplaceColumn3 call.
    QCOMPARE(heading(), QStringLiteral("入札回数"));

    pane.ReplaceColumn3(HighestBidderHeading());
    QCOMPARE(heading(), QStringLiteral("最高額入札者"));
    // Each heading brings its own width and alignment, 100 pixels and left for names, 60 and right
    // for counts, and they are applied again on every switch.
    QCOMPARE(pane.ListControl()->columnWidth(RESULT_COLUMN_BIDS), 100);
    QCOMPARE(cellAlignment(), Qt::AlignLeft);

    pane.ReplaceColumn3(BidCountHeading());
    QCOMPARE(heading(), QStringLiteral("入札回数"));
    QCOMPARE(pane.ListControl()->columnWidth(RESULT_COLUMN_BIDS), 60);
    QCOMPARE(cellAlignment(), Qt::AlignRight);

    // A seven-digit price shows whole in the face the list is drawn with.
    QVERIFY(pane.ListControl()->columnWidth(RESULT_COLUMN_PRICE) >=
            pane.ListControl()->fontMetrics().horizontalAdvance(QStringLiteral("1,844,000")) + 6);
}

void ResultListPaneTest::rowsAreColouredByTimeLeftAndShowTheirFlagsPictures() {
    ShownPane shown;
    KeloDataView& pane = shown.pane;
    // Resized after ShownPane has shown it, so the screenshot below is taken at 720 by 330.
    pane.resize(720, 330);
    struct {
        unsigned flags;
        const char* title;
        const char* timeLeft;
        QColor colour; // invalid: the palette's text colour
    } rows[] = {
        {0x2C, "新着・写真・注目 (0x2C)", "3日", {}},
        {1, "第二のサイトの出品", "-", {}},
        {2, "第三のサイトの印", "", QColor(Qt::darkCyan)},
        {3, "第四のサイトの印", "45分", QColor(255, 0, 0)},
        {ROW_FLAG_ESCROW, "エスクロー", "1時間", QColor(255, 0, 0)},
        {ROW_FLAG_PICTURE, "写真あり", "2時間", QColor(0, 0, 255)},
        {ROW_FLAG_NEW | ROW_FLAG_FEATURED | ROW_FLAG_ESCROW | ROW_FLAG_PICTURE,
         "とても長い商品名が列の幅に収まらないときは末尾が省略されて表示される見本の行", "12時間", QColor(0, 0, 255)},
    };
    // Price and bids are the same in every row, so any difference in colour or pictures comes from
    // flags and time left alone.
    for (const auto& row : rows)
        pane.AppendRow(MakeRow(row.flags, QString::fromUtf8(row.title), "1,000", "3", QString::fromUtf8(row.timeLeft),
                               "/item"));

    // Rows with a colour compare the title brush; the others must return no ForegroundRole value
    // at all in column 1, so the palette's text colour applies: "3日" and "-" here.
    for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
        const QColor expected = rows[i].colour;
        if (expected.isValid())
            QCOMPARE(Foreground(pane, i), expected);
        else
            QVERIFY2(!pane.Model()->data(pane.Model()->index(i, 1), Qt::ForegroundRole).isValid(), rows[i].title);
    }

    // Flags 0x2C: the primary mark, new, picture and featured; no escrow.
    QVERIFY(ShowsPicture(pane, 0, RESULT_COLUMN_MAIN_ICON, "list-primary"));
    QVERIFY(ShowsPicture(pane, 0, ResultListModel::COLUMN_NEW, "list-new"));
    QVERIFY(ShowsPicture(pane, 0, ResultListModel::COLUMN_PICTURE, "list-camera"));
    QVERIFY(ShowsPicture(pane, 0, ResultListModel::COLUMN_FEATURED, "list-featured"));
    QVERIFY(ShowsPicture(pane, 0, ResultListModel::COLUMN_ESCROW, nullptr));
    // Flags 1: the secondary mark only.
    QVERIFY(ShowsPicture(pane, 1, RESULT_COLUMN_MAIN_ICON, "list-secondary"));
    // Row 1 with flags 1 must show nothing in columns 6 to 10.
    for (int column : {6, 7, 8, 9, 10})
        QVERIFY(ShowsPicture(pane, 1, column, nullptr));
    QVERIFY(ShowsPicture(pane, 2, RESULT_COLUMN_MAIN_ICON, "list-third"));
    QVERIFY(ShowsPicture(pane, 3, RESULT_COLUMN_MAIN_ICON, "list-fourth"));
    QVERIFY(ShowsPicture(pane, 4, ResultListModel::COLUMN_ESCROW, "list-escrow"));
    // No row ever shows anything under "プ".
    QVERIFY(ShowsPicture(pane, 6, ResultListModel::COLUMN_POINT, nullptr));

    // A selected row and a window that is really exposed make the screenshot show the selection
    // highlight as painted.
    pane.SelectRow(4);
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    dt::SaveScreenshot(&pane, "result-list");
}

void ResultListPaneTest::rowsGoWhereTheLoaderPutsThem() {
    // Never shown: the checks here use only the model, its signals and the selection.
    KeloDataView pane;
    QSignalSpy inserted(pane.Model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(pane.Model(), &QAbstractItemModel::modelReset);

    // Clearing a listing that is already empty emits no model reset.
    pane.ClearListing();
    QCOMPARE(reset.count(), 0);
    InsertListingRow(pane, 0, 0, "first", "1", "0", "-", "/1");
    InsertListingRow(pane, 0, 1, "second", "1", "0", "-", "/2");
    // Beyond the end, or below 0: appended.
    InsertListingRow(pane, 0, 3, "third", "1", "0", "-", "/3");
    InsertListingRow(pane, 0, -1, "fourth", "1", "0", "-", "/4");
    // Inside: the rows from there move down by one.
    InsertListingRow(pane, 0, 1, "between", "1", "0", "-", "/5");
    QCOMPARE(Column(pane, RESULT_COLUMN_TITLE), (QStringList{"first", "between", "second", "third", "fourth"}));
    // Row returns a copy of the row's data; at index 9, past the five rows, it gives a default
    // ListingRow.
    QCOMPARE(pane.Row(1).url, std::string("/5"));
    QCOMPARE(pane.Row(9), ListingRow{});
    // One row each time, so that the pump between rows repaints little.
    QCOMPARE(inserted.count(), 5);
    // rowsInserted carries parent, first and last; first equal to last means each insertion added
    // one row.
    for (const QList<QVariant>& signal : inserted)
        QCOMPARE(signal.at(1).toInt(), signal.at(2).toInt());
    QCOMPARE(reset.count(), 0);

    pane.SelectRow(2);
    // Preset so that the comparisons show GetSelectedItem wrote both outputs.
    std::string url = "untouched";
    std::string title = "untouched";
    QVERIFY(pane.GetSelectedItem(url, title));
    QCOMPARE(url, std::string("/2"));
    QCOMPARE(title, std::string("second"));

    pane.ClearListing();
    QCOMPARE(pane.RowCount(), 0);
    QCOMPARE(pane.SelectedRow(), -1);
    // Without a selection GetSelectedItem returns false and leaves both outputs as they were.
    url = title = "untouched";
    QVERIFY(!pane.GetSelectedItem(url, title));
    QCOMPARE(url, std::string("untouched"));
}

void ResultListPaneTest::aNewRowRepaintsOnlyTheRowsItMoves() {
    ShownPane shown;
    KeloDataView& pane = shown.pane;
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QWidget* viewport = pane.ListControl()->viewport();
    PaintRecorder painted(viewport);
    // Sixty rows run past the bottom of the viewport; the first Take discards the paints of
    // filling and first layout.
    for (int i = 0; i < 60; ++i)
        InsertListingRow(pane, 0, i, "row", "1", "0", "-", "/");
    painted.Take();

    // Below the rows in view: the scroll bar changes, no row is painted again.
    InsertListingRow(pane, 0, 60, "appended", "1", "0", "-", "/");
    QVERIFY(painted.Take().isEmpty());

    // Among them: from the new row down, not the rows above it.
    InsertListingRow(pane, 0, 3, "between", "1", "0", "-", "/");
    const QRegion region = painted.Take();
    QVERIFY(!region.isEmpty());
    // The painted area may begin one pixel above row 3's rectangle; anything higher would mean
    // rows 0 to 2 were painted again.
    QVERIFY(region.boundingRect().top() >= pane.ListControl()->visualRect(pane.Model()->index(3, 1)).top() - 1);

    // Sorting and clearing still repaint the whole list.
    pane.OnColumnClick(RESULT_COLUMN_TITLE);
    // A whole repaint starts at the viewport's top, y 0.
    QCOMPARE(painted.Take().boundingRect().top(), 0);
}

void ResultListPaneTest::doubleClickAndRowMenuTellTheMainWindow() {
    ShownPane shown;
    KeloDataView& pane = shown.pane;
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    // Focus given to the pane goes to its list.
    QCOMPARE(pane.focusProxy(), static_cast<QWidget*>(pane.ListControl()));
    QSignalSpy activated(&pane, &KeloDataView::rowActivated);
    QSignalSpy commands(&pane, &KeloDataView::menuCommand);
    QWidget* viewport = pane.ListControl()->viewport();

    // No row: no menu, and a double click on nothing opens nothing.
    QVERIFY(!dt::RunPopupMenu([&] { dt::RightClick(viewport, {100, 100}); }).shown);
    dt::DoubleClick(viewport, {100, 100});
    QCOMPARE(activated.count(), 0);

    for (int i = 0; i < 3; ++i)
        InsertListingRow(pane, 0, i, "row", "1", "0", "-", "/");
    dt::DoubleClick(viewport, RowPoint(pane, 1));
    QCOMPARE(activated.count(), 1);
    QCOMPARE(pane.SelectedRow(), 1);

    // The right click takes the row under the pointer first.
    const dt::MenuRun run =
        dt::RunPopupMenu([&] { dt::RightClick(viewport, RowPoint(pane, 2)); }, QStringLiteral("入札"));
    QVERIFY(run.shown);
    QCOMPARE(pane.SelectedRow(), 2);
    // Eight entries: the separator is the one with empty text and command 0.
    QCOMPARE(run.entries.size(), std::size_t{8});
    const struct {
        const char* text;
        int command;
        bool enabled;
    } expected[] = {{"お気に入りに追加", 103, true}, {"出品者詳細", 104, false}, {"表示", 116, false}, {"入札", 113, true},
                    {"予約入札...", 131, false}, {"ﾊﾞﾄﾙﾓｰﾄﾞに追加", 132, false}, {"", 0, true},
                    // Available once the main window knows what the list shows.
                    {"この検索を保存...", 32861, false}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        QCOMPARE(run.entries[i].text, QString::fromUtf8(expected[i].text));
        QCOMPARE(run.entries[i].command, expected[i].command);
        QCOMPARE(run.entries[i].enabled, expected[i].enabled);
    }
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.takeFirst().at(0).toInt(), 113);

    // An entry without an operation does nothing; given one, it is passed on.
    QVERIFY(dt::RunPopupMenu([&] { dt::RightClick(viewport, RowPoint(pane, 0)); }, QStringLiteral("表示")).shown);
    QCOMPARE(commands.count(), 0);
    // After this the same 表示 entry, chosen again, emits 116.
    pane.SetMenuCommandAvailable(KeloDataView::ID_SHOW, true);
    QVERIFY(dt::RunPopupMenu([&] { dt::RightClick(viewport, RowPoint(pane, 0)); }, QStringLiteral("表示")).shown);
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.takeFirst().at(0).toInt(), 116);
}

// QTEST_MAIN creates the application and runs each private slot in declaration order; the moc
// include is needed because this Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(ResultListPaneTest)
#include "ResultListPaneTest.moc"
