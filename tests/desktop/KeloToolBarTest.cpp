// The main tool bar: its six slots in order at their sizes, the keyword box
// in the wide slot keeping its list sorted and short, and the buttons'
// commands, which never pull the focus away from the pane the user is in.

#include "controls/FlatButton.h"
#include "controls/KeloToolBar.h"

#include "DesktopWorld.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QtTest>

using namespace kelo::desktop;

// Each test gets a fresh window from init and loses it in cleanup, so a command disabled or a
// keyword added in one test never reaches the next.
class KeloToolBarTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void slotsLieLeftToRightAtTheirSizes();
    void buttonsSendTheirCommandsAndLeaveTheFocus();
    void keywordListStaysSortedAndShort();
    void disabledCommandsCannotBeUsed();

private:
    QMainWindow* window_ = nullptr;
    KeloToolBar* bar_ = nullptr;
    // The central line edit holds the focus that clicks on the bar's buttons must leave where it
    // is.
    QLineEdit* pane_ = nullptr;
};

// The bar and the pane are both owned by the window; the wait for an active window is needed
// before any focus check can pass.
void KeloToolBarTest::init() {
    window_ = new QMainWindow;
    bar_ = new KeloToolBar(window_);
    window_->addToolBar(bar_);
    pane_ = new QLineEdit(window_);
    window_->setCentralWidget(pane_);
    window_->resize(640, 200);
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_));
}

void KeloToolBarTest::cleanup() {
    // Deleting the window also deletes the bar and pane it owns; bar_ and pane_ are left dangling
    // until the next init sets them again.
    delete window_;
    window_ = nullptr;
}

// Slots 0, 1, 2 and 5 are 39 by 50 buttons and slot 4 is the 300-wide keyword box; an index one
// past the last slot yields a null rectangle.
void KeloToolBarTest::slotsLieLeftToRightAtTheirSizes() {
    for (int slot : {0, 1, 2, 5})
        QCOMPARE(bar_->SlotRect(slot).size(), QSize(39, 50));
    QCOMPARE(bar_->SlotRect(4).width(), 300);
    // The comparison is strict because QRect::right is left + width - 1, so a slot starting at the
    // previous right would share a pixel column with it.
    for (int slot = 1; slot < KeloToolBar::SLOT_COUNT; ++slot)
        QVERIFY(bar_->SlotRect(slot).left() > bar_->SlotRect(slot - 1).right());
    QVERIFY(bar_->SlotRect(KeloToolBar::SLOT_COUNT).isNull());

    QComboBox* box = bar_->KeywordBox();
    QVERIFY(box);
    QVERIFY(box->isEditable());
    QCOMPARE(box->insertPolicy(), QComboBox::InsertAlphabetically);
    // mapTo gives the box's origin in bar coordinates, so it can be set against slot 4 even if the
    // box sits inside a nested widget.
    const QRect boxInBar(box->mapTo(bar_, QPoint(0, 0)), box->size());
    QCOMPARE(boxInBar.width(), 300);
    QCOMPARE(boxInBar.left(), bar_->SlotRect(4).left());
    QCOMPARE(boxInBar.top() - bar_->SlotRect(4).top(), KeloToolBar::KEYWORD_BOX_TOP);

    test::SaveScreenshot(window_, "tool-bar");
}

void KeloToolBarTest::buttonsSendTheirCommandsAndLeaveTheFocus() {
    pane_->setFocus();
    QSignalSpy commands(bar_, &KeloToolBar::commandTriggered);
    // Only the four button slots are clicked, in order, so the spy's entries line up with the
    // expected ids below.
    for (int slot : {0, 1, 2, 5}) {
        auto* button = bar_->Button(KeloToolBar::SlotCommand(slot));
        QVERIFY(button);
        QCOMPARE(button->geometry(), bar_->SlotRect(slot));
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    QCOMPARE(commands.count(), 4);
    // The first argument of each commandTriggered signal is the command id.
    const int expected[] = {32802, 108, 109, 110};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(commands.at(i).at(0).toInt(), expected[i]);
    // The bid command looks at the focused pane to find its item.
    QVERIFY(pane_->hasFocus());
}

void KeloToolBarTest::keywordListStaysSortedAndShort() {
    // Latin keywords must come first, ignoring case, with "apple" ahead of "Apple"; the two
    // Japanese ones only have to follow them, in either order.
    QComboBox* box = bar_->KeywordBox();
    // The program adds keywords in the order they were searched.
    for (const char* keyword : {"camera", "ビデオ", "Bag", "apple", "時計", "Apple"})
        box->addItem(QString::fromUtf8(keyword));
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    QCOMPARE(shown.mid(0, 4), (QStringList{"apple", "Apple", "Bag", "camera"}));
    QCOMPARE(shown.size(), 6);
    QVERIFY(shown.indexOf(QStringLiteral("ビデオ")) > 3 && shown.indexOf(QStringLiteral("時計")) > 3);

    // Zero-padding to two digits makes "keyword 05" sort before "keyword 10", and sixty rows make
    // the list far taller than the popup may grow.
    for (int i = 0; i < 60; ++i)
        box->addItem(QStringLiteral("keyword %1").arg(i, 2, 10, QLatin1Char('0')));
    box->showPopup();
    // The popup's list sits in its own top-level container, so its height is read from
    // view()->window() and not from the view.
    QWidget* list = box->view()->window();
    QTRY_VERIFY(list->isVisible());
    // The popup is capped at KEYWORD_LIST_HEIGHT yet must fill at least three quarters of it; with
    // a cap of 200, any height from 150 to 200 passes.
    QVERIFY2(list->height() <= KeloToolBar::KEYWORD_LIST_HEIGHT, qPrintable(QString::number(list->height())));
    QVERIFY(list->height() >= KeloToolBar::KEYWORD_LIST_HEIGHT * 3 / 4);
    box->hidePopup();
}

void KeloToolBarTest::disabledCommandsCannotBeUsed() {
    QSignalSpy commands(bar_, &KeloToolBar::commandTriggered);
    bar_->SetCommandEnabled(109, false);
    // The keyword box is switched off through the same call that gates the buttons, using its own
    // id.
    bar_->SetCommandEnabled(KeloToolBar::KEYWORD_BOX_ID, false);
    // A click on the disabled button emits nothing; after it is enabled again, the same click at
    // (10, 10), inside a 39 by 50 button, emits exactly one command.
    QTest::mouseClick(bar_->Button(109), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(commands.count(), 0);
    QVERIFY(!bar_->KeywordBox()->isEnabled());
    bar_->SetCommandEnabled(109, true);
    QTest::mouseClick(bar_->Button(109), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(commands.count(), 1);
}

// QTEST_MAIN creates the application object and runs each private slot, with init before it and
// cleanup after it.
QTEST_MAIN(KeloToolBarTest)
#include "KeloToolBarTest.moc"
