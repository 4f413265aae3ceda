#pragma once

#include <string_view>

namespace habitaro {

// True when `text` is a well-formed absolute URI by RFC 3986 (a scheme, then the rest of the
// grammar; no blanks, no fragment-only or relative references). "https://x.org/a.glb" is one;
// "ar", "/media/a.glb" and "http://a b" are not.
bool isWellFormedAbsoluteUri(std::string_view text);

}  // namespace habitaro
