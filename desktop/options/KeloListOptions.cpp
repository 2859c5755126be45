/*
 * Builds the list page, fills each control from the settings store and the blacklist's titles, and
 * lets the user edit the title list in place. Save writes the schedule, history, split and switch
 * values back to the store, while the titles leave only through BlackTitles(), with
 * BlackTitlesChanged() telling the caller whether they need writing.
 */
#include "options/KeloListOptions.h"

#include "base/DesktopText.h"
#include "base/SettingsTable.h"
#include "collections/Blacklist.h"
#include "options/KeloAddBlackDlg.h"
#include "options/OptionsPage.h"

#include <QComboBox>
#include <QListWidget>

namespace kelo::desktop {

using namespace options;

KeloListOptions::KeloListOptions(SettingsStore& store, const Blacklist& blacklist, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("listOptions"));
    Group(this, QStringLiteral("ｶﾃｺﾞﾘｰ一覧"), 3, 3, 312, 66);
    Text(this, QStringLiteral("ｶﾃｺﾞﾘ一覧ﾃﾞｰﾀの更新設定"), 12, 18, 111, 12);
    Text(this, QStringLiteral("ｶﾃｺﾞﾘ一覧ﾃﾞｰﾀは各ｻｲﾄのｶﾃｺﾞﾘﾍﾟｰｼﾞから定期的に更新します。"), 24, 33, 237, 12);
    // The template's height is that of the open list; closed it is one line.
    schedule_ = Place(new QComboBox(this), 216, 15, 93, 13, "listUpdate");
    schedule_->addItems({QStringLiteral("手動"), QStringLiteral("月の初め"), QStringLiteral("週の初め"),
                         QStringLiteral("3日毎"), QStringLiteral("毎日")});
    Text(this, QStringLiteral("履歴の保存数"), 12, 53, 87, 10);
    history_ = Edit(this, "history", 100, 52, 57, 12, Qt::AlignRight);

    Group(this, QStringLiteral("商品一覧ﾘｽﾄ"), 3, 72, 312, 75);
    split_ = Place(new QCheckBox(QStringLiteral("分割して読み込む"), this), 15, 88, 100, 10, "split");
    splitPages_ = Edit(this, "splitPages", 125, 85, 25, 12, Qt::AlignRight);
    Text(this, QStringLiteral("ﾍﾟｰｼﾞ毎"), 155, 88, 30, 10);

    Group(this, QStringLiteral("ﾌﾞﾗｯｸﾀｲﾄﾙ設定"), 5, 150, 185, 50);
    blackList_ = Place(new QListWidget(this), 10, 160, 145, 35, "blackTitles");
    add_ = Place(new QPushButton(QStringLiteral("追加"), this), 155, 160, 30, 15, "addBlack");
    delete_ = Place(new QPushButton(QStringLiteral("削除"), this), 155, 180, 30, 15, "deleteBlack");
    blackSwitch_ = Place(new QCheckBox(QStringLiteral("ﾌﾞﾗｯｸﾀｲﾄﾙを有効"), this), 15, 100, 105, 10, "blackSwitch");

    const bool split = ReadIntSetting(store, Setting::SplitLoading) != 0;
    splitPages_->setText(QString::number(ReadIntSetting(store, Setting::SplitPages)));
    split_->setChecked(split);
    splitPages_->setEnabled(split);
    const int schedule = ReadIntSetting(store, Setting::ListUpdate);
    // A stored schedule outside the five entries leaves no entry selected (index -1), and Save
    // then writes that -1 back.
    schedule_->setCurrentIndex(schedule >= 0 && schedule < schedule_->count() ? schedule : -1);
    history_->setText(QString::number(ReadIntSetting(store, Setting::HistoryLimit)));
    // Only user clicks re-run this; setChecked above emits no clicked signal, which is why the
    // page-count edit's starting state is set directly on the line before.
    connect(split_, &QCheckBox::clicked, splitPages_, &QWidget::setEnabled);

    for (const std::string& title : blacklist.Titles())
        blackList_->addItem(FromSjis(title));
    blackSwitch_->setChecked(ReadIntSetting(store, Setting::BlackTitleSwitch) != 0);
    // Delete stays off until a row is current; currentRowChanged reports -1 when the list has no
    // current row, for instance once the last title is gone, which turns it off again.
    delete_->setEnabled(false);
    connect(blackList_, &QListWidget::currentRowChanged, this,
            [this](int row) { delete_->setEnabled(row >= 0); });
    connect(add_, &QPushButton::clicked, this, &KeloListOptions::AddTitle);
    connect(delete_, &QPushButton::clicked, this, &KeloListOptions::DeleteTitle);
}

void KeloListOptions::AddTitle() {
    KeloAddBlackDlg dialog(window());
    // Cancel, or an empty title, leaves the list and the change flag untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.Title().isEmpty())
        return;
    const QString title = dialog.Title();
    // A title already listed (exact, case-sensitive match) is not added twice and does not set the
    // change flag, but either way it becomes the current item, so the second findItems always
    // finds one.
    if (blackList_->findItems(title, Qt::MatchExactly).isEmpty()) {
        blackList_->addItem(title);
        titlesChanged_ = true;
    }
    blackList_->setCurrentItem(blackList_->findItems(title, Qt::MatchExactly).front());
}

void KeloListOptions::DeleteTitle() {
    const int row = blackList_->currentRow();
    if (row < 0)
        return;
    // takeItem removes the item and returns its ownership, so it has to be deleted here.
    delete blackList_->takeItem(row);
    titlesChanged_ = true;
}

QStringList KeloListOptions::BlackTitles() const {
    QStringList titles;
    for (int i = 0; i < blackList_->count(); ++i)
        titles << blackList_->item(i)->text();
    return titles;
}

bool KeloListOptions::BlackTitlesEnabled() const { return blackSwitch_->isChecked(); }

// Each numeric edit is stored as the leading number of its text; the titles are not written here.
void KeloListOptions::Save(SettingsStore& store) const {
    WriteIntSetting(store, Setting::SplitLoading, split_->isChecked() ? 1 : 0);
    WriteIntSetting(store, Setting::SplitPages, LeadingNumber(ToSjis(splitPages_->text())));
    WriteIntSetting(store, Setting::ListUpdate, schedule_->currentIndex());
    WriteIntSetting(store, Setting::HistoryLimit, LeadingNumber(ToSjis(history_->text())));
    WriteIntSetting(store, Setting::BlackTitleSwitch, blackSwitch_->isChecked() ? 1 : 0);
}

} // namespace kelo::desktop
