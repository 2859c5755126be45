#include "PopupMenuProbe.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace kelo::desktop::test {

// A 5 ms timer runs inside the menu's own exec loop. Once it finds the active popup, it stops,
// records each action, clicks the pick and escapes any menu still open.
MenuRun RunPopupMenu(const std::function<void()>& open, const QString& pick) {
    MenuRun run;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The QPointer becomes null if the click deletes the menu, which skips the Escape below.
        QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            // After a second with no menu the poll ends, leaving shown false.
            if (waited.elapsed() > 1000)
                poll.stop();
            return;
        }
        poll.stop();
        run.shown = true;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            run.entries.push_back({action->isSeparator() ? QString() : action->text(), action->data().toInt(),
                                   action->isEnabled(), action->isSeparator()});
            if (!pick.isEmpty() && action->text() == pick)
                chosen = action;
        }
        if (chosen)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        if (menu && menu->isVisible())
            QTest::keyClick(menu, Qt::Key_Escape);
    });
    poll.start();
    open();
    // Stopping here also ends a poll that is still waiting when open returns without showing a
    // menu.
    poll.stop();
    return run;
}

} // namespace kelo::desktop::test
