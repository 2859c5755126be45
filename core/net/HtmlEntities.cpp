#include "net/HtmlEntities.h"

#include "net/Unicode.h"

#include <cstdint>

namespace kelo {
namespace {

// Longest reference read: "&#x10FFFF;" and the named ones fit.
constexpr std::size_t MAX_REFERENCE = 10;

struct NamedReference {
    std::string_view name;
    char text;
};
// A no-break space has no Shift_JIS form: a title shows it as a space.
constexpr NamedReference NAMED[] = {
    {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '},
};

std::string Utf8Of(std::uint32_t code) {
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// "#65", "#x41" or "#X41": the code point, or false.
bool NumericReference(std::string_view body, std::uint32_t& code) {
    if (body.size() < 2 || body[0] != '#')
        return false;
    const bool hex = body[1] == 'x' || body[1] == 'X';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty())
        return false;
    code = 0;
    for (char c : digits) {
        int value = -1;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        if (value < 0)
            return false;
        code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(value);
        if (code > 0x10FFFF)
            return false;
    }
    return true;
}

// The Shift_JIS text of a reference's body ("amp", "#12354"), or empty when
// it is to stay as written.
std::string Referenced(std::string_view body) {
    for (const NamedReference& named : NAMED)
        if (body == named.name)
            return std::string(1, named.text);
    std::uint32_t code = 0;
    if (!NumericReference(body, code) || code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0) ||
        (code >= 0xD800 && code <= 0xDFFF))
        return {};
    const std::string sjis = Utf8ToSjis(Utf8Of(code));
    // The conversion writes a "?" for each byte it has no form for.
    if (sjis.empty() || (sjis.find('?') != std::string::npos && code != '?'))
        return {};
    return sjis;
}

} // namespace

std::string DecodeHtmlEntities(std::string_view sjis) {
    std::string out;
    out.reserve(sjis.size());
    std::size_t at = 0;
    // "&" and ";" are never the second byte of a double-byte character, so
    // the bytes can be walked one by one.
    while (at < sjis.size()) {
        const std::size_t amp = sjis.find('&', at);
        if (amp == std::string_view::npos)
            break;
        out.append(sjis.substr(at, amp - at));
        const std::size_t semicolon = sjis.substr(amp + 1, MAX_REFERENCE + 1).find(';');
        const std::string text =
            semicolon == std::string_view::npos ? std::string() : Referenced(sjis.substr(amp + 1, semicolon));
        if (text.empty()) {
            out += '&';
            at = amp + 1;
            continue;
        }
        out += text;
        at = amp + 1 + semicolon + 1;
    }
    out.append(sjis.substr(at));
    return out;
}

} // namespace kelo
