/*
 * Keeps profile values in a map keyed by section and key, each holding an int or a string as last
 * written, and converts between the two on read. Profile hands out the store installed by
 * SetProfile or, before that call, one in-memory store for the whole process.
 */
#include "base/MemorySettingsStore.h"

#include "base/SettingsTable.h"

namespace kelo {

int MemorySettingsStore::GetProfileInt(std::string_view section, std::string_view key, int defaultValue) {
    auto it = values_.find({std::string(section), std::string(key)});
    if (it == values_.end())
        return defaultValue;
    if (const int* number = std::get_if<int>(&it->second))
        return *number;
    // A value written as text reads as its leading number, so "42px" gives 42 and "abc" gives 0.
    return LeadingNumber(std::get<std::string>(it->second));
}

std::string MemorySettingsStore::GetProfileString(std::string_view section, std::string_view key,
                                                  std::string_view defaultValue) {
    auto it = values_.find({std::string(section), std::string(key)});
    if (it == values_.end())
        return std::string(defaultValue);
    if (const std::string* text = std::get_if<std::string>(&it->second))
        return *text;
    return std::to_string(std::get<int>(it->second));
}

void MemorySettingsStore::WriteProfileInt(std::string_view section, std::string_view key, int value) {
    // A write replaces whatever kind of value was stored under the pair.
    values_[{std::string(section), std::string(key)}] = value;
}

void MemorySettingsStore::WriteProfileString(std::string_view section, std::string_view key,
                                             std::string_view value) {
    values_[{std::string(section), std::string(key)}] = std::string(value);
}

namespace {
MemorySettingsStore& StartupStore() {
    static MemorySettingsStore store;
    return store;
}
SettingsStore* gProfile = nullptr;
} // namespace

SettingsStore& Profile() { return gProfile ? *gProfile : StartupStore(); }
// Only the pointer is kept, so the installed store must outlive every later Profile call.
void SetProfile(SettingsStore& store) { gProfile = &store; }

} // namespace kelo
