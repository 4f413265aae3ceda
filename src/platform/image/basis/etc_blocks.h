#pragma once

// ETC1S blocks written as ETC2 (an ETC1 differential block with no colour difference, which ETC2
// decoders read as ETC1), alpha as EAC blocks fitted to the four shades an ETC1S alpha endpoint
// can give, and texels for the CPU.

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/image/basis/etc1s.h"

namespace habitaro::basis {

// The ETC1 modifier pair (small, large) of each intensity table.
inline constexpr std::array<std::array<int, 2>, 8> kEtc1Modifiers{
    {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}}};

inline int expand5(int value) {
  return (value << 3) | (value >> 2);
}

// The four shades of an endpoint's channel, selector 0 (darkest) to 3.
std::array<std::uint8_t, 4> shades(int channel5, int intensity);

// The ETC1 block of one endpoint and one selector set, in its 8 bytes.
class Etc1Writer {
 public:
  explicit Etc1Writer(const Etc1sCodebooks& books);
  void write(BlockRef block, std::uint8_t* out) const {
    // ETC words are big-endian.
    const std::uint64_t word =
        std::uint64_t{endpointWords_[block.endpoint]} << 32 | selectorWords_[block.selector];
    const std::uint64_t bytes = __builtin_bswap64(word);
    std::memcpy(out, &bytes, 8);
  }

 private:
  std::vector<std::uint32_t> endpointWords_;  // the upper half of each endpoint's block
  std::vector<std::uint32_t> selectorWords_;  // the pixel index planes of each selector set
};

// EAC alpha blocks from the alpha slice's endpoints (their green) and selectors. Each endpoint's
// fit is searched the first time a block uses it: colour and alpha share the codebook, and most
// endpoints are the colour's.
class EacWriter {
 public:
  explicit EacWriter(const Etc1sCodebooks& books);
  void write(BlockRef block, std::uint8_t* out);

 private:
  struct Fit {
    std::uint64_t header = 0;             // base, multiplier and table in the top 16 bits
    std::array<std::uint8_t, 4> index{};  // the EAC index each ETC1S selector becomes
    bool found = false;
  };
  static Fit fitOf(const Endpoint& endpoint);
  std::vector<Fit> fits_;
  const Etc1sCodebooks& books_;
};

}  // namespace habitaro::basis
