#pragma once
// The application page of the options dialog: switches for features that
// do not exist yet. They start unticked at every opening and are not stored.

#include <QWidget>

namespace kelo::desktop {

class KeloTskOptions : public QWidget {
    Q_OBJECT
public:
    explicit KeloTskOptions(QWidget* parent = nullptr);
};

} // namespace kelo::desktop
