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

// The slice's blocks in raster order, every reference checked against its codebook.
std::vector<BlockRef> decodeSlice(const Etc1sCodebooks& books, std::span<const std::uint8_t> slice,
                                  std::uint32_t blocksX, std::uint32_t blocksY,
                                  const std::string& where);

}  // namespace habitaro::basis
