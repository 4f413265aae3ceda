#include "platform/text/ascii.h"

#include <gtest/gtest.h>

namespace habitaro {
namespace {

TEST(Ascii, EqualsIgnoringAsciiCaseFoldsOnlyAsciiLettersAndNeedsTheWholeText) {
  const struct {
    std::string_view a, b;
    bool equal;
  } cases[] = {
      {"Content-Type", "content-type", true},
      {"HTTPS", "https", true},
      {"", "", true},
      {"http", "https", false},  // a prefix is not enough, either way round
      {"https", "http", false},
      {"", "a", false},
      {"[", "{", false},  // differ by the case bit but are not letters
      {"@", "`", false},
      {"\xC4", "\xE4", false},  // Latin-1 letters: left alone, whatever the locale
      {std::string_view("a\0b", 3), std::string_view("A\0B", 3), true},
      {std::string_view("a\0b", 3), "a", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(equalsIgnoringAsciiCase(c.a, c.b), c.equal) << '"' << c.a << "\" vs \"" << c.b << '"';
  }
}

}  // namespace
}  // namespace habitaro
