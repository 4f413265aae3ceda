/*
 * Decodes the codebooks and Huffman tables of a BasisLZ texture, then turns slices into endpoint
 * and selector references. readCodebooks fills an Etc1sCodebooks that a SliceDecoder keeps by
 * reference, so the codebooks must outlive it. Prediction repeats, selector runs, the selector
 * history and the last endpoint carry over from one nextRow() call to the next, so rows come out
 * strictly in order. Damaged data leaves through fail().
 */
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
    // The same channel of the endpoint before picks the table, and the sum wraps at 32: from 16
    // the middle table is used, and a delta of 20 gives 36 & 31 = 4.
    const HuffmanTable& table = colourDeltas[previous <= 9 ? 0 : previous <= 21 ? 1 : 2];
    return static_cast<std::uint8_t>((previous + table.decode(bits)) & 31);
  };
  std::vector<Endpoint> endpoints(count);
  Endpoint previous{16, 16, 16, 0};
  for (Endpoint& endpoint : endpoints) {
    endpoint.intensity =
        static_cast<std::uint8_t>((previous.intensity + intensityDeltas.decode(bits)) & 7);
    // One delta serves all three channels. Red can stand for them because the starting endpoint is
    // grey too, so the previous channels are equal here.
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
      // The table may have more than 256 symbols; without this check the cast below would silently
      // drop the high bits.
      if (delta > 255) fail(bits.where() + ": a selector delta beyond a byte");
      // Each row is XORed with the same row of the set before: 0xE4 with a delta of 0x05 gives
      // 0xE1.
      selectors[i][row] = static_cast<std::uint8_t>(delta ^ selectors[i - 1][row]);
    }
  }
  bits.requireWithin();
  return selectors;
}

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

// bits_ is declared before where_, so it copies `where` before the text is moved away. Predictions
// for odd rows are kept one per pair of columns, rounded up: 5 blocks need 3 entries.
SliceDecoder::SliceDecoder(const Etc1sCodebooks& books, std::span<const std::uint8_t> slice,
                           std::uint32_t blocksX, std::uint32_t blocksY, std::string where)
    : books_(books),
      bits_(slice, where),
      where_(std::move(where)),
      blocksX_(blocksX),
      blocksY_(blocksY),
      history_(books.selectorHistorySize),
      oddRowPredictions_((blocksX + 1) / 2),
      row_(blocksX),
      above_(blocksX) {}

std::span<const BlockRef> SliceDecoder::nextRow() {
  constexpr std::uint32_t kPredictionRepeatSymbol = 4 * 4 * 4 * 4;
  constexpr std::uint32_t kMinPredictionRepeat = 3;
  constexpr std::uint32_t kMinSelectorRun = 3;
  constexpr std::uint32_t kLongSelectorRunSymbol = 63;
  if (y_ >= blocksY_) fail(where_ + ": a row past the slice's last");
  const std::uint32_t y = y_++;
  // The row decoded last becomes the one above, and the older buffer is overwritten. In the first
  // row above_ holds default entries, which the missing-neighbour check keeps from being reused.
  std::swap(row_, above_);
  const std::uint32_t endpointCount = static_cast<std::uint32_t>(books_.endpoints.size());
  const std::uint32_t selectorCount = static_cast<std::uint32_t>(books_.selectors.size());
  // Symbols fall into three ranges. With 100 selectors and a history of 8, 0 to 99 name a
  // selector, 100 to 107 a history slot, and 108 starts a run.
  const std::uint32_t runSymbol = selectorCount + books_.selectorHistorySize;
  const auto at = [&](std::uint32_t x) { return std::to_string(x) + "," + std::to_string(y); };
  std::uint32_t predictionBits = 0;
  // The state lives in locals while the row is read, so it can stay in registers.
  BitWindow bits = bits_.window();
  std::uint32_t previousEndpoint = previousEndpoint_;
  std::uint32_t selectorRun = selectorRun_;
  BlockRef* row = row_.data();
  const BlockRef* above = above_.data();
  for (std::uint32_t x = 0; x < blocksX_; ++x) {
    // Each even row's 2x2 groups carry a prediction symbol, two bits a block; the odd row below
    // uses the upper half of it.
    if ((x & 1) == 0) {
      if ((y & 1) == 0) {
        if (predictionRepeats_ > 0) {
          --predictionRepeats_;
          predictionBits = previousPrediction_;
        } else {
          predictionBits = books_.endpointPredictions.decode(bits, where_);
          if (predictionBits == kPredictionRepeatSymbol) {
            // The repeat covers this group as well, hence the - 1: a number of 0 means three
            // groups, this one and two more, which may lie in a later even row.
            predictionRepeats_ = readVlc(bits, 4, where_) + kMinPredictionRepeat - 1;
            predictionBits = previousPrediction_;
          } else if (predictionBits > kPredictionRepeatSymbol) {
            fail(where_ + ": endpoint prediction symbol " + std::to_string(predictionBits));
          } else {
            previousPrediction_ = predictionBits;
          }
        }
        // Symbol 0xB1 gives this row's two blocks predictions 1 and 0 from its low half; the high
        // half, 0xB, gives the blocks below them 3 and 2.
        oddRowPredictions_[x / 2] = static_cast<std::uint8_t>(predictionBits >> 4);
      } else {
        predictionBits = oddRowPredictions_[x / 2];
      }
    }
    const std::uint32_t prediction = predictionBits & 3;
    predictionBits >>= 2;
    // The reuses are picked from a small table rather than a switch: which one a block takes is
    // close to random, and a mispredicted branch costs more than the loads.
    std::uint32_t endpoint = 0;
    if (prediction == 3) {
      endpoint = previousEndpoint + books_.endpointDeltas.decode(bits, where_);
      // The sum wraps around the codebook once: with 100 endpoints, 90 plus a delta of 25 is 15. A
      // sum still too large after that is a fault.
      if (endpoint >= endpointCount) endpoint -= endpointCount;
      if (endpoint >= endpointCount) {
        fail(where_ + ": endpoint " + std::to_string(endpoint) + " is beyond the codebook");
      }
    } else {
      const bool missing = (x == 0 && prediction != 1) || (y == 0 && prediction != 0);
      if (missing) [[unlikely]] {
        const char* which = prediction == 0   ? "a left"
                            : prediction == 1 ? "an upper"
                                              : "an upper left";
        fail(where_ + ": block " + at(x) + " reuses " + which + " block it has not");
      }
      // All three candidates are loaded whichever is picked, so the upper left index must stay in
      // range at x = 0 too, where a block reusing its upper neighbour still gets here.
      const std::uint32_t reused[3] = {previousEndpoint, above[x].endpoint,
                                       above[x - (x != 0)].endpoint};
      endpoint = reused[prediction];
    }
    previousEndpoint = endpoint;

    std::uint32_t symbol = selectorCount;  // inside a run: the newest of the history
    if (selectorRun > 0) {
      --selectorRun;
    } else {
      symbol = books_.selectorSymbols.decode(bits, where_);
      if (symbol == runSymbol) {
        const std::uint32_t run = books_.selectorRuns.decode(bits, where_);
        // The run includes this block: a decoded 0 means three blocks, so two are left. Runs may
        // continue into the next row.
        selectorRun =
            (run == kLongSelectorRunSymbol ? readVlc(bits, 7, where_) : run) + kMinSelectorRun - 1;
        symbol = selectorCount;
      } else if (symbol > runSymbol) {
        fail(where_ + ": selector symbol " + std::to_string(symbol) + " is beyond the codebook");
      }
    }
    std::uint32_t selector = symbol;
    if (symbol >= selectorCount) {
      const std::uint32_t index = symbol - selectorCount;
      // Only a run can fail here, when the history has size 0; a history symbol is below runSymbol
      // and so within the history.
      if (index >= history_.size()) fail(where_ + ": a selector from an empty history");
      selector = history_[index];
      // The selector is read first because this may move it: using slot 6 swaps it with slot 3.
      history_.use(index);
    } else if (history_.size() > 0) {
      history_.add(static_cast<std::uint16_t>(selector));
    }
    if (selector >= selectorCount) {
      fail(where_ + ": selector " + std::to_string(selector) + " is beyond the codebook");
    }
    row[x] = {static_cast<std::uint16_t>(endpoint), static_cast<std::uint16_t>(selector)};
  }
  bits_.window() = bits;
  // Until the last row, an overrun merely decodes zeros, so rows already handed out are not proof
  // that the slice was long enough.
  if (y_ == blocksY_) bits_.requireWithin();
  previousEndpoint_ = previousEndpoint;
  selectorRun_ = selectorRun;
  return row_;
}

}  // namespace habitaro::basis
