#pragma once
// A question about an item, sent to the seller through the item's Q&A form on
// the primary site, the way the form sends it.

#include <string>
#include <string_view>

namespace kelo {

// The site's Q&A page address of the item when the site took the question;
// empty after a failure it has reported, or when the site answered with its
// sign-in form (noted for the command to offer a sign-in). question is
// Shift_JIS and not empty.
std::string SendQuestion(std::string_view itemUrl, std::string_view question);

} // namespace kelo
