#include "platform/image/basis/huffman.h"

#include <string>

namespace habitaro::basis {

HuffmanTable::HuffmanTable(const std::vector<std::uint8_t>& lengths, const std::string& where)
    : symbolCount_(lengths.size()) {
  for (const std::uint8_t length : lengths) {
    if (length > kMaxCodeLength) fail(where + ": a code longer than 16 bits");
    ++counts_[length];
  }
  counts_[0] = 0;
  // Each length may hold at most what the shorter ones left free.
  int left = 1;
  for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
    left = left * 2 - counts_[length];
    if (left < 0) fail(where + ": the code lengths are over-subscribed");
  }
  std::array<std::uint16_t, kMaxCodeLength + 2> first{};
  for (unsigned length = 1; length <= kMaxCodeLength; ++length)
    first[length + 1] = static_cast<std::uint16_t>(first[length] + counts_[length]);
  sorted_.resize(first[kMaxCodeLength + 1]);
  for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    if (lengths[symbol] != 0)
      sorted_[first[lengths[symbol]]++] = static_cast<std::uint16_t>(symbol);
  }
}

std::uint32_t HuffmanTable::decode(BitReader& bits) const {
  if (sorted_.empty()) fail(bits.where() + ": a symbol from an empty Huffman table");
  // Codes arrive first bit first, most significant bit of the code first, as in Deflate.
  int code = 0;
  int first = 0;
  int index = 0;
  for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
    code |= static_cast<int>(bits.bit());
    const int count = counts_[length];
    if (code - first < count) return sorted_[static_cast<std::size_t>(index + code - first)];
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  fail(bits.where() + ": a Huffman code no symbol has");
}

HuffmanTable readHuffmanTable(BitReader& bits) {
  static constexpr std::uint8_t kCodeLengthOrder[21] = {17, 18, 19, 20, 0,  8, 7,  9, 6,  10, 5,
                                                        11, 4,  12, 3,  13, 2, 14, 1, 15, 16};
  const std::string& where = bits.where();
  const std::uint32_t total = bits.bits(14);
  if (total == 0) fail(where + ": a Huffman table of no symbols");
  const std::uint32_t codeLengthCodes = bits.bits(5);
  if (codeLengthCodes < 1 || codeLengthCodes > 21) {
    fail(where + ": " + std::to_string(codeLengthCodes) + " code length codes");
  }
  std::vector<std::uint8_t> codeLengthLengths(21, 0);
  for (std::uint32_t i = 0; i < codeLengthCodes; ++i)
    codeLengthLengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(bits.bits(3));
  const HuffmanTable codeLengths(codeLengthLengths, where);
  std::vector<std::uint8_t> lengths;
  lengths.reserve(total);
  while (lengths.size() < total) {
    const std::uint32_t symbol = codeLengths.decode(bits);
    std::uint32_t run = 0;
    std::uint8_t value = 0;
    if (symbol <= 16) {
      lengths.push_back(static_cast<std::uint8_t>(symbol));
      continue;
    } else if (symbol == 17) {
      run = bits.bits(3) + 3;
    } else if (symbol == 18) {
      run = bits.bits(7) + 11;
    } else {
      if (lengths.empty() || lengths.back() == 0) {
        fail(where + ": a repeat of no code length");
      }
      value = lengths.back();
      run = symbol == 19 ? bits.bits(2) + 3 : bits.bits(7) + 7;
    }
    if (run > total - lengths.size()) fail(where + ": code lengths run past the symbols");
    lengths.insert(lengths.end(), run, value);
  }
  return HuffmanTable(lengths, where);
}

}  // namespace habitaro::basis
