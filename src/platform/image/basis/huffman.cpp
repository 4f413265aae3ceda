/*
 * Builds canonical Huffman tables from code lengths and reads those lengths from a BasisLZ stream.
 * Codes of up to fastBits_ bits are found through a direct lookup table; decodeLong() finds longer
 * ones by comparing against each length's range of codes. readHuffmanTable() builds two tables: a
 * small one that decodes the code lengths, then the one it returns.
 */
#include "platform/image/basis/huffman.h"

#include <algorithm>
#include <string>

namespace habitaro::basis {

HuffmanTable::HuffmanTable(const std::vector<std::uint8_t>& lengths, const std::string& where) {
  std::array<std::uint16_t, kMaxCodeLength + 1> counts{};
  for (const std::uint8_t length : lengths) {
    if (length > kMaxCodeLength) fail(where + ": a code longer than 16 bits");
    ++counts[length];
    fastBits_ = std::max<unsigned>(fastBits_, std::min<unsigned>(length, kFastBits));
  }
  // Length 0 marks a symbol without a code; counted, such symbols would push up the first code of
  // length 1.
  counts[0] = 0;
  fast_.assign(std::size_t{1} << fastBits_, Entry{});
  // Each length may hold at most what the shorter ones left free.
  int left = 1;
  for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
    // Three codes of length 1 leave 2 - 3 = -1 and fail. Codes left over at the end are accepted.
    left = left * 2 - counts[length];
    if (left < 0) fail(where + ": the code lengths are over-subscribed");
  }
  // Canonical codes, each length's first code following the shorter ones. Codes arrive first
  // bit first, so the table is indexed by the code bit-reversed, once for every value of the
  // bits after it.
  std::array<std::uint32_t, kMaxCodeLength + 1> nextCode{};
  std::uint32_t code = 0;
  for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
    // Lengths 1, 2, 3, 3 give the codes 0, 10, 110 and 111: the first of length 3 is (2 + 1) << 1
    // = 6.
    code = (code + counts[length - 1]) << 1;
    nextCode[length] = code;
  }
  counts_ = counts;
  std::uint32_t index = 0;
  for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
    firstCode_[length] = nextCode[length];
    firstIndex_[length] = index;
    index += counts[length];
  }
  sorted_.resize(index);
  for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    const unsigned length = lengths[symbol];
    if (length == 0) continue;
    const std::uint32_t symbolCode = nextCode[length]++;
    // Symbols end up ordered by length, then by code, so a code's distance from its length's first
    // code locates its symbol.
    sorted_[firstIndex_[length] + symbolCode - firstCode_[length]] =
        static_cast<std::uint16_t>(symbol);
    if (length > fastBits_) continue;
    std::uint32_t reversed = 0;
    for (unsigned i = 0; i < length; ++i)
      reversed |= ((symbolCode >> i) & 1) << (length - 1 - i);
    for (std::uint32_t rest = 0; rest < (1u << (fastBits_ - length)); ++rest) {
      // With fastBits_ at 3, code 10 reverses to 01 and fills slots 1 and 5, whatever the third
      // bit is.
      fast_[reversed | (rest << length)] = {static_cast<std::uint16_t>(symbol),
                                            static_cast<std::uint8_t>(length)};
    }
  }
}

HuffmanTable::Entry HuffmanTable::decodeLong(std::uint32_t next, const std::string& where) const {
  // The code's bits, first one highest: the order codes are assigned in.
  std::uint32_t code = 0;
  for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
    code = code << 1 | ((next >> (length - 1)) & 1);
    if (length <= fastBits_) continue;
    // The subtraction is unsigned, so a code below the first wraps to a huge number and this one
    // comparison checks both ends of the range.
    if (code - firstCode_[length] < counts_[length]) {
      return {sorted_[firstIndex_[length] + code - firstCode_[length]],
              static_cast<std::uint8_t>(length)};
    }
  }
  fail(where + ": a Huffman code no symbol has");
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
  // Lengths not sent stay 0, leaving those symbols without a code.
  for (std::uint32_t i = 0; i < codeLengthCodes; ++i)
    codeLengthLengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(bits.bits(3));
  const HuffmanTable codeLengths(codeLengthLengths, where);
  std::vector<std::uint8_t> lengths;
  lengths.reserve(total);
  // Each pass adds at least one length or faults, so the loop ends even when the stream has run
  // out and reads zeros.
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
      // Symbol 17 stands for 3 to 10 zero lengths and 18 for 11 to 138; 19 repeats the last length
      // 3 to 6 times and 20 repeats it 7 to 134 times.
      run = bits.bits(7) + 11;
    } else {
      if (lengths.empty() || lengths.back() == 0) {
        fail(where + ": a repeat of no code length");
      }
      value = lengths.back();
      run = symbol == 19 ? bits.bits(2) + 3 : bits.bits(7) + 7;
    }
    // The loop condition keeps the size below total, so this subtraction can't wrap.
    if (run > total - lengths.size()) fail(where + ": code lengths run past the symbols");
    lengths.insert(lengths.end(), run, value);
  }
  bits.requireWithin();
  return HuffmanTable(lengths, where);
}

}  // namespace habitaro::basis
