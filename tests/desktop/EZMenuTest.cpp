// The owner-drawn pop-up menu as the search-target menu uses it: the order
// the owner builds, the sizes the measuring rule gives, and a choice made
// with the keyboard or the mouse coming back from TrackPopup.

#include "controls/EZMenu.h"

#include "base/Artwork.h"

#include "DesktopWorld.h"

#include <QScreen>
#include <QtTest>

#include <functional>

using namespace kelo::desktop;

namespace {

// The search-target menu as the main window builds it: every item goes in
// at the top, then the place holder goes.
void BuildSearchTargets(EZMenu& menu) {
    // The place holder goes in first. Each later insert at position 0 lands above the previous
    // one, so the final order is the reverse of the inserts, with 32812 at the top.
    menu.InsertItem(0, 32811, QString());
    menu.InsertItem(0, 32816, QStringLiteral("Ferra"), ArtworkIcon(QStringLiteral("emblem-ferra")));
    menu.InsertItem(0, 32815, QStringLiteral("SOREL"), ArtworkIcon(QStringLiteral("emblem-sorel")));
    menu.InsertItem(0, 32814, QStringLiteral("Vanto!ｵｰｸｼｮﾝ"), ArtworkIcon(QStringLiteral("emblem-vanto")));
    menu.InsertSeparator(0, 32813);
    menu.InsertItem(0, 32812, QStringLiteral("全て"), ArtworkIcon(QStringLiteral("app-icon")));
    // Removing the place holder by id leaves five entries, with no gap in the order.
    menu.RemoveItem(32811);
}

// Opens the menu, does what the user would once it is up, and returns the
// menu's answer.
int Track(EZMenu& menu, const std::function<void()>& user, QPoint at = QPoint(400, 100)) {
    // The connection disconnects itself on the first shown signal, so later TrackPopup calls do
    // not run this user action again. singleShot(0) defers the action until the menu's own loop
    // handles events.
    QMetaObject::Connection once = QObject::connect(&menu, &EZMenu::shown, &menu, [&] {
        QObject::disconnect(once);
        QTimer::singleShot(0, &menu, user);
    });
    // Returns the chosen id, or 0 when nothing was chosen, as the tests below check.
    return menu.TrackPopup(at);
}

} // namespace

class EZMenuTest : public QObject {
    Q_OBJECT
private slots:
    void ownerBuildsTheOrderFromTheBottomUp();
    void measuringRule_data();
    void measuringRule();
    void itemsAreMeasuredWithTheOwnersFont();
    void keyboardChoosesSkippingSeparatorAndDisabledItems();
    void mouseChoosesTheItemUnderIt();
    void escapeOrAClickOnTheSeparatorChoosesNothing();
    void opensWithItsRightEdgeAtThePointAndStaysOnScreen();
};

void EZMenuTest::ownerBuildsTheOrderFromTheBottomUp() {
    QWidget owner;
    // The 20 and 32 are the side bar width and the icon size, the same values passed to the static
    // MeasureItem below.
    EZMenu menu(20, 32, &owner);
    BuildSearchTargets(menu);
    QCOMPARE(menu.ItemIds(), (std::vector<int>{32812, 32813, 32814, 32815, 32816}));
    QCOMPARE(menu.ItemText(32812), QStringLiteral("全て"));
    QVERIFY(menu.IsSeparator(32813));
    QCOMPARE(menu.ItemText(32816), QStringLiteral("Ferra"));
    // Items lie one under the other, without gaps, inside the menu.
    int bottom = menu.ItemRect(32812).top();
    for (int id : menu.ItemIds()) {
        QCOMPARE(menu.ItemRect(id).top(), bottom);
        QCOMPARE(menu.ItemRect(id).height(), menu.MeasureItem(id).height());
        bottom = menu.ItemRect(id).bottom() + 1;
    }
    QVERIFY(QRect(QPoint(0, 0), menu.sizeHint()).contains(menu.ItemRect(32816)));
    // An id that was removed gives a null rectangle.
    QVERIFY(menu.ItemRect(32811).isNull());
}

void EZMenuTest::measuringRule_data() {
    QTest::addColumn<QSize>("text");
    QTest::addColumn<int>("sideBar");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QSize>("item");
    // All three rows fit width = text + side bar + icon + 8 and height = the larger of text height
    // and icon + 3. For example, 40+20+32+8 = 100 and 32+3 = 35; 40+20+16+8 = 84 and 18+3 = 21.
    QTest::newRow("large icons, short label") << QSize(40, 12) << 20 << 32 << QSize(100, 35);
    QTest::newRow("small icons, text taller") << QSize(40, 18) << 20 << 16 << QSize(84, 21);
    QTest::newRow("no side bar") << QSize(10, 12) << 0 << 32 << QSize(50, 35);
}

void EZMenuTest::measuringRule() {
    QFETCH(QSize, text);
    QFETCH(int, sideBar);
    QFETCH(int, icon);
    QFETCH(QSize, item);
    QCOMPARE(EZMenu::MeasureItem(text, sideBar, icon), item);
}

void EZMenuTest::itemsAreMeasuredWithTheOwnersFont() {
    QWidget owner;
    // A large pixel size makes the owner's font measure differently from the default. The metrics
    // below use the same QFont, so any font fallback matches as well.
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(24);
    owner.setFont(font);
    EZMenu menu(20, 32, &owner);
    BuildSearchTargets(menu);
    const QFontMetrics metrics(font);
    const QString text = QStringLiteral("Vanto!ｵｰｸｼｮﾝ");
    QCOMPARE(menu.MeasureItem(32814),
             EZMenu::MeasureItem(QSize(metrics.horizontalAdvance(text), metrics.height()), 20, 32));
    // The separator's height is a constant and does not depend on the font.
    QCOMPARE(menu.MeasureItem(32813).height(), EZMenu::SEPARATOR_HEIGHT);
    // The menu is as wide as its widest item.
    QVERIFY(menu.sizeHint().width() >= menu.MeasureItem(32814).width());
}

void EZMenuTest::keyboardChoosesSkippingSeparatorAndDisabledItems() {
    QWidget owner;
    EZMenu menu(20, 32, &owner);
    BuildSearchTargets(menu);
    // First Down selects the top item, the next one jumps the separator.
    int chosen = Track(menu, [&] {
        QTest::keyClick(&menu, Qt::Key_Down);
        QCOMPARE(menu.SelectedId(), 32812);
        QTest::keyClick(&menu, Qt::Key_Down);
        QCOMPARE(menu.SelectedId(), 32814);
        // The screenshot is saved only when a screenshot folder is configured.
        const std::string folder = test::ScreenshotFolder();
        if (!folder.empty())
            menu.grab().save(QString::fromStdString(folder) + QStringLiteral("/search-target-menu.png"));
        QTest::keyClick(&menu, Qt::Key_Return);
    });
    QCOMPARE(chosen, 32814);
    // Return chooses the item and also closes the menu.
    QVERIFY(!menu.isVisible());

    // Disabling 32815 makes Up from 32816 skip straight to 32814.
    menu.SetItemEnabled(32815, false);
    chosen = Track(menu, [&] {
        // Up from nothing wraps to the bottom; the disabled item is passed by.
        QTest::keyClick(&menu, Qt::Key_Up);
        QCOMPARE(menu.SelectedId(), 32816);
        QTest::keyClick(&menu, Qt::Key_Up);
        QCOMPARE(menu.SelectedId(), 32814);
        QTest::keyClick(&menu, Qt::Key_Enter);
    });
    QCOMPARE(chosen, 32814);
}

void EZMenuTest::mouseChoosesTheItemUnderIt() {
    QWidget owner;
    EZMenu menu(20, 32, &owner);
    BuildSearchTargets(menu);
    const int chosen = Track(menu, [&] {
        // Moving the pointer over an item selects it; the click then chooses it.
        const QPoint sorel = menu.ItemRect(32815).center();
        QTest::mouseMove(&menu, sorel);
        QCOMPARE(menu.SelectedId(), 32815);
        QTest::mouseClick(&menu, Qt::LeftButton, {}, sorel);
    });
    QCOMPARE(chosen, 32815);
}

void EZMenuTest::escapeOrAClickOnTheSeparatorChoosesNothing() {
    QWidget owner;
    EZMenu menu(20, 32, &owner);
    BuildSearchTargets(menu);
    // Escape returns 0 even though Down had selected an item.
    int chosen = Track(menu, [&] {
        QTest::keyClick(&menu, Qt::Key_Down);
        QTest::keyClick(&menu, Qt::Key_Escape);
    });
    QCOMPARE(chosen, 0);

    chosen = Track(menu, [&] {
        // A click on the separator keeps the menu open and selects nothing.
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.ItemRect(32813).center());
        QVERIFY(menu.isVisible());
        QCOMPARE(menu.SelectedId(), 0);
        QTest::keyClick(&menu, Qt::Key_Escape);
    });
    QCOMPARE(chosen, 0);
}

void EZMenuTest::opensWithItsRightEdgeAtThePointAndStaysOnScreen() {
    QWidget owner;
    EZMenu menu(20, 32, &owner);
    BuildSearchTargets(menu);
    QRect where;
    const auto look = [&] {
        where = menu.geometry();
        QTest::keyClick(&menu, Qt::Key_Escape);
    };
    Track(menu, look, QPoint(400, 100));
    // left + width equals the point's x; QRect::right() would give 399, one pixel less.
    QCOMPARE(where.left() + where.width(), 400);
    QCOMPARE(where.top(), 100);

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Near the screen's bottom-left the menu cannot hang below the point or to its left. Its
    // bottom ends at the point's y, and it is moved back inside the screen.
    Track(menu, look, QPoint(screen.left() + 10, screen.bottom() - 5));
    QVERIFY(screen.contains(where));
    QCOMPARE(where.bottom(), screen.bottom() - 5);
}

// Generates main() for this test class; the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(EZMenuTest)
#include "EZMenuTest.moc"
