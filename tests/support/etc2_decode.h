#pragma once

// A reference reader of the ETC2 blocks the transcoders write (ETC1 individual and differential
// blocks, EAC alpha), written from the format's description, so tests can check the block bits
// and not only the CPU path. T, H and planar blocks are not needed and read as magenta.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace habitaro::testing {

// Texel (x, y) of a 4x4 block as RGBA, y from the top.
inline std::array<std::uint8_t, 4> etc1Texel(const std::uint8_t* block, int x, int y) {
  static constexpr int kModifiers[8][2] = {{2, 8},   {5, 17},  {9, 29},   {13, 42},
                                           {18, 60}, {24, 80}, {33, 106}, {47, 183}};
  std::uint64_t word = 0;
  for (int i = 0; i < 8; ++i)
    word = word << 8 | block[i];
  const bool differential = (word >> 33) & 1;
  const bool flip = (word >> 32) & 1;
  const bool second = flip ? y >= 2 : x >= 2;
  int colour[3];
  for (int c = 0; c < 3; ++c) {
    const int shift = 59 - 8 * c;
    if (differential) {
      const int base = static_cast<int>((word >> shift) & 31);
      int delta = static_cast<int>((word >> (shift - 3)) & 7);
      if (delta >= 4) delta -= 8;
      const int value = second ? base + delta : base;
      if (value < 0 || value > 31) return {255, 0, 255, 255};
      colour[c] = (value << 3) | (value >> 2);
    } else {
      // Individual mode: two 4:4:4 colours, the first half's nibble above the second's.
      const int nibble = static_cast<int>((word >> (second ? 56 - 8 * c : 60 - 8 * c)) & 15);
      colour[c] = nibble * 17;
    }
  }
  const int table = static_cast<int>((word >> (second ? 34 : 37)) & 7);
  const int pixel = x * 4 + y;
  const int msb = static_cast<int>((word >> (16 + pixel)) & 1);
  const int lsb = static_cast<int>((word >> pixel) & 1);
  const int modifier = kModifiers[table][lsb] * (msb ? -1 : 1);
  std::array<std::uint8_t, 4> texel{};
  for (int c = 0; c < 3; ++c)
    texel[static_cast<std::size_t>(c)] =
        static_cast<std::uint8_t>(std::clamp(colour[c] + modifier, 0, 255));
  texel[3] = 255;
  return texel;
}

inline std::uint8_t eacTexel(const std::uint8_t* block, int x, int y) {
  static constexpr int kModifiers[16][8] = {
      {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12},
      {-2, -5, -8, -13, 1, 4, 7, 12}, {-2, -4, -6, -13, 1, 3, 5, 12},
      {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},
      {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},
      {-2, -6, -8, -10, 1, 5, 7, 9},  {-2, -5, -8, -10, 1, 4, 7, 9},
      {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
      {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},
      {-4, -6, -8, -9, 3, 5, 7, 8},   {-3, -5, -7, -9, 2, 4, 6, 8}};
  std::uint64_t word = 0;
  for (int i = 0; i < 8; ++i)
    word = word << 8 | block[i];
  const int base = static_cast<int>(word >> 56);
  const int multiplier = static_cast<int>((word >> 52) & 15);
  const int table = static_cast<int>((word >> 48) & 15);
  const int pixel = x * 4 + y;
  const int index = static_cast<int>((word >> (45 - 3 * pixel)) & 7);
  return static_cast<std::uint8_t>(
      std::clamp(base + kModifiers[table][index] * multiplier, 0, 255));
}

// A whole level of `blockBytes`-byte blocks (8: ETC2 RGB, 16: EAC + ETC2) as RGBA rows, top first.
inline std::vector<std::uint8_t> decodeEtc2Level(const std::vector<std::uint8_t>& blocks, int width,
                                                 int height, int blockBytes) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  const int across = (width + 3) / 4;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* block =
          blocks.data() + static_cast<std::size_t>((y / 4) * across + x / 4) * blockBytes;
      const std::uint8_t* colour = blockBytes == 16 ? block + 8 : block;
      std::array<std::uint8_t, 4> texel = etc1Texel(colour, x % 4, y % 4);
      if (blockBytes == 16) texel[3] = eacTexel(block, x % 4, y % 4);
      std::copy(texel.begin(), texel.end(),
                rgba.begin() + (static_cast<std::size_t>(y) * width + x) * 4);
    }
  }
  return rgba;
}

}  // namespace habitaro::testing
