#pragma once
// The seller of an item: the seller link its item page carries.

#include <string>
#include <string_view>

namespace kelo {

// The seller's page address from the item page at itemUrl; empty after a
// failure it has reported.
std::string SellerPageUrl(std::string_view itemUrl);

} // namespace kelo
