#include "pages/accounts/email_check.h"

#include <algorithm>
#include <cstdint>

namespace habitaro {
namespace {

bool isWhiteSpace(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Code point of the well-formed sequence of `length` bytes at `at`. Input fields hold sanitised
// UTF-8; a stray byte elsewhere decodes to something that is not white space.
std::uint32_t decodeAt(std::string_view text, std::size_t at, std::size_t length) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
  switch (length) {
    case 1:
      return byte(0);
    case 2:
      return ((byte(0) & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
    case 3:
      return ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
    default:
      return ((byte(0) & 0x07u) << 18) | ((byte(1) & 0x3Fu) << 12) | ((byte(2) & 0x3Fu) << 6) |
             (byte(3) & 0x3Fu);
  }
}

std::size_t sequenceLength(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

std::string_view trimWhiteSpace(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length =
        std::min(sequenceLength(static_cast<std::uint8_t>(text.front())), text.size());
    if (!isWhiteSpace(decodeAt(text, 0, length))) break;
    text.remove_prefix(length);
  }
  while (!text.empty()) {
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 &&
           (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) {
      --start;
    }
    const std::size_t length = text.size() - start;
    if (sequenceLength(static_cast<std::uint8_t>(text[start])) != length ||
        !isWhiteSpace(decodeAt(text, start, length))) {
      break;
    }
    text.remove_suffix(length);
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
