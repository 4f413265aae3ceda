#pragma once

// Canonical Huffman tables as BasisLZ sends them: the code lengths of up to 16383 symbols,
// themselves run-length and Huffman coded as in Deflate's dynamic blocks, codes assigned as
// Deflate assigns them.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/image/basis/bit_reader.h"

namespace habitaro::basis {

class HuffmanTable {
 public:
  static constexpr unsigned kMaxCodeLength = 16;

  HuffmanTable() = default;
  // From each symbol's code length (0: unused). Over-subscribed lengths are a fault.
  HuffmanTable(const std::vector<std::uint8_t>& lengths, const std::string& where);

  // Reads one symbol; a code no symbol has is a fault.
  std::uint32_t decode(BitReader& bits) const;
  std::size_t symbols() const { return symbolCount_; }

 private:
  std::array<std::uint16_t, kMaxCodeLength + 1> counts_{};
  std::vector<std::uint16_t> sorted_;  // symbols by code length, then by value
  std::size_t symbolCount_ = 0;
};

// A table sent with the header of `read_huffman_table`.
HuffmanTable readHuffmanTable(BitReader& bits);

}  // namespace habitaro::basis
