#pragma once
// Reads the member's four my-auction lists behind the user's back, at
// start-up and then now and then as the options ask, so that the tree's
// ﾏｲｵｰｸｼｮﾝ nodes show how many items each holds and the battle window takes in
// what the member watched or bid on elsewhere. One list a turn of the event
// loop; a failure (signed out, say) goes to the status bar, never a message box.

#include <QObject>
#include <QString>

#include <array>

class QStatusBar;
class QTimer;

namespace kelo::desktop {

class MemberListsWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int LIST_COUNT = 4;
    // How often the lists are read while the options want it.
    static constexpr int EVERY_MS = 10 * 60 * 1000;

    explicit MemberListsWatcher(QStatusBar& statusBar, QObject* parent = nullptr);

    // Once the window is up: the lists now when the options want them.
    void OnStartUp();
    // Every list anew; nothing when a reading runs already.
    void ReadLists();
    bool Running() const { return next_ < LIST_COUNT; }
    // The items of a list at its latest reading, -1 before one succeeded.
    int Count(int list) const { return list >= 0 && list < LIST_COUNT ? counts_[static_cast<std::size_t>(list)] : -1; }

signals:
    // Every list was read (some may have failed): the tree and the battle
    // window take in what is new.
    void listsRead();

private:
    void ReadNextList();

    QStatusBar& statusBar_;
    QTimer* periodic_;
    std::array<int, LIST_COUNT> counts_{-1, -1, -1, -1};
    int next_ = LIST_COUNT;
};

} // namespace kelo::desktop
