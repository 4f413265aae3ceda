/*
 * Runs a table of sign-up inputs through firstRegistrationProblem and expects either the message
 * of the first broken rule or no value at all. Rows that break several rules show the order: the
 * name goes first, the e-mail comes before the password, and the phone before the confirmation.
 * Name length is counted in UTF-16 code units, so utf16Length has a test of its own.
 */
#include "pages/accounts/registration_checks.h"

#include <gtest/gtest.h>

#include <string>

namespace habitaro {
namespace {

// These texts are compared in full with the returned message, so a new wording in the checks has
// to be repeated here.
constexpr const char* kName = "Invalid username!";
constexpr const char* kEmail = "Please use a valid email!";
constexpr const char* kPhone = "Please use a valid phone number!";
constexpr const char* kPassword = "Invalid password, Use more then 6 charachters!";
constexpr const char* kConfirmation = "Password confirmation incorrect!";

struct RegistrationCase {
  const char* what;
  RegistrationInputs inputs;
  const char* message;  // null: every rule holds
};

TEST(RegistrationChecksTest, FirstFailedRuleInOrder) {
  // The five strings of a row are name, e-mail, phone, password and confirmation. "Zoë" takes four
  // bytes yet fails, so the name limit is not a byte count.
  const RegistrationCase cases[] = {
      {"all good", {"Nadia", "n@x.ma", "0612345678", "secret", "secret"}, nullptr},
      {"name of 3", {"Ana", "n@x.ma", "0612345678", "secret", "secret"}, kName},
      {"name of 4", {"Anas", "n@x.ma", "0612345678", "secret", "secret"}, nullptr},
      {"name of blanks counts", {"    ", "n@x.ma", "0612345678", "secret", "secret"}, nullptr},
      {"name of 3 accented letters",
       {"Zo\xC3\xAB", "n@x.ma", "0612345678", "secret", "secret"},
       kName},
      // Two characters beyond U+FFFF are four UTF-16 code units.
      {"name of 2 emoji",
       {"\xF0\x9F\x99\x82\xF0\x9F\x99\x82", "n@x.ma", "0612345678", "secret", "secret"},
       nullptr},
      {"bad e-mail", {"Nadia", "n.x.ma", "0612345678", "secret", "secret"}, kEmail},
      {"phone of 9", {"Nadia", "n@x.ma", "061234567", "secret", "secret"}, kPhone},
      {"phone of 10 letters", {"Nadia", "n@x.ma", "abcdefghij", "secret", "secret"}, nullptr},
      {"password of 5", {"Nadia", "n@x.ma", "0612345678", "secre", "secre"}, kPassword},
      {"password of 6 blanks", {"Nadia", "n@x.ma", "0612345678", "      ", "      "}, nullptr},
      {"confirmation differs in case",
       {"Nadia", "n@x.ma", "0612345678", "secret", "Secret"},
       kConfirmation},
      {"confirmation with a trailing blank",
       {"Nadia", "n@x.ma", "0612345678", "secret", "secret "},
       kConfirmation},
      {"bad e-mail before short password", {"Nadia", "n.x.ma", "0612345678", "abc", "abc"}, kEmail},
      {"short name before everything", {"", "", "", "", "x"}, kName},
      {"short phone before mismatch", {"Nadia", "n@x.ma", "1", "secret", "other!"}, kPhone},
  };
  for (const RegistrationCase& c : cases) {
    const std::optional<std::string_view> problem = firstRegistrationProblem(c.inputs);
    if (c.message) {
      EXPECT_EQ(problem, std::string_view(c.message)) << c.what;
    } else {
      // The streamed *problem is evaluated only when the expectation fails, which is exactly when
      // the optional holds a value.
      EXPECT_FALSE(problem.has_value()) << c.what << ": " << *problem;
    }
  }
}

// The third string is five bytes, two characters and two units; the fourth is four bytes and one
// character, but still two units.
TEST(RegistrationChecksTest, Utf16LengthCountsCodeUnits) {
  EXPECT_EQ(utf16Length(""), 0u);
  EXPECT_EQ(utf16Length("abc"), 3u);
  EXPECT_EQ(utf16Length("\xC3\xA9\xE2\x82\xAC"), 2u);  // é € : one unit each
  EXPECT_EQ(utf16Length("\xF0\x9F\x9B\x8B"), 2u);      // one character, a surrogate pair
}

}  // namespace
}  // namespace habitaro
