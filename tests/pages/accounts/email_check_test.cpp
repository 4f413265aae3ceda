#include "pages/accounts/email_check.h"

#include <gtest/gtest.h>

#include "pages/accounts/register_page_ui_script.h"
#include "pages/accounts/reset_password_page_script.h"

namespace habitaro {
namespace {

struct EmailCase {
  const char* email;
  bool valid;
};

TEST(IsValidEmailTest, FollowsTheThreeRulesAndNothingElse) {
  const EmailCase cases[] = {
      {"seller@habitaro.app", true},
      {"  seller@habitaro.app  ", true},                  // blanks at both ends are not checked
      {"\tseller@habitaro.app\n", true},                  // nor other white space there
      {"\xC2\xA0seller@habitaro.app\xE3\x80\x80", true},  // nor Unicode white space
      {"a@b", true},                                      // no dot needed in the domain
      {"first last@home", true},                          // blanks inside are allowed
      {"x@y.", false},                                    // ends with "."
      {"x@y. ", false},                                   // ... after trimming
      {"x@y.com.", false},
      {"a\"b@c.d", false},  // double quote
      {"<a@b.c", false},    // "<"
      {"a@b@c.d", false},   // two "@"
      {"@b.c", false},      // "@" first
      {"  @b.c", false},    // ... after trimming
      {"a@", false},        // "@" last
      {"a@  ", false},
      {"ab.cd", false},  // no "@"
      {"", false},
      {"   ", false},
      {"\xE2\x80\x83", false},  // white space only (em space)
      {"\xC3\xA9l\xC3\xA8ve@\xC3\xA9"
       "cole.ma",
       true},                   // non-ASCII letters
      {"a@b.\xC2\xA0", false},  // a trailing no-break space is trimmed before the "." test
  };
  for (const EmailCase& c : cases) {
    EXPECT_EQ(isValidEmail(c.email), c.valid) << '"' << c.email << '"';
  }
}

TEST(IsValidEmailTest, BothFormsUseTheSharedCheck) {
  EXPECT_TRUE(RegisterPageUIScript::IsValidEmail(" a@b "));
  EXPECT_FALSE(RegisterPageUIScript::IsValidEmail("a@b."));
  EXPECT_TRUE(ResetPasswordPageScript::IsValidEmail(" a@b "));
  EXPECT_FALSE(ResetPasswordPageScript::IsValidEmail("a<@b"));
}

}  // namespace
}  // namespace habitaro
