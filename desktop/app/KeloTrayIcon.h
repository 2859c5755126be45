#pragma once
// The icon in the notification area: it stands for the minimised main window
// and carries the notices. A click brings the window back: hosts that speak
// StatusNotifierItem (most Linux desktops) report only single clicks, the
// older ones double clicks too. Its menu offers the same and the way out.

#include <QSystemTrayIcon>

class QMenu;

namespace kelo::desktop {

class KeloTrayIcon : public QSystemTrayIcon {
    Q_OBJECT
public:
    explicit KeloTrayIcon(QObject* parent = nullptr);
    ~KeloTrayIcon() override;

signals:
    // "表示", a click on the icon or on a notice: the window is wanted.
    void windowWanted();
    // "終了": Kelo is to end as its window's closing ends it.
    void quitWanted();

private:
    QMenu* menu_;
};

} // namespace kelo::desktop
