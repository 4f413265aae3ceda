#include "pages/accounts/email_check.h"

#include <algorithm>
#include <cstdint>

#include "platform/ui/utf8.h"

namespace habitaro {
namespace {

bool isWhiteSpace(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Whether the character at `at` is white space, and where its sequence ends (past the text's
// end for a truncated one). Input fields hold sanitised UTF-8.
bool whiteSpaceAt(std::string_view text, std::size_t at, std::size_t& end) {
  end = at;
  return isWhiteSpace(decodeUtf8(text, end));
}

std::string_view trimWhiteSpace(std::string_view text) {
  std::size_t end = 0;
  while (!text.empty() && whiteSpaceAt(text, 0, end))
    text.remove_prefix(std::min(end, text.size()));
  while (!text.empty()) {
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 &&
           isUtf8Continuation(static_cast<unsigned char>(text[start]))) {
      --start;
    }
    // The last character must end the text, or it is a fragment and not white space.
    if (!whiteSpaceAt(text, start, end) || end != text.size()) break;
    text.remove_suffix(text.size() - start);
  }
  return text;
}

}  // namespace

bool isValidEmail(std::string_view email) {
  const std::string_view t = trimWhiteSpace(email);
  if (t.empty() || t.back() == '.') return false;
  if (t.find('"') != std::string_view::npos || t.find('<') != std::string_view::npos) return false;
  const std::size_t at = t.find('@');
  if (at == std::string_view::npos || t.find('@', at + 1) != std::string_view::npos) return false;
  return at != 0 && at != t.size() - 1;
}

}  // namespace habitaro
