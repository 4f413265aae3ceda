#pragma once

#include <string_view>

namespace habitaro {

// The e-mail check of every form that takes an address. With white space removed at both ends
// (any Unicode white space), the address must not end with ".", must hold no double quote and no
// "<", and must hold exactly one "@" that is neither its first nor its last character. Nothing
// else is checked: blanks inside and domains without a dot pass. The empty text fails.
//
// The trimmed text is only what is checked; forms send the address as typed.
bool isValidEmail(std::string_view email);

}  // namespace habitaro
