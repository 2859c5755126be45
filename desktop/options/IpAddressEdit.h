#pragma once
// An IPv4 address in four number fields of 0 to 255 with dots between them,
// as the platform's address control offers it: "." or a third digit moves on
// to the next field, Backspace in an empty field goes back. A blank field
// reads as 0.

#include <QWidget>

#include <array>
#include <string_view>

class QLineEdit;

namespace kelo::desktop {

class IpAddressEdit : public QWidget {
    Q_OBJECT
public:
    using Octets = std::array<int, 4>;

    explicit IpAddressEdit(QWidget* parent = nullptr);

    // The stored text read as four numbers: three times the number at the
    // position, then past the next "."; the fourth at the last position.
    // Where no number stands the value is 0; each keeps its low eight bits.
    static Octets ParseStored(std::string_view text);

    void SetOctets(const Octets& octets);
    Octets GetOctets() const;
    // "%d.%d.%d.%d" of GetOctets().
    QString Text() const;
    // True when every field is blank.
    bool IsBlank() const;

    QLineEdit* Field(int index) const { return fields_[static_cast<std::size_t>(index)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void MoveTo(int index, bool atStart);

    std::array<QLineEdit*, 4> fields_{};
};

} // namespace kelo::desktop
