/*
 * Turns block references into 8-byte ETC1 colour blocks and EAC alpha blocks. Etc1Writer converts
 * both codebooks up front, so writing a block only joins two words. EacWriter searches for an
 * endpoint's fit when a block first needs it and caches it, so its write() changes state and its
 * codebooks must outlive it. References index the tables unchecked and must come from the
 * codebooks the writer was built with.
 */
#include "platform/image/basis/etc_blocks.h"

#include <algorithm>
#include <climits>

namespace habitaro::basis {
namespace {

// ETC1 pixel index bits (msb << 1 | lsb) of each ETC1S selector, darkest first.
constexpr std::array<std::uint32_t, 4> kPixelIndexOfSelector{3, 2, 0, 1};

// The row number goes into the block as its table number, so the order is fixed. In each row entry
// 3 is the lowest and entry 7 the highest, which fitOf() relies on.
constexpr std::array<std::array<int, 8>, 16> kEacModifiers{{
    {-3, -6, -9, -15, 2, 5, 8, 14},
    {-3, -7, -10, -13, 2, 6, 9, 12},
    {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12},
    {-3, -6, -8, -12, 2, 5, 7, 11},
    {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10},
    {-3, -5, -8, -11, 2, 4, 7, 10},
    {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},
    {-2, -4, -8, -10, 1, 3, 7, 9},
    {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},
    {-1, -2, -3, -10, 0, 1, 2, 9},
    {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8},
}};

void storeBigEndian(std::uint64_t word, std::uint8_t* out) {
  for (int i = 0; i < 8; ++i)
    out[i] = static_cast<std::uint8_t>(word >> (56 - 8 * i));
}

int clampByte(int value) {
  return std::clamp(value, 0, 255);
}

}  // namespace

// Channel 16 expands to 132; intensity 0 then gives 124, 130, 134 and 140, while intensity 7
// clamps at both ends to 0, 85, 179 and 255.
std::array<std::uint8_t, 4> shades(int channel5, int intensity) {
  const int base = expand5(channel5);
  const auto [small, large] = kEtc1Modifiers[static_cast<std::size_t>(intensity)];
  return {static_cast<std::uint8_t>(clampByte(base - large)),
          static_cast<std::uint8_t>(clampByte(base - small)),
          static_cast<std::uint8_t>(clampByte(base + small)),
          static_cast<std::uint8_t>(clampByte(base + large))};
}

Etc1Writer::Etc1Writer(const Etc1sCodebooks& books) {
  endpointWords_.reserve(books.endpoints.size());
  for (const Endpoint& e : books.endpoints) {
    // Differential mode with zero deltas: both halves share the colour; one table for both.
    endpointWords_.push_back(std::uint32_t{e.r} << 27 | std::uint32_t{e.g} << 19 |
                             std::uint32_t{e.b} << 11 | std::uint32_t{e.intensity} << 5 |
                             std::uint32_t{e.intensity} << 2 | 1u << 1);
  }
  selectorWords_.reserve(books.selectors.size());
  for (const SelectorSet& set : books.selectors) {
    std::uint32_t word = 0;
    for (std::uint32_t y = 0; y < 4; ++y) {
      for (std::uint32_t x = 0; x < 4; ++x) {
        const std::uint32_t index = kPixelIndexOfSelector[(set[y] >> (2 * x)) & 3];
        const std::uint32_t bit = x * 4 + y;  // pixels run down the columns
        // The index's high bit goes to the upper plane and its low bit to the lower: selector 0 at
        // x = 1, y = 2 has index 3 and sets bits 22 and 6.
        word |= (index >> 1) << (16 + bit) | (index & 1) << bit;
      }
    }
    selectorWords_.push_back(word);
  }
}

EacWriter::EacWriter(const Etc1sCodebooks& books) : fits_(books.endpoints.size()), books_(books) {}

EacWriter::Fit EacWriter::fitOf(const Endpoint& e) {
  const std::array<std::uint8_t, 4> wanted = shades(e.g, e.intensity);
  const int low = wanted[0];
  const int high = wanted[3];
  Fit best;
  best.found = true;
  int bestError = INT_MAX;
  // The four shades fix the span; for each table, the multipliers and bases near the ones
  // that span it are tried and each shade takes the nearest of the table's eight values.
  for (int table = 0; table < 16 && bestError > 0; ++table) {
    const auto& modifiers = kEacModifiers[static_cast<std::size_t>(table)];
    const int spread = modifiers[7] - modifiers[3];
    // Rounded division: for shades 0 to 255 table 0 spans 29, so the guess is 269 / 29 = 9 and 8
    // to 10 are tried. A narrow span can round to 0, which the clamp raises to 1.
    const int guess = std::clamp((high - low + spread / 2) / spread, 1, 15);
    for (int multiplier = std::max(1, guess - 1); multiplier <= std::min(15, guess + 1);
         ++multiplier) {
      const int middle = (low + high + 1) / 2;
      for (int base = std::max(0, middle - 3); base <= std::min(255, middle + 3); ++base) {
        std::array<std::uint8_t, 4> index{};
        int error = 0;
        for (std::size_t s = 0; s < 4; ++s) {
          int nearest = INT_MAX;
          for (std::size_t i = 0; i < 8; ++i) {
            // Clamped as a decoder clamps, so the error is measured on the value that will be
            // shown.
            const int value = clampByte(base + modifiers[i] * multiplier);
            const int miss = (value - wanted[s]) * (value - wanted[s]);
            if (miss < nearest) {
              nearest = miss;
              index[s] = static_cast<std::uint8_t>(i);
            }
          }
          error += nearest;
        }
        if (error < bestError) {
          bestError = error;
          // Base 132, multiplier 1 and table 0 make the top 16 bits 0x8410.
          best.header = std::uint64_t(base) << 56 | std::uint64_t(multiplier) << 52 |
                        std::uint64_t(table) << 48;
          best.index = index;
        }
      }
    }
  }
  return best;
}

void EacWriter::write(BlockRef block, std::uint8_t* out) {
  Fit& fit = fits_[block.endpoint];
  if (!fit.found) fit = fitOf(books_.endpoints[block.endpoint]);
  const SelectorSet& set = books_.selectors[block.selector];
  std::uint64_t word = fit.header;
  for (std::uint32_t y = 0; y < 4; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x) {
      const std::uint32_t pixel = x * 4 + y;
      // Three bits a pixel, down the columns: pixel 0 takes bits 45 to 47 and pixel 15 bits 0 to
      // 2, just below the header.
      word |= std::uint64_t{fit.index[(set[y] >> (2 * x)) & 3]} << (45 - 3 * pixel);
    }
  }
  storeBigEndian(word, out);
}

}  // namespace habitaro::basis
