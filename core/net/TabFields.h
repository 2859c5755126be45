#pragma once
// The fields of the program's own tab-separated record files, one record a
// line: the scheduled bids, the saved searches and what each has seen.

#include <string>
#include <string_view>
#include <vector>

namespace kelo {

// A text as one field: tabs and line breaks become spaces, so that it can
// neither split its record nor start another.
std::string OneField(std::string_view text);
// A line's fields, split at every tab; a line without one is one field.
std::vector<std::string_view> Fields(std::string_view line);
// A whole number of at most 18 digits, no sign; false for anything else.
bool ParseWhole(std::string_view text, long long& value);

} // namespace kelo
