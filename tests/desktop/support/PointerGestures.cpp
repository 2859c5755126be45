/*
 * Builds pointer gestures from QTest's single events plus what the window system would add. A
 * right click gets an explicit context menu event, and a double click gets a full first click.
 */
#include "PointerGestures.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>

namespace kelo::desktop::test {

void RightClick(QWidget* widget, QPoint position) {
    QTest::mousePress(widget, Qt::RightButton, {}, position);
    QTest::mouseRelease(widget, Qt::RightButton, {}, position);
    // The position is widget-local, and mapToGlobal supplies the screen point the event also
    // carries.
    QContextMenuEvent request(QContextMenuEvent::Mouse, position, widget->mapToGlobal(position));
    QCoreApplication::sendEvent(widget, &request);
}

void DoubleClick(QWidget* widget, QPoint position) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, position);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, position);
}

} // namespace kelo::desktop::test
