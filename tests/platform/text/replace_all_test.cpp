#include "platform/text/replace_all.h"

#include <gtest/gtest.h>

namespace habitaro {
namespace {

TEST(ReplaceAllTest, ReplacesLeftToRightWithoutOverlapOrRescanning) {
  const struct {
    const char* text;
    const char* from;
    const char* to;
    const char* expected;
  } cases[] = {
      {"username is taken", "username", "email", "email is taken"},
      {"aaa", "aa", "b", "ba"},  // not overlapping, leftmost first
      {"ab", "a", "aa", "aab"},  // the replacement is not searched again
      {"https://a.b/c d", "/", "", "https:a.bc d"},
      {"nothing here", "x", "y", "nothing here"},
      {"", "a", "b", ""},
      {"abc", "", "x", "abc"},  // an empty pattern changes nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.from);
    EXPECT_EQ(replaceAll(c.text, c.from, c.to), c.expected);
  }
}

}  // namespace
}  // namespace habitaro
