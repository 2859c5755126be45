#pragma once
// The network page of the options dialog: the site IDs and passwords, the
// connection kind and the proxy.

#include <QString>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kelo {
class SettingsStore;
}

namespace kelo::desktop {

class IpAddressEdit;

class KeloNetOptions : public QWidget {
    Q_OBJECT
public:
    // Reads its settings from store.
    KeloNetOptions(SettingsStore& store, QWidget* parent = nullptr);

    // Empty when the page may be written; otherwise the message to show,
    // with focus the field to correct.
    QString Refusal(QWidget*& focus) const;
    void Save(SettingsStore& store) const;

    QCheckBox* ProxySwitch() const { return proxySwitch_; }
    IpAddressEdit* ProxyAddress() const { return proxyAddress_; }
    QLineEdit* ProxyPort() const { return proxyPort_; }
    QLineEdit* VantoId() const { return vantoId_; }
    QLineEdit* VantoPassword() const { return vantoPassword_; }
    QRadioButton* ModemRadio() const { return modem_; }
    QRadioButton* LanRadio() const { return lan_; }

private:
    void ApplyProxyRule();

    QLineEdit* vantoId_;
    QLineEdit* vantoPassword_;
    QRadioButton* modem_;
    QRadioButton* lan_;
    QCheckBox* proxySwitch_;
    IpAddressEdit* proxyAddress_;
    QLineEdit* proxyPort_;
};

} // namespace kelo::desktop
