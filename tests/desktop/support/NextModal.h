#pragma once
// Drives a modal window from inside its own event loop: the action runs on
// the first modal widget other than `besides` that shows up within five
// seconds; after that the poll gives up, so a test never hangs on a dialog
// that did not open. A dialog the action left open (a failed check returned
// early) is rejected, so a test never hangs on one either.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace kelo::desktop::test {

// Returns a switch that stops the poll when set, for a dialog that may not
// open at all.
inline std::shared_ptr<bool> OnNextModal(std::function<void(QWidget*)> action, QWidget* besides = nullptr) {
    auto stop = std::make_shared<bool>(false);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto poll = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> self = poll;
    *poll = [clock, action, besides, self, stop] {
        if (*stop)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != besides && modal->isVisible()) {
            QPointer<QWidget> watched = modal;
            action(modal);
            if (auto* dialog = qobject_cast<QDialog*>(watched.data()); dialog && dialog->isVisible())
                dialog->reject();
            return;
        }
        if (clock->elapsed() < 5000)
            if (auto next = self.lock())
                QTimer::singleShot(10, [next] { (*next)(); });
    };
    QTimer::singleShot(0, [poll] { (*poll)(); });
    return stop;
}

} // namespace kelo::desktop::test
