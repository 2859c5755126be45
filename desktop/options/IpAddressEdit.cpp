/*
 * Edits an IPv4 address in four line edits, each limited to three digits in 0 to 255, with dots
 * between them inside one bordered background. Key presses on the fields pass through eventFilter,
 * which moves focus between neighbours on a dot, on backspace at a field's start and on arrows at
 * its edges; typing a third digit moves on too. ParseStored turns stored dotted text into octets
 * for SetOctets, and GetOctets, Text and IsBlank read the fields back.
 */
#include "options/IpAddressEdit.h"

#include "base/SettingsTable.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <string>

namespace kelo::desktop {

IpAddressEdit::IpAddressEdit(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ipAddressEdit"));
    // One sunken frame around the four fields, like a single edit box.
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("ipField%1").arg(i));
        field->setFrame(false);
        field->setAlignment(Qt::AlignCenter);
        field->setMaxLength(3);
        field->setValidator(new QIntValidator(0, 255, field));
        field->installEventFilter(this);
        // One tab stop for the whole address, as the platform's control has.
        if (i > 0)
            field->setFocusPolicy(Qt::ClickFocus);
        // textEdited fires for typing only, so SetOctets filling a field never moves focus. The
        // last field has nowhere to go.
        connect(field, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            if (text.size() == 3 && i < 3)
                MoveTo(i + 1, true);
        });
        fields_[static_cast<std::size_t>(i)] = field;
        layout->addWidget(field, 1);
        if (i < 3) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setAlignment(Qt::AlignCenter);
            layout->addWidget(dot);
        }
    }
    setFocusProxy(fields_[0]);
    // Qt style sheets name a namespaced class with double dashes for its colons. The border is
    // drawn because WA_StyledBackground is set.
    setStyleSheet(QStringLiteral("kelo--desktop--IpAddressEdit { border: 1px solid palette(mid); }"));
}

IpAddressEdit::Octets IpAddressEdit::ParseStored(std::string_view text) {
    Octets octets{};
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        const std::string_view rest = at < text.size() ? text.substr(at) : std::string_view();
        octets[static_cast<std::size_t>(i)] = LeadingNumber(rest) & 0xFF;
        if (i == 3)
            break;
        const std::size_t dot = text.find('.', at);
        at = dot == std::string_view::npos ? text.size() : dot + 1;
    }
    return octets;
}

void IpAddressEdit::SetOctets(const Octets& octets) {
    for (std::size_t i = 0; i < 4; ++i)
        fields_[i]->setText(QString::number(octets[i] & 0xFF));
}

IpAddressEdit::Octets IpAddressEdit::GetOctets() const {
    Octets octets{};
    for (std::size_t i = 0; i < 4; ++i)
        octets[i] = std::min(255, fields_[i]->text().toInt());
    return octets;
}

QString IpAddressEdit::Text() const {
    const Octets octets = GetOctets();
    return QStringLiteral("%1.%2.%3.%4").arg(octets[0]).arg(octets[1]).arg(octets[2]).arg(octets[3]);
}

bool IpAddressEdit::IsBlank() const {
    for (const QLineEdit* field : fields_)
        if (!field->text().trimmed().isEmpty())
            return false;
    return true;
}

void IpAddressEdit::MoveTo(int index, bool atStart) {
    QLineEdit* field = fields_[static_cast<std::size_t>(index)];
    field->setFocus();
    if (atStart)
        field->selectAll();
    else
        field->end(false);
}

bool IpAddressEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        for (int i = 0; i < 4; ++i) {
            QLineEdit* field = fields_[static_cast<std::size_t>(i)];
            if (watched != field)
                continue;
            const auto* key = static_cast<QKeyEvent*>(event);
            // In the first three fields, a dot moves on only from a field that has digits, and it
            // is swallowed either way.
            if (key->text() == QLatin1String(".") && i < 3) {
                if (!field->text().isEmpty())
                    MoveTo(i + 1, true);
                return true;
            }
            // With a selection, backspace deletes it as usual rather than moving back.
            if (key->key() == Qt::Key_Backspace && field->cursorPosition() == 0 && !field->hasSelectedText() && i > 0) {
                MoveTo(i - 1, false);
                return true;
            }
            if (key->key() == Qt::Key_Right && field->cursorPosition() == field->text().size() && i < 3) {
                MoveTo(i + 1, false);
                // MoveTo leaves the cursor at the end, so it is put back at the start, where a
                // right arrow from the field before should land.
                fields_[static_cast<std::size_t>(i + 1)]->setCursorPosition(0);
                return true;
            }
            if (key->key() == Qt::Key_Left && field->cursorPosition() == 0 && i > 0) {
                MoveTo(i - 1, false);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void IpAddressEdit::changeEvent(QEvent* event) {
    // A disabled address looks disabled as a whole, not only its numbers.
    if (event->type() == QEvent::EnabledChange)
        setBackgroundRole(isEnabled() ? QPalette::Base : QPalette::Window);
    QWidget::changeEvent(event);
}

} // namespace kelo::desktop
