#pragma once

// Bits of a BasisLZ stream, least significant bit of each byte first, through a 64-bit window so
// Huffman codes can be looked up rather than read a bit at a time. Beyond the end the window
// reads zeros; having taken bits the stream does not have is a fault naming `where`, which
// requireWithin() raises (every reader calls it when done, and the loops that read are bounded by
// what they decode, so the zeros never run on). A valid stream never needs bits it does not have.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "platform/image/basis/basis_fault.h"

namespace habitaro::basis {

// The window and its place in the stream, as plain values: a decoding loop copies it into a local
// so its state stays in registers, and copies it back when done. Nothing here raises a fault.
class BitWindow {
 public:
  explicit BitWindow(std::span<const std::uint8_t> bytes)
      : data_(bytes.data()), size_(bytes.size()) {}

  // The next `count` bits (up to 32) without taking them; zeros past the end.
  std::uint32_t peek(unsigned count) {
    if (windowBits_ < count) refill();
    return static_cast<std::uint32_t>(window_ & ((std::uint64_t{1} << count) - 1));
  }

  void skip(unsigned count) {
    taken_ += count;
    window_ >>= count;
    windowBits_ -= count;
  }

  // `count` bits, up to 32, the first read the lowest.
  std::uint32_t bits(unsigned count) {
    const std::uint32_t value = peek(count);
    skip(count);
    return value;
  }

  // True once more bits were taken than the stream has.
  bool overran() const { return taken_ > std::uint64_t{size_} * 8; }

 private:
  void refill() {
    if (size_ - std::min(next_, size_) >= 8) {
      // Eight bytes at once; only the whole bytes that fit are counted in. The bits above them
      // are the stream's next ones, so the next refill ORs in the same values again.
      std::uint64_t word = 0;
      std::memcpy(&word, data_ + next_, 8);
      window_ |= word << windowBits_;
      const unsigned taken = (63 - windowBits_) / 8;
      next_ += taken;
      windowBits_ += taken * 8;
      return;
    }
    while (windowBits_ <= 56) {
      const std::uint64_t byte = next_ < size_ ? data_[next_] : 0;
      ++next_;
      window_ |= byte << windowBits_;
      windowBits_ += 8;
    }
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;      // the next byte to enter the window
  std::uint64_t window_ = 0;  // bits not yet taken, the next one lowest
  unsigned windowBits_ = 0;
  std::uint64_t taken_ = 0;  // bits taken so far, past the end too
};

// Variable-length numbers sent in chunks of `chunkBits` data bits and a continue bit.
inline std::uint32_t readVlc(BitWindow& bits, unsigned chunkBits, const std::string& where) {
  std::uint32_t value = 0;
  for (unsigned shift = 0;; shift += chunkBits) {
    if (shift >= 32) fail(where + ": a variable-length number is too long");
    const std::uint32_t chunk = bits.bits(chunkBits + 1);
    value |= (chunk & ((1u << chunkBits) - 1)) << shift;
    if ((chunk >> chunkBits) == 0) return value;
  }
}

class BitReader {
 public:
  BitReader(std::span<const std::uint8_t> bytes, std::string where)
      : window_(bytes), where_(std::move(where)) {}

  std::uint32_t peek(unsigned count) { return window_.peek(count); }
  void skip(unsigned count) { window_.skip(count); }
  std::uint32_t bits(unsigned count) { return window_.bits(count); }
  std::uint32_t bit() { return bits(1); }
  std::uint32_t vlc(unsigned chunkBits) { return readVlc(window_, chunkBits, where_); }

  void requireWithin() const {
    if (window_.overran()) fail(where_ + ": the data ends early");
  }

  BitWindow& window() { return window_; }
  const std::string& where() const { return where_; }

 private:
  BitWindow window_;
  std::string where_;
};

}  // namespace habitaro::basis
