#pragma once
// The application page of the options dialog: the battle window's two
// switches ("終了3分前のﾊﾞﾄﾙ更新", "高値更新時のﾎﾟｯﾌﾟｱｯﾌﾟ通知"), the favourites'
// checks (periodic, at start-up, ended ones deleted) and the readings of the
// member's lists (periodic, at start-up), every one stored.

#include "base/SettingsTable.h"

#include <QWidget>

#include <utility>
#include <vector>

class QCheckBox;

namespace kelo {
class SettingsStore;
} // namespace kelo

namespace kelo::desktop {

class KeloTskOptions : public QWidget {
    Q_OBJECT
public:
    explicit KeloTskOptions(SettingsStore& store, QWidget* parent = nullptr);

    void Save(SettingsStore& store) const;

    QCheckBox* BattleUpdateSwitch() const { return battleUpdate_; }
    QCheckBox* OutbidNoticeSwitch() const { return outbidNotice_; }
    QCheckBox* SavedSearchNoticeSwitch() const { return savedSearchNotice_; }

private:
    // The favourites' and my-auction boxes with their settings.
    std::vector<std::pair<QCheckBox*, Setting>> Switches() const;

    QCheckBox* favoritesRefresh_ = nullptr;
    QCheckBox* favoritesAtStart_ = nullptr;
    QCheckBox* favoritesDropEnded_ = nullptr;
    QCheckBox* myAuctionRefresh_ = nullptr;
    QCheckBox* myAuctionAtStart_ = nullptr;
    QCheckBox* battleUpdate_ = nullptr;
    QCheckBox* outbidNotice_ = nullptr;
    QCheckBox* savedSearchNotice_ = nullptr;
};

} // namespace kelo::desktop
