#pragma once

// Canonical Huffman tables as BasisLZ sends them: the code lengths of up to 16383 symbols,
// themselves run-length and Huffman coded as in Deflate's dynamic blocks, codes assigned as
// Deflate assigns them (most significant code bit sent first).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/basis/bit_reader.h"

namespace habitaro::basis {

class HuffmanTable {
 public:
  static constexpr unsigned kMaxCodeLength = 16;

  HuffmanTable() = default;
  // From each symbol's code length (0: unused). Over-subscribed lengths are a fault.
  HuffmanTable(const std::vector<std::uint8_t>& lengths, const std::string& where);

  // Reads one symbol; a code no symbol has is a fault naming `where`.
  std::uint32_t decode(BitWindow& bits, const std::string& where) const {
    const Entry entry = fast_[bits.peek(fastBits_)];
    if (entry.length != 0) [[likely]] {
      bits.skip(entry.length);
      return entry.symbol;
    }
    const Entry longer = decodeLong(bits.peek(kMaxCodeLength), where);
    bits.skip(longer.length);
    return longer.symbol;
  }
  std::uint32_t decode(BitReader& bits) const { return decode(bits.window(), bits.where()); }

 private:
  struct Entry {
    std::uint16_t symbol = 0;
    std::uint8_t length = 0;  // 0: no symbol has the code
  };

  // Codes up to kFastBits long are looked up from the next bits at once (a table that stays in
  // the first-level cache); longer ones are found from the canonical code ranges.
  static constexpr unsigned kFastBits = 12;
  // The symbol of a code longer than the table's from the next 16 bits (the first lowest).
  Entry decodeLong(std::uint32_t next, const std::string& where) const;

  unsigned fastBits_ = 0;  // the longest code, at most kFastBits
  std::vector<Entry> fast_ = std::vector<Entry>(1);
  std::array<std::uint32_t, kMaxCodeLength + 1> firstCode_{};   // each length's first code
  std::array<std::uint32_t, kMaxCodeLength + 1> firstIndex_{};  // its first symbol in sorted_
  std::array<std::uint16_t, kMaxCodeLength + 1> counts_{};
  std::vector<std::uint16_t> sorted_;  // symbols by code length, then by value
};

// A table sent with the header of `read_huffman_table`.
HuffmanTable readHuffmanTable(BitReader& bits);

}  // namespace habitaro::basis
