#pragma once

// PNG files written byte by byte, so the decoders meet files they did not produce themselves.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace habitaro::testing {

// The CRC-32 of PNG chunks, written out here rather than taken from a library the decoders use.
inline std::uint32_t pngCrc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline void appendBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline void appendPngChunk(std::vector<std::uint8_t>& file, std::string_view type,
                           std::span<const std::uint8_t> data) {
  appendBigEndian32(file, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = file.size();
  file.insert(file.end(), type.begin(), type.end());
  file.insert(file.end(), data.begin(), data.end());
  appendBigEndian32(file, pngCrc32(std::span(file).subspan(typeAt)));
}

struct PngHeader {
  std::uint32_t width, height;
  std::uint8_t bitDepth, colorType, interlace = 0;
};

// The signature and the header chunk.
inline std::vector<std::uint8_t> pngStart(const PngHeader& header) {
  std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> ihdr;
  appendBigEndian32(ihdr, header.width);
  appendBigEndian32(ihdr, header.height);
  ihdr.insert(ihdr.end(), {header.bitDepth, header.colorType, 0, 0, header.interlace});
  appendPngChunk(file, "IHDR", ihdr);
  return file;
}

}  // namespace habitaro::testing
