#include "options/KeloTskOptions.h"

#include "options/OptionsPage.h"

namespace kelo::desktop {

using namespace options;

KeloTskOptions::KeloTskOptions(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tskOptions"));
    struct Box {
        const char* name;
        QString text;
        int x, y, width;
    };
    Group(this, QStringLiteral("お気に入り"), 3, 3, 312, 45);
    const Box first[] = {
        {"favoritesRefresh", QStringLiteral("定期的に更新"), 15, 15, 129},
        {"favoritesAtStart", QStringLiteral("起動時にお気に入りの情報更新"), 165, 15, 135},
        {"favoritesDropEnded", QStringLiteral("終了した商品は自動削除"), 165, 30, 135},
        {"outbidPopup", QStringLiteral("高値更新時のﾎﾟｯﾌﾟｱｯﾌﾟ通知"), 15, 99, 138},
    };
    for (const Box& box : first)
        Place(new QCheckBox(box.text, this), box.x, box.y, box.width, 12, box.name);
    Group(this, QStringLiteral("ﾏｲｵｰｸｼｮﾝ"), 3, 51, 312, 33);
    const Box second[] = {
        {"battleUpdate", QStringLiteral("終了3分前のﾊﾞﾄﾙ更新"), 165, 99, 132},
        {"myAuctionRefresh", QStringLiteral("定期的に更新"), 15, 63, 129},
        {"myAuctionAtStart", QStringLiteral("起動時にお気に入りの情報更新"), 165, 63, 135},
    };
    for (const Box& box : second)
        Place(new QCheckBox(box.text, this), box.x, box.y, box.width, 12, box.name);
    Group(this, QStringLiteral("入札"), 3, 87, 312, 33);
}

} // namespace kelo::desktop
