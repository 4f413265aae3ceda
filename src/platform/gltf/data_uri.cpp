/*
 * Turns a data URI into its media type and raw bytes. The text up to the first comma picks the
 * decoder, base64 or percent-encoding, and the rest is the payload. A malformed payload makes the
 * whole result nullopt, so a caller gets complete bytes or none.
 */
#include "platform/gltf/data_uri.h"

#include <array>

namespace habitaro::gltf {
namespace {

constexpr std::array<std::int8_t, 256> makeBase64Table() {
  std::array<std::int8_t, 256> table{};
  // Zero is the value of 'A', so characters outside the alphabet need -1 to be told apart.
  for (auto& entry : table)
    entry = -1;
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i)
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}

constexpr std::array<std::int8_t, 256> kBase64 = makeBase64Table();

std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text) {
  while (!text.empty() && text.back() == '=')
    text.remove_suffix(1);
  // One character left over after groups of four holds 6 bits, too few for a byte.
  if (text.size() % 4 == 1) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3 + 2);
  std::uint32_t accumulator = 0;
  int bits = 0;
  for (const char c : text) {
    const std::int8_t value = kBase64[static_cast<unsigned char>(c)];
    if (value < 0) return std::nullopt;
    // Old bits shift out at the top harmlessly: at most 4 are still unread here. "TQ" gives 19 *
    // 64 + 16 = 1232 with 12 bits, and 1232 >> 4 is the byte 77.
    accumulator = (accumulator << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<std::uint8_t>(accumulator >> bits));
    }
  }
  return bytes;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The URL-encoded form of a data URI: every byte as itself or as "%" and two hex digits.
std::optional<std::vector<std::uint8_t>> decodePercent(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      bytes.push_back(static_cast<std::uint8_t>(text[i]));
      continue;
    }
    // A "%" needs two characters after it, so "%4" at the end fails.
    if (text.size() - i < 3) return std::nullopt;
    const int high = hexDigit(text[i + 1]);
    const int low = hexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    i += 2;
  }
  return bytes;
}

}  // namespace

std::optional<DataUri> decodeDataUri(std::string_view uri) {
  if (!isDataUri(uri)) return std::nullopt;
  const std::size_t comma = uri.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  // Skips the 5 characters of "data:". "data:image/png;base64,TQ" leaves "image/png;base64", later
  // cut to "image/png"; an empty header gives an empty type.
  std::string_view header = uri.substr(5, comma - 5);
  const bool base64 = header.ends_with(";base64");
  if (base64) header.remove_suffix(7);
  const std::string_view payload = uri.substr(comma + 1);
  std::optional<std::vector<std::uint8_t>> bytes =
      base64 ? decodeBase64(payload) : decodePercent(payload);
  if (!bytes) return std::nullopt;
  return DataUri{std::string(header.substr(0, header.find(';'))), std::move(*bytes)};
}

}  // namespace habitaro::gltf
