#pragma once
// The options dialog: the network, list and application pages on one tab
// control. Every opening reads the settings afresh; OK writes the pages (the
// network settings before the list settings), Cancel writes nothing.

#include <QDialog>

#include <memory>

class QPushButton;
class QTabWidget;

namespace kelo {
class Blacklist;
class SettingsStore;
} // namespace kelo

namespace kelo::desktop {

class KeloListOptions;
class KeloNetOptions;
class KeloTskOptions;

class KeloTabOptions : public QDialog {
    Q_OBJECT
public:
    // blacklist is the running listings' filter, changed in place on OK;
    // without one the dialog edits "black.lst" of the working folder.
    explicit KeloTabOptions(QWidget* owner, SettingsStore& store, Blacklist* blacklist = nullptr);
    ~KeloTabOptions() override;

    // Command 32772: the dialog over owner with the program's profile; true
    // when the user pressed OK.
    static bool RunOptions(QWidget* owner, Blacklist* blacklist = nullptr);

    QTabWidget* Tabs() const { return tabs_; }
    KeloNetOptions* NetPage() const { return net_; }
    KeloListOptions* ListPage() const { return list_; }
    KeloTskOptions* TskPage() const { return tsk_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

public slots:
    void accept() override;

private:
    SettingsStore& store_;
    std::unique_ptr<Blacklist> ownBlacklist_;
    Blacklist* blacklist_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QTabWidget* tabs_;
    KeloNetOptions* net_;
    KeloListOptions* list_;
    KeloTskOptions* tsk_;
};

} // namespace kelo::desktop
