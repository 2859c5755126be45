// The flat picture button: its edge follows the pointer, the focus and the
// left button, and each click, made with the mouse or the space bar, sends
// its command once; a press dragged off the button sends nothing.

#include "controls/FlatButton.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kelo::desktop;
using Frame = FlatButton::Frame;

class FlatButtonTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void clickSendsItsCommandOnce();
    void pressDraggedOffSendsNothing();
    void spaceBarSendsItsCommandOnce();
    void edgeFollowsPointerAndFocus();
    void disabledButtonIsFlatSilentAndGreyed();
    void missingPictureLeavesABareButton();

private:
    QWidget* window_ = nullptr;
    FlatButton* button_ = nullptr;
};

void FlatButtonTest::init() {
    window_ = new QWidget;
    window_->resize(120, 80);
    button_ = new FlatButton(1045, window_);
    QVERIFY(button_->LoadButtonPictures(QStringLiteral("button-bid"), QSize(40, 48)));
    button_->setGeometry(10, 10, 40, 47);
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_));
}

void FlatButtonTest::cleanup() {
    delete window_;
    window_ = nullptr;
}

void FlatButtonTest::clickSendsItsCommandOnce() {
    QSignalSpy commands(button_, &FlatButton::commandTriggered);
    const QPoint middle = button_->rect().center();
    QTest::mousePress(button_, Qt::LeftButton, {}, middle);
    QCOMPARE(button_->CurrentFrame(), Frame::Sunken);
    QCOMPARE(commands.count(), 0);
    QTest::mouseRelease(button_, Qt::LeftButton, {}, middle);
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.at(0).at(0).toInt(), 1045);
    // A click on a button without the focus takes it, and the edge rises.
    QVERIFY(button_->hasFocus());
    QCOMPARE(button_->CurrentFrame(), Frame::Raised);

    QTest::mouseClick(button_, Qt::LeftButton, {}, middle);
    QCOMPARE(commands.count(), 2);
}

void FlatButtonTest::pressDraggedOffSendsNothing() {
    QSignalSpy commands(button_, &FlatButton::commandTriggered);
    QTest::mousePress(button_, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(button_, QPoint(80, 20));
    QVERIFY(button_->CurrentFrame() != Frame::Sunken);
    QVERIFY(!button_->IsHot());
    QTest::mouseRelease(button_, Qt::LeftButton, {}, QPoint(80, 20));
    QCOMPARE(commands.count(), 0);
}

void FlatButtonTest::spaceBarSendsItsCommandOnce() {
    QSignalSpy commands(button_, &FlatButton::commandTriggered);
    button_->setFocus();
    QTest::keyPress(button_, Qt::Key_Space);
    QCOMPARE(button_->CurrentFrame(), Frame::Sunken);
    QTest::keyRelease(button_, Qt::Key_Space);
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.at(0).at(0).toInt(), 1045);
}

void FlatButtonTest::edgeFollowsPointerAndFocus() {
    // The window gave the button the focus when it became active.
    button_->clearFocus();
    QEvent away(QEvent::Leave);
    QApplication::sendEvent(button_, &away);
    QCOMPARE(button_->CurrentFrame(), Frame::Flat);
    QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
    QApplication::sendEvent(button_, &enter);
    QCOMPARE(button_->CurrentFrame(), Frame::Raised);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button_, &leave);
    QCOMPARE(button_->CurrentFrame(), Frame::Flat);

    button_->setFocus();
    QCOMPARE(button_->CurrentFrame(), Frame::Raised);
    button_->clearFocus();
    QCOMPARE(button_->CurrentFrame(), Frame::Flat);
}

void FlatButtonTest::disabledButtonIsFlatSilentAndGreyed() {
    const QImage enabled = button_->grab().toImage();
    QSignalSpy commands(button_, &FlatButton::commandTriggered);
    button_->setEnabled(false);
    QTest::mouseClick(button_, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(commands.count(), 0);
    QCOMPARE(button_->CurrentFrame(), Frame::Flat);
    // A disabled button must not look like one that works.
    QVERIFY(button_->grab().toImage() != enabled);
}

void FlatButtonTest::missingPictureLeavesABareButton() {
    QVERIFY(!button_->LoadButtonPictures(QStringLiteral("no-such-picture"), QSize(40, 48)));
    QVERIFY(!button_->HasPicture());
    // A hot picture that cannot be found fails the load as a whole.
    QVERIFY(!button_->LoadButtonPictures(QStringLiteral("button-bid"), QSize(40, 48), QStringLiteral("no-such")));
    QVERIFY(!button_->HasPicture());
    // The bare button still works.
    QSignalSpy commands(button_, &FlatButton::commandTriggered);
    QTest::mouseClick(button_, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(commands.count(), 1);
}

QTEST_MAIN(FlatButtonTest)
#include "FlatButtonTest.moc"
