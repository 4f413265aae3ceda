#include "platform/json/json_string.h"

#include "platform/ui/utf8.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace habitaro {
namespace {

// What a byte needs: 0 copied as it is, 1 escaped, 2 the start of a multi-byte UTF-8 sequence.
constexpr std::array<std::uint8_t, 256> kByteClass = [] {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 0x20; ++c)
    table[c] = 1;
  table['"'] = 1;
  table['\\'] = 1;
  for (int c = 0x80; c < 0x100; ++c)
    table[c] = 2;
  return table;
}();

void appendEscape(std::string& out, unsigned char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default: {
      constexpr std::string_view kHex = "0123456789abcdef";
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
}

// True when one of the eight bytes is below 0x20, a quote, a backslash or above 0x7F: the bytes
// the byte loop has to look at. Plain text and Base64 skip eight bytes a step.
bool needsAttention(std::uint64_t bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  const auto hasZeroByte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  const std::uint64_t control = (bytes - kOnes * 0x20) & ~bytes & kHighs;
  return ((bytes & kHighs) | control | hasZeroByte(bytes ^ (kOnes * '"')) |
          hasZeroByte(bytes ^ (kOnes * '\\'))) != 0;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  std::size_t runStart = 0;
  std::size_t i = 0;
  while (i < text.size()) {
#if defined(__SSE2__)
    // Sixteen bytes a chunk: as signed bytes, everything below 0x20 and everything above 0x7F is
    // "less than 0x20", so one comparison finds both, two more the quote and the backslash. Four
    // chunks are looked at together, so a long plain run (Base64) takes one branch per 64 bytes.
    const auto special = [&](std::size_t at) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
      return _mm_or_si128(_mm_cmplt_epi8(chunk, _mm_set1_epi8(0x20)),
                          _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('"')),
                                       _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\'))));
    };
    if (i + 64 <= text.size()) {
      const __m128i any = _mm_or_si128(_mm_or_si128(special(i), special(i + 16)),
                                       _mm_or_si128(special(i + 32), special(i + 48)));
      if (_mm_movemask_epi8(any) == 0) {
        i += 64;
        continue;
      }
    }
    if (i + 16 <= text.size() && _mm_movemask_epi8(special(i)) == 0) {
      i += 16;
      continue;
    }
#endif
    if (i + 8 <= text.size()) {
      std::uint64_t bytes;
      std::memcpy(&bytes, text.data() + i, sizeof bytes);
      if (!needsAttention(bytes)) {
        i += 8;
        continue;
      }
    }
    const std::uint8_t kind = kByteClass[static_cast<unsigned char>(text[i])];
    if (kind == 0) {
      ++i;
      continue;
    }
    if (kind == 2) {
      // An ill-formed sequence is replaced byte by byte.
      const int length = utf8SequenceLength(text, i);
      if (length > 0) {
        i += static_cast<std::size_t>(length);
        continue;
      }
    }
    out.append(text, runStart, i - runStart);
    if (kind == 1) {
      appendEscape(out, static_cast<unsigned char>(text[i]));
    } else {
      out += "\xEF\xBF\xBD";  // U+FFFD for a byte that starts no valid sequence
    }
    runStart = ++i;
  }
  out.append(text, runStart, text.size() - runStart);
  out += '"';
}

}  // namespace habitaro
