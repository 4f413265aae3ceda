#pragma once

// Bits of a BasisLZ stream, least significant bit of each byte first. Reading past the end is a
// fault naming `where`: a valid stream never needs bits it does not have.

#include <cstdint>
#include <span>
#include <string>

#include "platform/image/basis/basis_fault.h"

namespace habitaro::basis {

class BitReader {
 public:
  BitReader(std::span<const std::uint8_t> bytes, std::string where)
      : bytes_(bytes), where_(std::move(where)) {}

  std::uint32_t bit() {
    if (at_ >= bytes_.size() * 8) fail(where_ + ": the data ends early");
    const std::uint32_t value = (bytes_[at_ >> 3] >> (at_ & 7)) & 1;
    ++at_;
    return value;
  }

  // `count` bits, up to 32, the first read the lowest.
  std::uint32_t bits(unsigned count) {
    if (count > bytes_.size() * 8 - std::min<std::uint64_t>(at_, bytes_.size() * 8)) {
      fail(where_ + ": the data ends early");
    }
    std::uint32_t value = 0;
    for (unsigned i = 0; i < count; ++i) {
      value |= static_cast<std::uint32_t>((bytes_[at_ >> 3] >> (at_ & 7)) & 1) << i;
      ++at_;
    }
    return value;
  }

  // Variable-length numbers sent in chunks of `chunkBits` data bits and a continue bit.
  std::uint32_t vlc(unsigned chunkBits) {
    std::uint32_t value = 0;
    for (unsigned shift = 0;; shift += chunkBits) {
      if (shift >= 32) fail(where_ + ": a variable-length number is too long");
      const std::uint32_t chunk = bits(chunkBits + 1);
      value |= (chunk & ((1u << chunkBits) - 1)) << shift;
      if ((chunk >> chunkBits) == 0) return value;
    }
  }

  const std::string& where() const { return where_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint64_t at_ = 0;
  std::string where_;
};

}  // namespace habitaro::basis
