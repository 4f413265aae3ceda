#pragma once

#include <algorithm>
#include <string_view>

namespace habitaro {

constexpr char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when `a` and `b` differ at most in the case of ASCII letters, as header names and URL
// schemes are compared. Other bytes compare as they are, whatever the process's locale: a
// locale's case folding of non-ASCII bytes would make two different names equal.
constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

}  // namespace habitaro
