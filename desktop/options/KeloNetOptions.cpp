/*
 * Builds the network page: one site's ID and password, two further sign-in rows and the connection
 * radios, all disabled, and the proxy switch with its address and port. The constructor fills the
 * stored values, Refusal checks the proxy fields before the dialog writes anything, and Save
 * writes the proxy, the one sign-in, and the connection kind; the disabled sign-in rows are never
 * read or written.
 */
#include "options/KeloNetOptions.h"

#include "base/DesktopText.h"
#include "base/SettingsTable.h"
#include "options/IpAddressEdit.h"
#include "options/OptionsPage.h"

namespace kelo::desktop {

using namespace options;

KeloNetOptions::KeloNetOptions(SettingsStore& store, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("netOptions"));
    const QString password = QStringLiteral("ﾊﾟｽﾜｰﾄﾞ");
    const Qt::Alignment right = Qt::AlignRight;

    Group(this, QStringLiteral("認証"), 3, 3, 312, 107);
    vantoId_ = Edit(this, "vantoId", 92, 30, 78, 12);
    Text(this, QStringLiteral("ID"), 80, 33, 9, 9, right);
    vantoPassword_ = Edit(this, "vantoPassword", 221, 30, 78, 12);
    // Password echo only hides the characters on screen; Save still converts and writes the plain
    // text.
    vantoPassword_->setEchoMode(QLineEdit::Password);
    Text(this, password, 179, 33, 42, 9, right);
    Text(this, QStringLiteral("Vanto! Auctions"), 15, 20, 75, 10);
    // The other sites' sign-ins: shown, never stored.
    QWidget* other[] = {
        Text(this, QStringLiteral("SOREL"), 15, 50, 85, 10),
        Text(this, QStringLiteral("ID"), 80, 63, 9, 9, right),
        Edit(this, "sorelId", 92, 60, 78, 12),
        Text(this, password, 179, 63, 42, 9, right),
        Edit(this, "sorelPassword", 221, 60, 78, 12),
        Text(this, QStringLiteral("Ferra"), 15, 75, 90, 8),
        Text(this, QStringLiteral("ID"), 80, 93, 9, 9, right),
        Edit(this, "ferraId", 92, 90, 78, 12),
        Text(this, password, 179, 93, 42, 9, right),
        Edit(this, "ferraPassword", 221, 90, 78, 12),
    };
    // Kelo signs in to Vanto only; the other sites are browsed without a member.
    for (QWidget* widget : other) {
        // Each of the ten labels and edits in the array is disabled and gets the same tooltip.
        widget->setEnabled(false);
        widget->setToolTip(QStringLiteral("Keloがｻｲﾝｲﾝするのは Vanto! だけです。SOREL と Ferra にはｻｲﾝｲﾝしません。"));
    }
    // The two password edits are found again by the names given to Edit above, since the array
    // holds them only as QWidget.
    findChild<QLineEdit*>(QStringLiteral("sorelPassword"))->setEchoMode(QLineEdit::Password);
    findChild<QLineEdit*>(QStringLiteral("ferraPassword"))->setEchoMode(QLineEdit::Password);

    Group(this, QStringLiteral("接続"), 3, 114, 312, 45);
    modem_ = Place(new QRadioButton(QStringLiteral("ﾓﾃﾞﾑを使用してｲﾝﾀｰﾈｯﾄに接続"), this), 12, 129, 177, 9, "modemRadio");
    lan_ = Place(new QRadioButton(QStringLiteral("LANを使用してｲﾝﾀｰﾈｯﾄに接続"), this), 12, 141, 183, 9, "lanRadio");
    auto* dialUp = Place(new QPushButton(QStringLiteral("設定..."), this), 273, 129, 39, 12, "connectionSettings");
    // The system keeps the connection today; the stored choice is kept as it is.
    for (QWidget* widget : {static_cast<QWidget*>(modem_), static_cast<QWidget*>(lan_), static_cast<QWidget*>(dialUp)}) {
        // Disabled, the radios keep the stored value: Save writes modem_'s state back unchanged.
        widget->setEnabled(false);
        widget->setToolTip(QStringLiteral("ｲﾝﾀｰﾈｯﾄへの接続はｼｽﾃﾑが行います。Keloでﾓﾃﾞﾑやﾀﾞｲｱﾙｱｯﾌﾟを設定することはありません。"));
    }

    Group(this, QStringLiteral("ﾌﾟﾛｷｼｻｰﾊﾞｰ"), 3, 162, 312, 45);
    proxySwitch_ = Place(new QCheckBox(QStringLiteral("ﾌﾟﾛｷｼｻｰﾊﾞｰを使用してｲﾝﾀｰﾈｯﾄにｱｸｾｽ"), this), 12, 177, 147, 9,
                         "proxySwitch");
    proxyAddress_ = Place(new IpAddressEdit(this), 117, 189, 99, 12, "proxyAddress");
    Text(this, QStringLiteral("IPｱﾄﾞﾚｽ"), 75, 189, 39, 12, right);
    proxyPort_ = Edit(this, "proxyPort", 270, 189, 39, 12);
    Text(this, QStringLiteral("ﾎﾟｰﾄ番号"), 222, 189, 45, 12, right);

    // Any non-zero ConnectionKind selects the modem radio, zero the LAN one.
    const bool modem = ReadIntSetting(store, Setting::ConnectionKind) != 0;
    modem_->setChecked(modem);
    lan_->setChecked(!modem);
    vantoId_->setText(FromSjis(ReadStringSetting(store, Setting::VantoId)));
    vantoPassword_->setText(FromSjis(ReadStringSetting(store, Setting::VantoPassword)));
    proxySwitch_->setChecked(LeadingNumber(ReadStringSetting(store, Setting::ProxySwitch)) != 0);
    proxyAddress_->SetOctets(IpAddressEdit::ParseStored(ReadStringSetting(store, Setting::ProxyAddress)));
    proxyPort_->setText(FromSjis(ReadStringSetting(store, Setting::ProxyPort)));
    // Called once here so the address and port start enabled to match the loaded switch;
    // afterwards only user clicks re-run it.
    ApplyProxyRule();
    connect(proxySwitch_, &QCheckBox::clicked, this, &KeloNetOptions::ApplyProxyRule);
}

void KeloNetOptions::ApplyProxyRule() {
    proxyAddress_->setEnabled(proxySwitch_->isChecked());
    proxyPort_->setEnabled(proxySwitch_->isChecked());
}

// The address is checked before the port, so only the first problem is reported and focused.
QString KeloNetOptions::Refusal(QWidget*& focus) const {
    // Without a proxy the address and port are kept as they are, unused.
    if (!proxySwitch_->isChecked())
        return {};
    // A blank address reads as 0.0.0.0, which is what an empty stored one shows.
    if (proxyAddress_->IsBlank() || proxyAddress_->GetOctets() == IpAddressEdit::Octets{}) {
        focus = proxyAddress_;
        return QStringLiteral("ﾌﾟﾛｷｼｻｰﾊﾞｰのIPｱﾄﾞﾚｽを入力してください。");
    }
    const QString port = proxyPort_->text().trimmed();
    // The port must be non-empty and all digits after trimming: " 8080 " and "080" pass (as 8080
    // and 80), "+80" and "80a" fail the digit loop, "123456" fails the length, and "000" or
    // "65536" fail the range.
    bool number = !port.isEmpty();
    for (QChar c : port)
        number = number && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!number || port.size() > 5 || port.toInt() < 1 || port.toInt() > 65535) {
        focus = proxyPort_;
        return QStringLiteral("ﾎﾟｰﾄ番号は1から65535までの数字で入力してください。");
    }
    return {};
}

void KeloNetOptions::Save(SettingsStore& store) const {
    // The switch is stored as the string "1" or "0", which the constructor reads back through
    // LeadingNumber.
    WriteStringSetting(store, Setting::ProxySwitch, proxySwitch_->isChecked() ? "1" : "0");
    WriteStringSetting(store, Setting::ProxyPort, ToSjis(proxyPort_->text()));
    WriteStringSetting(store, Setting::ProxyAddress, ToSjis(proxyAddress_->Text()));
    WriteStringSetting(store, Setting::VantoId, ToSjis(vantoId_->text()));
    WriteStringSetting(store, Setting::VantoPassword, ToSjis(vantoPassword_->text()));
    WriteIntSetting(store, Setting::ConnectionKind, modem_->isChecked() ? 1 : 0);
}

} // namespace kelo::desktop
