#pragma once

#include <string>
#include <string_view>

namespace habitaro {

// Appends `text` as a JSON string literal, quotes included: the double quote, the backslash and
// control characters escaped (\b \f \n \r \t, others as \u00xx), every other character as it is.
// Bytes that are not valid UTF-8 are written as U+FFFD, so the result is always valid JSON.
// Large Base64 pictures travel through here, so plain runs are copied in one step.
void appendJsonString(std::string& out, std::string_view text);

inline std::string jsonString(std::string_view text) {
  std::string out;
  appendJsonString(out, text);
  return out;
}

}  // namespace habitaro
