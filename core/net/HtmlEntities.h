#pragma once
// Character references in the text of a page, as a title is read: the few
// named ones the sites write and every numeric one, decoded once, so that
// "&amp;amp;" reads "&amp;".

#include <string>
#include <string_view>

namespace kelo {

// Shift_JIS in, Shift_JIS out. A reference stays as written when it names a
// character Shift_JIS lacks, a control character (a tab or a line break
// would split the lines of the history and favourite files) or nothing at
// all, so that nothing is lost.
std::string DecodeHtmlEntities(std::string_view sjis);

} // namespace kelo
