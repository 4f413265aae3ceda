#pragma once

#include <string>
#include <string_view>

namespace habitaro {

// `text` with every occurrence of `from` replaced by `to`, left to right and not overlapping (the
// replacement is not searched again). An empty `from` changes nothing.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace habitaro
