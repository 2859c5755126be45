#pragma once
// Keeps the favourites' values fresh: the check of every favourite that the
// favourites menu starts, the one at start-up and the periodic one the
// options ask for, each reading one item page at a time from the event loop
// (the window never waits on more than one page, and that page's fetch keeps
// the window running). Progress shows in the status bar; Esc in the main
// window stops the check. Once a check ends, what it found over is told, and
// the ended favourites go when the options want them to.

#include "collections/FavoritesCheck.h"
#include "collections/FavoriteValues.h"
#include "collections/KeloCategoryView.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <string>

class QProgressBar;
class QStatusBar;
class QTimer;
class QWidget;

namespace kelo {
class Favorites;
}

namespace kelo::desktop {

class FavoritesWatcher : public QObject {
    Q_OBJECT
public:
    // Periodic checks run from the start (while the options want them).
    FavoritesWatcher(Favorites& favorites, QWidget& mainWindow, QStatusBar& statusBar, QObject* parent = nullptr);

    // "お気に入りの調査": every favourite. A check already running goes on.
    void CheckAll();
    // Once the window is up: a check of every favourite when the options want one.
    void OnStartUp();
    // The periodic check's turn: the favourites that are due, when the options want it.
    void CheckDue();
    bool Running() const { return running_; }
    // Esc: the check ends after the page on its way, keeping what it read.
    void Stop();

    // What the tree shows after a favourite's name.
    NodeNote FavoriteNote(const std::string& name) const;
    // The values as the latest check (or the file) has them.
    const FavoriteValuesStore& Values() const { return values_; }

    // The periodic check's clock; the site's by default, tests move it.
    void SetClock(std::function<long long()> nowMs) { nowMs_ = std::move(nowMs); }

signals:
    // New values for the tree and the lists that show them: after a check,
    // and each minute, as the time left moves on.
    void valuesChanged();
    // One favourite's new values, in the middle of a check.
    void favoriteChecked(const std::string& name);
    // Favourites were deleted (the ended ones, when the options want that).
    void favoritesChanged();
    // What the check found over, for the user.
    void outcomesFound(const QString& text);
    void checkFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Begin(const std::vector<std::string>& names);
    void Step();
    void Finish();
    void ShowProgress();
    QString OutcomesText() const;
    long long NowMs() const;
    const std::string& UrlOf(const std::string& name) const;

    Favorites& favorites_;
    QWidget& mainWindow_;
    QStatusBar& statusBar_;
    FavoritesCheck check_;
    FavoriteValuesStore values_;
    QProgressBar* progress_;
    QTimer* periodic_;
    std::function<long long()> nowMs_;
    // Favourites' addresses as last read from their shortcuts: the tree asks
    // for every favourite after each reading. Forgotten each periodic turn
    // and whenever the favourites change.
    mutable std::map<std::string, std::string> urls_;
    bool running_ = false;
    bool stopped_ = false;
};

} // namespace kelo::desktop
