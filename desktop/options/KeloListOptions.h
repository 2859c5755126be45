#pragma once
// The list page of the options dialog: the category-list schedule, the
// history length, loading in portions and the black titles.

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kelo {
class Blacklist;
class SettingsStore;
} // namespace kelo

namespace kelo::desktop {

class KeloListOptions : public QWidget {
    Q_OBJECT
public:
    // Reads its settings from store and the titles from blacklist.
    KeloListOptions(SettingsStore& store, const Blacklist& blacklist, QWidget* parent = nullptr);

    void Save(SettingsStore& store) const;
    // The titles as edited, and whether the user changed them.
    QStringList BlackTitles() const;
    bool BlackTitlesChanged() const { return titlesChanged_; }
    bool BlackTitlesEnabled() const;

    QComboBox* Schedule() const { return schedule_; }
    QLineEdit* HistoryField() const { return history_; }
    QCheckBox* SplitSwitch() const { return split_; }
    QLineEdit* SplitPagesField() const { return splitPages_; }
    QListWidget* BlackList() const { return blackList_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* DeleteButton() const { return delete_; }
    QCheckBox* BlackSwitch() const { return blackSwitch_; }

private:
    void AddTitle();
    void DeleteTitle();

    QComboBox* schedule_;
    QLineEdit* history_;
    QCheckBox* split_;
    QLineEdit* splitPages_;
    QListWidget* blackList_;
    QPushButton* add_;
    QPushButton* delete_;
    QCheckBox* blackSwitch_;
    bool titlesChanged_ = false;
};

} // namespace kelo::desktop
