#include "platform/image/basis/etc1s.h"

namespace habitaro::basis {
namespace {

std::vector<Endpoint> readEndpoints(std::span<const std::uint8_t> data, std::uint32_t count) {
  BitReader bits(data, "BasisLZ endpoint codebook");
  const HuffmanTable colourDeltas[3] = {readHuffmanTable(bits), readHuffmanTable(bits),
                                        readHuffmanTable(bits)};
  const HuffmanTable intensityDeltas = readHuffmanTable(bits);
  const bool grey = bits.bit() != 0;
  // Deltas are coded with a table chosen by the value they are added to.
  const auto next = [&](std::uint8_t previous) {
    const HuffmanTable& table = colourDeltas[previous <= 9 ? 0 : previous <= 21 ? 1 : 2];
    return static_cast<std::uint8_t>((previous + table.decode(bits)) & 31);
  };
  std::vector<Endpoint> endpoints(count);
  Endpoint previous{16, 16, 16, 0};
  for (Endpoint& endpoint : endpoints) {
    endpoint.intensity =
        static_cast<std::uint8_t>((previous.intensity + intensityDeltas.decode(bits)) & 7);
    if (grey) {
      endpoint.r = endpoint.g = endpoint.b = next(previous.r);
    } else {
      endpoint.r = next(previous.r);
      endpoint.g = next(previous.g);
      endpoint.b = next(previous.b);
    }
    previous = endpoint;
  }
  bits.requireWithin();
  return endpoints;
}

std::vector<SelectorSet> readSelectors(std::span<const std::uint8_t> data, std::uint32_t count) {
  BitReader bits(data, "BasisLZ selector codebook");
  if (bits.bits(2) != 0) fail(bits.where() + ": global selector codebooks are not supported");
  const bool raw = bits.bit() != 0;
  std::vector<SelectorSet> selectors(count);
  if (raw) {
    for (SelectorSet& set : selectors) {
      for (std::uint8_t& row : set)
        row = static_cast<std::uint8_t>(bits.bits(8));
    }
    bits.requireWithin();
    return selectors;
  }
  const HuffmanTable deltas = readHuffmanTable(bits);
  for (std::uint8_t& row : selectors[0])
    row = static_cast<std::uint8_t>(bits.bits(8));
  for (std::size_t i = 1; i < selectors.size(); ++i) {
    for (std::size_t row = 0; row < 4; ++row) {
      const std::uint32_t delta = deltas.decode(bits);
      if (delta > 255) fail(bits.where() + ": a selector delta beyond a byte");
      selectors[i][row] = static_cast<std::uint8_t>(delta ^ selectors[i - 1][row]);
    }
  }
  bits.requireWithin();
  return selectors;
}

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

}  // namespace

Etc1sCodebooks readCodebooks(const ktx2::BasisGlobalData& global) {
  Etc1sCodebooks books;
  books.endpoints = readEndpoints(global.endpoints, global.endpointCount);
  books.selectors = readSelectors(global.selectors, global.selectorCount);
  BitReader bits(global.tables, "BasisLZ slice tables");
  books.endpointPredictions = readHuffmanTable(bits);
  books.endpointDeltas = readHuffmanTable(bits);
  books.selectorSymbols = readHuffmanTable(bits);
  books.selectorRuns = readHuffmanTable(bits);
  books.selectorHistorySize = bits.bits(13);
  bits.requireWithin();
  return books;
}

std::vector<BlockRef> decodeSlice(const Etc1sCodebooks& books, std::span<const std::uint8_t> slice,
                                  std::uint32_t blocksX, std::uint32_t blocksY,
                                  const std::string& where) {
  constexpr std::uint32_t kPredictionRepeatSymbol = 4 * 4 * 4 * 4;
  constexpr std::uint32_t kMinPredictionRepeat = 3;
  constexpr std::uint32_t kMinSelectorRun = 3;
  constexpr std::uint32_t kLongSelectorRunSymbol = 63;
  BitReader bits(slice, where);
  const std::uint32_t endpointCount = static_cast<std::uint32_t>(books.endpoints.size());
  const std::uint32_t selectorCount = static_cast<std::uint32_t>(books.selectors.size());
  const std::uint32_t runSymbol = selectorCount + books.selectorHistorySize;
  SelectorHistory history(books.selectorHistorySize);
  std::vector<BlockRef> blocks(static_cast<std::size_t>(blocksX) * blocksY);
  // Each even row's 2x2 groups carry a prediction symbol, two bits a block; the odd row below
  // uses the upper half of it.
  std::vector<std::uint8_t> oddRowPredictions((blocksX + 1) / 2);
  std::uint32_t predictionBits = 0;
  std::uint32_t previousPrediction = 0;
  std::uint32_t predictionRepeats = 0;
  std::uint32_t previousEndpoint = 0;
  std::uint32_t selectorRun = 0;
  for (std::uint32_t y = 0; y < blocksY; ++y) {
    for (std::uint32_t x = 0; x < blocksX; ++x) {
      if ((x & 1) == 0) {
        if ((y & 1) == 0) {
          if (predictionRepeats > 0) {
            --predictionRepeats;
            predictionBits = previousPrediction;
          } else {
            predictionBits = books.endpointPredictions.decode(bits);
            if (predictionBits == kPredictionRepeatSymbol) {
              predictionRepeats = bits.vlc(4) + kMinPredictionRepeat - 1;
              predictionBits = previousPrediction;
            } else if (predictionBits > kPredictionRepeatSymbol) {
              fail(where + ": endpoint prediction symbol " + std::to_string(predictionBits));
            } else {
              previousPrediction = predictionBits;
            }
          }
          oddRowPredictions[x / 2] = static_cast<std::uint8_t>(predictionBits >> 4);
        } else {
          predictionBits = oddRowPredictions[x / 2];
        }
      }
      const std::uint32_t prediction = predictionBits & 3;
      predictionBits >>= 2;
      std::uint32_t endpoint = 0;
      switch (prediction) {
        case 0:
          if (x == 0)
            fail(where + ": block " + std::to_string(x) + "," + std::to_string(y) +
                 " reuses a left block it has not");
          endpoint = previousEndpoint;
          break;
        case 1:
          if (y == 0)
            fail(where + ": block " + std::to_string(x) + "," + std::to_string(y) +
                 " reuses an upper block it has not");
          endpoint = blocks[(y - 1) * blocksX + x].endpoint;
          break;
        case 2:
          if (x == 0 || y == 0)
            fail(where + ": block " + std::to_string(x) + "," + std::to_string(y) +
                 " reuses an upper left block it has not");
          endpoint = blocks[(y - 1) * blocksX + x - 1].endpoint;
          break;
        default: {
          endpoint = previousEndpoint + books.endpointDeltas.decode(bits);
          if (endpoint >= endpointCount) endpoint -= endpointCount;
          if (endpoint >= endpointCount)
            fail(where + ": endpoint " + std::to_string(endpoint) + " is beyond the codebook");
          break;
        }
      }
      previousEndpoint = endpoint;

      std::uint32_t symbol = selectorCount;  // inside a run: the newest of the history
      if (selectorRun > 0) {
        --selectorRun;
      } else {
        symbol = books.selectorSymbols.decode(bits);
        if (symbol == runSymbol) {
          const std::uint32_t run = books.selectorRuns.decode(bits);
          selectorRun = (run == kLongSelectorRunSymbol ? bits.vlc(7) : run) + kMinSelectorRun - 1;
          symbol = selectorCount;
        } else if (symbol > runSymbol) {
          fail(where + ": selector symbol " + std::to_string(symbol) + " is beyond the codebook");
        }
      }
      std::uint32_t selector = symbol;
      if (symbol >= selectorCount) {
        const std::uint32_t index = symbol - selectorCount;
        if (index >= history.size()) fail(where + ": a selector from an empty history");
        selector = history[index];
        history.use(index);
      } else if (history.size() > 0) {
        history.add(static_cast<std::uint16_t>(selector));
      }
      if (selector >= selectorCount)
        fail(where + ": selector " + std::to_string(selector) + " is beyond the codebook");
      blocks[y * blocksX + x] = {static_cast<std::uint16_t>(endpoint),
                                 static_cast<std::uint16_t>(selector)};
    }
  }
  bits.requireWithin();
  return blocks;
}

}  // namespace habitaro::basis
