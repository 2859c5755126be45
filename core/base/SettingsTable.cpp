/*
 * Maps each Setting to a fixed section, key, kind and default, and turns reads and writes by
 * Setting into calls on a SettingsStore. LeadingNumber is the text-to-number rule the stores
 * share.
 */
#include "base/SettingsTable.h"

#include <array>
#include <cctype>
#include <climits>

namespace kelo {
namespace {

constexpr const char* RESUME = "RESUME";
constexpr const char* OPTION = "OPTION";

// The array size must equal the row count. Integer rows carry intDefault and a null string
// default; String rows carry their default text.
constexpr std::array<SettingDef, 18> kSettings{{
    {Setting::WindowTop, RESUME, "TOP", SettingKind::Integer, 0, nullptr},
    {Setting::WindowLeft, RESUME, "LEFT", SettingKind::Integer, 0, nullptr},
    {Setting::WindowWidth, RESUME, "WIDTH", SettingKind::Integer, 640, nullptr},
    {Setting::WindowHeight, RESUME, "HEIGHT", SettingKind::Integer, 560, nullptr},
    {Setting::HistoryLimit, OPTION, "HISTORY", SettingKind::Integer, 30, nullptr},
    {Setting::SplitLoading, OPTION, "SPLIT", SettingKind::Integer, 0, nullptr},
    {Setting::SplitPages, OPTION, "SPLIT_PG", SettingKind::Integer, 3, nullptr},
    {Setting::ListUpdate, OPTION, "LST_UPDATE", SettingKind::Integer, 1, nullptr},
    {Setting::ProxySwitch, OPTION, "PROXY_SW", SettingKind::String, 0, "0"},
    // The shipped default really is 129.0.0.1, not the loopback address.
    {Setting::ProxyAddress, OPTION, "PROXY_IP", SettingKind::String, 0, "129.0.0.1"},
    {Setting::ProxyPort, OPTION, "PROXY_PORT", SettingKind::String, 0, "8080"},
    {Setting::VantoId, OPTION, "VANTO_ID", SettingKind::String, 0, ""},
    {Setting::VantoPassword, OPTION, "VANTO_PD", SettingKind::String, 0, ""},
    {Setting::ConnectionKind, OPTION, "INET", SettingKind::Integer, 1, nullptr},
    // "ﾌﾞﾗｯｸﾀｲﾄﾙを有効": the title filter, on until the user turns it off.
    {Setting::BlackTitleSwitch, OPTION, "BLACK_SW", SettingKind::Integer, 1, nullptr},
    // "終了3分前のﾊﾞﾄﾙ更新": the battle window refreshes a row every 10 seconds in its last 3 minutes.
    {Setting::BattleFastRefresh, OPTION, "BATTLE_3MIN", SettingKind::Integer, 1, nullptr},
    // "高値更新時のﾎﾟｯﾌﾟｱｯﾌﾟ通知": a notice when the battle window finds the member outbid.
    {Setting::OutbidNotice, OPTION, "OUTBID_POPUP", SettingKind::Integer, 1, nullptr},
    // "保存した検索の新着をﾎﾟｯﾌﾟｱｯﾌﾟ通知": a saved search's new listings told in the notification area.
    {Setting::SavedSearchNotice, OPTION, "SAVED_SEARCH_POPUP", SettingKind::Integer, 1, nullptr},
}};

} // namespace

std::span<const SettingDef> SettingsTable() { return kSettings; }

const SettingDef& SettingDefinition(Setting id) {
    // A linear scan of the rows; the first row with the id wins.
    for (const SettingDef& def : kSettings)
        if (def.id == id)
            return def;
    return kSettings.front(); // unreachable: every Setting has a row
}

int ReadIntSetting(SettingsStore& store, Setting id) {
    const SettingDef& def = SettingDefinition(id);
    // The kind column is not checked here. Reading an unset String setting such as ProxyPort as an
    // int gives its intDefault of 0, not "8080".
    return store.GetProfileInt(def.section, def.key, def.intDefault);
}

std::string ReadStringSetting(SettingsStore& store, Setting id) {
    const SettingDef& def = SettingDefinition(id);
    // A null string default, which every Integer row has, is passed as the empty string.
    return store.GetProfileString(def.section, def.key, def.stringDefault ? def.stringDefault : "");
}

void WriteIntSetting(SettingsStore& store, Setting id, int value) {
    const SettingDef& def = SettingDefinition(id);
    store.WriteProfileInt(def.section, def.key, value);
}

void WriteStringSetting(SettingsStore& store, Setting id, const std::string& value) {
    const SettingDef& def = SettingDefinition(id);
    store.WriteProfileString(def.section, def.key, value);
}

int LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    // Only spaces and tabs are skipped, so text starting with a line break reads as 0.
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Checked after every digit so the long long never overflows. "99999999999" passes INT_MAX
        // at its tenth digit and saturates, to INT_MIN when negative, so "-2147483648" also gives
        // INT_MIN.
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    // Example: " -12ab" skips the blank, takes the sign, reads 12 and stops at 'a', giving -12.
    return static_cast<int>(negative ? -value : value);
}

} // namespace kelo
