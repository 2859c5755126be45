#pragma once
// The application page of the options dialog. The battle window's two
// switches are stored ("終了3分前のﾊﾞﾄﾙ更新", "高値更新時のﾎﾟｯﾌﾟｱｯﾌﾟ通知"); the
// others belong to features that do not exist yet: they start unticked at
// every opening and are not stored.

#include <QWidget>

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
    QCheckBox* battleUpdate_ = nullptr;
    QCheckBox* outbidNotice_ = nullptr;
    QCheckBox* savedSearchNotice_ = nullptr;
};

} // namespace kelo::desktop
