#pragma once

// ETC1S as BasisLZ stores it: a codebook of endpoints (a 5:5:5 colour and an intensity table for
// the whole block), a codebook of selector sets (sixteen 2-bit texel selectors), and each slice's
// blocks as references into both, Huffman-coded with predictions from the neighbouring blocks.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/image/basis/huffman.h"
#include "platform/image/ktx2_reader.h"

namespace habitaro::basis {

struct Endpoint {
  std::uint8_t r = 0;  // 5 bits each
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t intensity = 0;  // ETC1 modifier table, 0..7
};

// Four rows, top first; texel x of a row in bits 2x..2x+1. Selector 0 is the darkest shade
// (-large modifier), 3 the brightest (+large).
using SelectorSet = std::array<std::uint8_t, 4>;

struct Etc1sCodebooks {
  std::vector<Endpoint> endpoints;
  std::vector<SelectorSet> selectors;
  HuffmanTable endpointPredictions;
  HuffmanTable endpointDeltas;
  HuffmanTable selectorSymbols;
  HuffmanTable selectorRuns;
  std::uint32_t selectorHistorySize = 0;
};

Etc1sCodebooks readCodebooks(const ktx2::BasisGlobalData& global);

struct BlockRef {
  std::uint16_t endpoint = 0;
  std::uint16_t selector = 0;
};

// Remembers recently used selector sets; a reuse swaps an entry halfway to the front.
class SelectorHistory {
 public:
  explicit SelectorHistory(std::uint32_t size) : values_(size, 0), rover_(size / 2) {}
  std::size_t size() const { return values_.size(); }
  std::uint16_t operator[](std::size_t index) const { return values_[index]; }
  void add(std::uint16_t value) {
    values_[rover_++] = value;
    if (rover_ == values_.size()) rover_ = values_.size() / 2;
  }
  void use(std::size_t index) {
    if (index != 0) std::swap(values_[index / 2], values_[index]);
  }

 private:
  std::vector<std::uint16_t> values_;
  std::size_t rover_;
};

// A slice's blocks a row at a time, top row first, every reference checked against its codebook.
// A colour slice and its alpha slice can be read side by side, a row of each in turn.
class SliceDecoder {
 public:
  SliceDecoder(const Etc1sCodebooks& books, std::span<const std::uint8_t> slice,
               std::uint32_t blocksX, std::uint32_t blocksY, std::string where);
  // The next row, valid until the call after; after the last row the slice must have ended.
  std::span<const BlockRef> nextRow();

 private:
  const Etc1sCodebooks& books_;
  BitReader bits_;
  std::string where_;
  std::uint32_t blocksX_;
  std::uint32_t blocksY_;
  std::uint32_t y_ = 0;
  SelectorHistory history_;
  std::vector<std::uint8_t> oddRowPredictions_;
  std::vector<BlockRef> row_;
  std::vector<BlockRef> above_;
  std::uint32_t previousPrediction_ = 0;
  std::uint32_t predictionRepeats_ = 0;
  std::uint32_t previousEndpoint_ = 0;
  std::uint32_t selectorRun_ = 0;
};

}  // namespace habitaro::basis
