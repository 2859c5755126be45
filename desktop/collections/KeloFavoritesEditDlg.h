#pragma once
// "お気に入りの編集": the favourites with the values of their latest check,
// to rename (the shortcut file is renamed), delete (several at once), open,
// add to the battle window or bid on by schedule. Renaming and deleting act
// on the favourites store at once; the other commands go to the main window.

#include <QDialog>

#include <functional>
#include <string>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelo {
class Favorites;
}

namespace kelo::desktop {

class KeloFavoritesEditDlg : public QDialog {
    Q_OBJECT
public:
    enum Column { COLUMN_NAME, COLUMN_PRICE, COLUMN_BIDS, COLUMN_TIME_LEFT, COLUMN_STATE, COLUMN_CHECKED, COLUMN_COUNT };

    KeloFavoritesEditDlg(Favorites& favorites, QWidget* owner = nullptr);

    // The favourites and their values read anew; the selection is kept by name.
    void Reload();
    // Asks before several favourites go; a test answers instead of the user.
    void SetDeleteConfirmation(std::function<bool(int count)> confirm) { confirmDelete_ = std::move(confirm); }

    QTreeWidget* List() const { return list_; }
    QPushButton* RenameButton() const { return rename_; }
    QPushButton* DeleteButton() const { return delete_; }
    QPushButton* OpenButton() const { return open_; }
    QPushButton* BattleButton() const { return battle_; }
    QPushButton* ScheduleButton() const { return schedule_; }

    // The selected favourites' deletion, as the button does it.
    void DeleteSelected();

signals:
    // A favourite to show in the main window (its core name).
    void openRequested(const std::string& name);
    // Items for the battle window, or one to bid on by schedule (core texts).
    void battleRequested(const std::string& url, const std::string& title);
    void scheduleRequested(const std::string& url, const std::string& title);
    // The favourites changed: the menu and the tree follow.
    void favoritesChanged();

private:
    void UpdateButtons();
    void OnItemChanged(QTreeWidgetItem* item, int column);
    std::string NameOf(const QTreeWidgetItem* item) const;
    std::string UrlOf(const QTreeWidgetItem* item) const;

    Favorites& favorites_;
    QTreeWidget* list_;
    QPushButton* rename_;
    QPushButton* delete_;
    QPushButton* open_;
    QPushButton* battle_;
    QPushButton* schedule_;
    std::function<bool(int)> confirmDelete_;
    bool filling_ = false;
};

} // namespace kelo::desktop
