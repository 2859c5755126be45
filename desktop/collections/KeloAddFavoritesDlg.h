#pragma once
// The add-to-favourites dialog: the item URL (shown only), the favourite's
// name, by default the item title, and the tick that also puts the item on
// the site's watch list.

#include "item/AddFavoriteDialog.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelo::desktop {

class KeloAddFavoritesDlg : public QDialog, public kelo::AddFavoriteDialog {
    Q_OBJECT
public:
    explicit KeloAddFavoritesDlg(QWidget* owner = nullptr);

    // Shows entry's URL, name and tick; on OK name and watchList are the
    // user's. The URL is never changed.
    bool ShowAddFavorite(FavoriteEntry& entry) override;

    QLabel* UrlLabel() const { return url_; }
    QLineEdit* NameField() const { return name_; }
    QCheckBox* WatchListBox() const { return watchList_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    QLabel* url_;
    QLineEdit* name_;
    QCheckBox* watchList_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace kelo::desktop
