/*
 * Builds the application page: group boxes and check boxes placed through PlaceBox, of which only
 * three are kept as members, read from the store at construction and written by Save as 1 or 0.
 * The other check boxes have no member and are neither read nor saved.
 */
#include "options/KeloTskOptions.h"

#include "base/SettingsTable.h"
#include "options/OptionsPage.h"

namespace kelo::desktop {

using namespace options;

namespace {

// One check box's object name, label and position; PlaceBox gives every box a height of 12.
struct Box {
    const char* name;
    QString text;
    int x, y, width;
};

QCheckBox* PlaceBox(QWidget* page, const Box& box) {
    return Place(new QCheckBox(box.text, page), box.x, box.y, box.width, 12, box.name);
}

} // namespace

KeloTskOptions::KeloTskOptions(SettingsStore& store, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tskOptions"));
    // Created in the template's order, which is the tab order.
    Group(this, QStringLiteral("お気に入り"), 3, 3, 312, 45);
    PlaceBox(this, {"favoritesRefresh", QStringLiteral("定期的に更新"), 15, 15, 129});
    PlaceBox(this, {"favoritesAtStart", QStringLiteral("起動時にお気に入りの情報更新"), 165, 15, 135});
    PlaceBox(this, {"favoritesDropEnded", QStringLiteral("終了した商品は自動削除"), 165, 30, 135});
    // The notice and battle boxes are created among the favourites and my-auction boxes, following
    // the template order, though their y of 99 sets them inside the group that starts at 87.
    outbidNotice_ = PlaceBox(this, {"outbidPopup", QStringLiteral("高値更新時のﾎﾟｯﾌﾟｱｯﾌﾟ通知"), 15, 99, 138});
    Group(this, QStringLiteral("ﾏｲｵｰｸｼｮﾝ"), 3, 51, 312, 33);
    battleUpdate_ = PlaceBox(this, {"battleUpdate", QStringLiteral("終了3分前のﾊﾞﾄﾙ更新"), 165, 99, 132});
    PlaceBox(this, {"myAuctionRefresh", QStringLiteral("定期的に更新"), 15, 63, 129});
    PlaceBox(this, {"myAuctionAtStart", QStringLiteral("起動時にお気に入りの情報更新"), 165, 63, 135});
    Group(this, QStringLiteral("入札"), 3, 87, 312, 33);
    Group(this, QStringLiteral("保存した検索"), 3, 123, 312, 33);
    savedSearchNotice_ =
        PlaceBox(this, {"savedSearchPopup", QStringLiteral("新着のﾎﾟｯﾌﾟｱｯﾌﾟ通知"), 15, 135, 138});

    // A stored non-zero value ticks the box.
    battleUpdate_->setChecked(ReadIntSetting(store, Setting::BattleFastRefresh) != 0);
    outbidNotice_->setChecked(ReadIntSetting(store, Setting::OutbidNotice) != 0);
    savedSearchNotice_->setChecked(ReadIntSetting(store, Setting::SavedSearchNotice) != 0);
}

void KeloTskOptions::Save(SettingsStore& store) const {
    WriteIntSetting(store, Setting::BattleFastRefresh, battleUpdate_->isChecked() ? 1 : 0);
    WriteIntSetting(store, Setting::OutbidNotice, outbidNotice_->isChecked() ? 1 : 0);
    WriteIntSetting(store, Setting::SavedSearchNotice, savedSearchNotice_->isChecked() ? 1 : 0);
}

} // namespace kelo::desktop
