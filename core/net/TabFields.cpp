/*
 * Builds and splits the program's tab-separated record lines: OneField keeps a text within one
 * field, Fields splits a line at its tabs, and ParseWhole reads a digit-only field.
 */
#include "net/TabFields.h"

namespace kelo {

std::string OneField(std::string_view text) {
    std::string field(text);
    for (char& c : field)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return field;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        // With no tab left, substr(0, npos) keeps the rest, so "a\t" gives "a" and then an empty
        // field.
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

bool ParseWhole(std::string_view text, long long& value) {
    if (text.empty() || text.size() > 18)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

} // namespace kelo
