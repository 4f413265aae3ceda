#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace habitaro {

// What the registration form holds when the user taps register, as typed.
struct RegistrationInputs {
  std::string_view name;
  std::string_view email;
  std::string_view phone;
  std::string_view password;
  std::string_view confirmation;
};

// The registration form's checks in their fixed order; the message of the first that fails, none
// when all pass. Lengths count UTF-16 code units of the text as typed, white space included: a
// name needs 4, a phone number 10 and a password 6; the confirmation must equal the password
// exactly.
std::optional<std::string_view> firstRegistrationProblem(const RegistrationInputs& inputs);

// UTF-16 code units of well-formed UTF-8 text: one a character, two for one beyond U+FFFF.
std::size_t utf16Length(std::string_view utf8);

}  // namespace habitaro
