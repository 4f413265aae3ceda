#include "backend/coordinate_text.h"

#include <array>
#include <charconv>

namespace habitaro {

std::string coordinateText(float value) {
  // to_chars never consults the locale, so a device set to a decimal comma still writes ".".
  std::array<char, 32> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                          std::chars_format::general, 7);
  if (error != std::errc{}) return "0";
  std::string text(buffer.data(), end);
  if (text == "-0") return "0";
  return text;
}

}  // namespace habitaro
