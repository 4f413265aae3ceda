#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace habitaro {

// Text in the UI is UTF-8 and counted in code points ("characters"): a caret or a limit never
// splits a multi-byte sequence. Combining marks count as characters of their own.

// A byte that continues a multi-byte sequence rather than starting a character.
constexpr bool isUtf8Continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Replaces every ill-formed sequence (stray continuation bytes, truncated, overlong or surrogate
// encodings, values past U+10FFFF) with U+FFFD, one per maximal invalid prefix.
std::string sanitizeUtf8(std::string_view text);
// Length in bytes of the well-formed sequence at `at`; for an ill-formed one, its longest valid
// prefix negated (at least 1 byte). Follows the well-formed byte table of Unicode 3.9.
int utf8SequenceLength(std::string_view text, std::size_t at);
// The code point at `at` of well-formed UTF-8, moving `at` past it.
char32_t decodeUtf8(std::string_view text, std::size_t& at);
// Characters in well-formed UTF-8.
std::size_t utf8Length(std::string_view text);
// Byte offset where character `index` starts; text.size() when index is at or past the end.
std::size_t utf8Offset(std::string_view text, std::size_t index);

}  // namespace habitaro
