/*
 * Builds the options dialog from three pages that each read the settings store when constructed,
 * and overrides accept so OK validates and writes before closing. accept runs the network page's
 * Refusal, then the blacklist write, then each page's Save and the blacklist switch; Cancel goes
 * straight to reject and writes nothing.
 */
#include "options/KeloTabOptions.h"

#include "base/DesktopText.h"
#include "base/DialogUnits.h"
#include "base/SettingsStore.h"
#include "collections/Blacklist.h"
#include "options/KeloListOptions.h"
#include "options/KeloNetOptions.h"
#include "options/KeloTskOptions.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

namespace kelo::desktop {

KeloTabOptions::KeloTabOptions(QWidget* owner, SettingsStore& store, Blacklist* blacklist)
    : QDialog(owner), store_(store), blacklist_(blacklist) {
    // Without a caller's blacklist the dialog owns one loaded from "black.lst", and blacklist_
    // points at whichever one is in use.
    if (!blacklist_) {
        ownBlacklist_ = std::make_unique<Blacklist>();
        ownBlacklist_->Load("black.lst");
        blacklist_ = ownBlacklist_.get();
    }
    setObjectName(QStringLiteral("optionsDialog"));
    setWindowTitle(QStringLiteral("ｵﾌﾟｼｮﾝ"));
    setFont(DialogFont());
    setFixedSize(DialogUnitsX(324), DialogUnitsY(265));

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("okButton"));
    ok_->setGeometry(DialogRect(222, 249, 50, 14));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setGeometry(DialogRect(273, 249, 50, 14));
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("optionsTabs"));
    tabs_->setGeometry(DialogRect(0, 0, 324, 246));
    // The pages are children of the tab widget, so Qt deletes them with the dialog.
    net_ = new KeloNetOptions(store_, tabs_);
    list_ = new KeloListOptions(store_, *blacklist_, tabs_);
    tsk_ = new KeloTskOptions(store_, tabs_);
    tabs_->addTab(net_, QStringLiteral("ﾈｯﾄﾜｰｸ"));
    tabs_->addTab(list_, QStringLiteral("ﾘｽﾄ"));
    tabs_->addTab(tsk_, QStringLiteral("ｱﾌﾟﾘｹｰｼｮﾝ"));
    tabs_->setCurrentIndex(0);
}

// Defined here, where Blacklist is a complete type, because the unique_ptr's deleter needs it.
KeloTabOptions::~KeloTabOptions() = default;

bool KeloTabOptions::RunOptions(QWidget* owner, Blacklist* blacklist) {
    // exec blocks until the dialog closes; the dialog, and any blacklist it owns, is destroyed on
    // return.
    KeloTabOptions dialog(owner, Profile(), blacklist);
    return dialog.exec() == QDialog::Accepted;
}

void KeloTabOptions::accept() {
    QWidget* focus = nullptr;
    const QString refusal = net_->Refusal(focus);
    // Returning without QDialog::accept keeps the dialog open, on the network tab, with focus on
    // the field to correct.
    if (!refusal.isEmpty()) {
        tabs_->setCurrentWidget(net_);
        QMessageBox::warning(this, QStringLiteral("Kelo"), refusal);
        if (focus)
            focus->setFocus();
        return;
    }
    // The one write that can fail comes first, so that a failure leaves the
    // dialog open with nothing written.
    if (list_->BlackTitlesChanged()) {
        std::vector<std::string> titles;
        for (const QString& title : list_->BlackTitles())
            titles.push_back(ToSjis(title));
        if (!blacklist_->SaveTitles(titles)) {
            tabs_->setCurrentWidget(list_);
            QMessageBox::warning(this, QStringLiteral("Kelo"),
                                 QStringLiteral("ﾌﾞﾗｯｸﾀｲﾄﾙの保存に失敗しました。"));
            return;
        }
    }
    net_->Save(store_);
    list_->Save(store_);
    tsk_->Save(store_);
    // Passes the page's switch to the blacklist in use, which is the caller's when one was given.
    blacklist_->SetEnabled(list_->BlackTitlesEnabled());
    QDialog::accept();
}

} // namespace kelo::desktop
