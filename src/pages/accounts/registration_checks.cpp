/*
 * Measures text in UTF-16 units and applies the registration rules in a fixed order, stopping at
 * the first that fails.
 */
#include "pages/accounts/registration_checks.h"

#include <cstdint>

#include "pages/accounts/email_check.h"
#include "platform/ui/utf8.h"

namespace habitaro {

std::size_t utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (isUtf8Continuation(byte)) continue;
    // Only lead bytes count: a two-byte "é" adds 1, a four-byte emoji adds 2 for its surrogate
    // pair.
    units += (byte >= 0xF0) ? 2 : 1;
  }
  return units;
}

// The returned views point at string literals, so they stay valid after the inputs are gone.
std::optional<std::string_view> firstRegistrationProblem(const RegistrationInputs& inputs) {
  if (utf16Length(inputs.name) <= 3) return "Invalid username!";
  if (!isValidEmail(inputs.email)) return "Please use a valid email!";
  if (utf16Length(inputs.phone) <= 9) return "Please use a valid phone number!";
  if (utf16Length(inputs.password) <= 5) return "Invalid password, Use more then 6 charachters!";
  if (inputs.confirmation != inputs.password) return "Password confirmation incorrect!";
  return std::nullopt;
}

}  // namespace habitaro
