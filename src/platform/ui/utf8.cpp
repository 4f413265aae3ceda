/*
 * Walks UTF-8 byte by byte to validate, repair, decode and index it. Raw text goes through
 * sanitizeUtf8, which relies on utf8SequenceLength to judge each position; decodeUtf8, utf8Length
 * and utf8Offset do no such checks and count on well-formed input.
 */
#include "platform/ui/utf8.h"

namespace habitaro {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

// Needs at < text.size(), since the lead byte is read unchecked. The sign carries the verdict: E2
// 82 AC gives 3, while E2 82 41 gives -2, as 41 cannot continue the sequence and is left to start
// the next one.
int utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  int length = 0;
  // Only the second byte ever has a narrower range than 80 to BF; the lead byte decides it below.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    const std::size_t next = at + static_cast<std::size_t>(i);
    if (next >= text.size()) return -i;
    const unsigned char b = byte(next);
    const bool inRange = i == 1 ? (b >= low && b <= high) : isUtf8Continuation(b);
    if (!inRange) return -i;
  }
  return length;
}

// The lead byte gives the top bits and each later byte six more: E2 82 AC goes 2, then 0x82, then
// 0x20AC.
char32_t decodeUtf8(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  int length = 1;
  char32_t code = lead;
  if (lead >= 0xF0) {
    length = 4;
    code = lead & 0x07;
  } else if (lead >= 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xC0) {
    length = 2;
    code = lead & 0x1F;
  }
  for (int i = 1; i < length && at + static_cast<std::size_t>(i) < text.size(); ++i) {
    code = (code << 6) | (byte(at + static_cast<std::size_t>(i)) & 0x3F);
  }
  at += static_cast<std::size_t>(length);
  return code;
}

std::string sanitizeUtf8(std::string_view text) {
  std::string out;
  // Only a first guess: one bad byte grows to three, so the result can outgrow it.
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const int length = utf8SequenceLength(text, at);
    if (length > 0) {
      out.append(text.substr(at, static_cast<std::size_t>(length)));
      at += static_cast<std::size_t>(length);
    } else {
      out.append(kReplacement);
      // The length is at least 1 in size either way, so the loop always advances.
      at += static_cast<std::size_t>(-length);
    }
  }
  return out;
}

std::size_t utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    if (!isUtf8Continuation(static_cast<unsigned char>(c))) ++count;
  }
  return count;
}

// For the bytes 61 C3 A9, index 1 gives offset 1 and index 2 gives 3, the end of the text.
std::size_t utf8Offset(std::string_view text, std::size_t index) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isUtf8Continuation(static_cast<unsigned char>(text[i]))) continue;
    if (seen == index) return i;
    ++seen;
  }
  return text.size();
}

}  // namespace habitaro
