/*
 * Turns the bytes of a KTX2 file into a File that holds its own copy of each level's data,
 * checking structure and sizes but leaving the Basis Universal blocks undecoded. Helpers report
 * any problem by throwing a Fault, which `read` turns into an error string and an empty result.
 * `readFile` sets the order: identifier, header, data format descriptor, level index, BasisLZ
 * global data, then the levels. The global data has to come before the levels, because it holds
 * the slice positions that each ETC1S level needs. One Budget is passed through all the copying
 * and inflating, so the limit applies to the file's data as a whole.
 */
#include "platform/image/ktx2_reader.h"

#include <zstd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace habitaro::ktx2 {
namespace {

constexpr std::uint8_t kIdentifier[12] = {0xAB, 'K',  'T',  'X',  ' ',  '2',
                                          '0',  0xBB, '\r', '\n', 0x1A, '\n'};
// Identifier, nine 32-bit words, then four 32-bit and two 64-bit index values: 12 + 36 + 16 + 16 =
// 80. The level index starts right behind.
constexpr std::size_t kHeaderBytes = 80;
// Three 64-bit values per level: offset, stored length and uncompressed length.
constexpr std::size_t kLevelEntryBytes = 24;

constexpr std::uint32_t kSchemeNone = 0;
constexpr std::uint32_t kSchemeBasisLz = 1;
constexpr std::uint32_t kSchemeZstd = 2;

constexpr std::uint32_t kModelEtc1s = 163;
constexpr std::uint32_t kModelUastc = 166;
constexpr std::uint32_t kTransferSrgb = 2;
constexpr std::uint32_t kEtc1sChannelAlpha = 15;
constexpr std::uint32_t kUastcChannelRgba = 3;

// A UASTC block has this size whatever it contains, so a level's byte count follows from its width
// and height alone.
constexpr std::size_t kUastcBlockBytes = 16;

// The one exception type that `read` catches. Others, such as std::bad_alloc, pass through to its
// caller.
struct Fault {
  std::string message;
};

[[noreturn]] void fail(std::string message) {
  throw Fault{std::move(message)};
}

// Offsets and lengths come from the file and may be anything up to 2^64 - 1. A plain sum could
// wrap to a small number, such as 2^64 - 1 plus 2 giving 1, and then pass a comparison with the
// file's size.
std::uint64_t add(std::uint64_t a, std::uint64_t b, const std::string& where) {
  std::uint64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) fail(where + ": size overflows");
  return sum;
}

std::uint64_t mul(std::uint64_t a, std::uint64_t b, const std::string& where) {
  std::uint64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) fail(where + ": size overflows");
  return product;
}

// Reads little-endian words; the caller has checked the range.
std::uint32_t u32(std::span<const std::uint8_t> bytes, std::size_t at) {
  // memcpy allows an `at` of any alignment. The bytes keep the host's order, so this relies on a
  // little-endian machine.
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}
std::uint64_t u64(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint64_t value = 0;
  std::memcpy(&value, bytes.data() + at, 8);
  return value;
}
std::uint16_t u16(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint16_t value = 0;
  std::memcpy(&value, bytes.data() + at, 2);
  return value;
}

// The part [offset, offset + length) of `bytes`, which must lie inside it.
std::span<const std::uint8_t> range(std::span<const std::uint8_t> bytes, std::uint64_t offset,
                                    std::uint64_t length, const std::string& where) {
  // Both ends are covered by one comparison: once the sum is known not to wrap, offset <= end <=
  // size, so the casts to size_t below lose nothing. An empty part is accepted, even one that
  // starts exactly at the end.
  const std::uint64_t end = add(offset, length, where);
  if (end > bytes.size()) {
    fail(where + ": bytes " + std::to_string(offset) + ".." + std::to_string(end) +
         " overrun the " + std::to_string(bytes.size()) + " available");
  }
  return bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

// Running total of the bytes kept for one file. Callers reserve before they allocate, so a file
// over the limit is refused before that memory is taken. Reaching the limit exactly is allowed:
// with a limit of 100, reserving 60 and then 40 passes, and one more byte fails.
class Budget {
 public:
  explicit Budget(std::uint64_t limit) : limit_(limit) {}
  void reserve(std::uint64_t bytes, const std::string& where) {
    used_ = add(used_, bytes, where);
    if (used_ > limit_) {
      fail(where + ": the picture's data exceeds the limit of " + std::to_string(limit_) +
           " bytes");
    }
  }

 private:
  std::uint64_t limit_;
  std::uint64_t used_ = 0;
};

std::vector<std::uint8_t> copyOf(std::span<const std::uint8_t> bytes, Budget& budget,
                                 const std::string& where) {
  budget.reserve(bytes.size(), where);
  return {bytes.begin(), bytes.end()};
}

struct Descriptor {
  Payload payload = Payload::Etc1s;
  bool srgb = false;
  bool alpha = false;
};

// The basic data format descriptor block: the colour model tells the payload, the transfer
// function sRGB or linear, the samples' channels whether there is alpha.
Descriptor readDescriptor(std::span<const std::uint8_t> dfd) {
  const std::string where = "KTX2 data format descriptor";
  // The 4-byte total size and the 24-byte head of the basic block. Having these makes the fixed
  // reads below, the last at offset 12, stay inside the span.
  if (dfd.size() < 4 + 24) fail(where + ": " + std::to_string(dfd.size()) + " bytes is too short");
  const std::uint32_t total = u32(dfd, 0);
  if (total != dfd.size()) {
    fail(where + ": its size " + std::to_string(total) + " differs from the index's " +
         std::to_string(dfd.size()));
  }
  // The low 17 bits are the vendor and the high 15 the descriptor type; both are 0 for the basic
  // descriptor.
  const std::uint32_t typeWord = u32(dfd, 4);
  if ((typeWord & 0x1FFFF) != 0 || (typeWord >> 17) != 0) {
    fail(where + ": the first block is not a Khronos basic descriptor");
  }
  // The size is the upper half of the word. It counts the 24-byte head plus 16 bytes per sample,
  // so 40 means one sample and 56 means two. Keeping it within dfd.size() - 4 is what lets
  // `channel` read samples without a check of its own. A size of 24, no samples, passes here and
  // is refused by the sample counts below.
  const std::uint32_t blockSize = u32(dfd, 8) >> 16;
  if (blockSize < 24 || blockSize > dfd.size() - 4 || (blockSize - 24) % 16 != 0) {
    fail(where + ": block size " + std::to_string(blockSize) + " is invalid");
  }
  // The lowest byte is the colour model and the third byte the transfer function.
  const std::uint32_t modelWord = u32(dfd, 12);
  const std::uint32_t model = modelWord & 0xFF;
  const std::uint32_t transfer = (modelWord >> 16) & 0xFF;
  const std::size_t samples = (blockSize - 24) / 16;
  // The channel is the low four bits of the top byte in a sample's first word; the mask drops the
  // qualifier bits above them. Sample 1 is read at 4 + 24 + 16 = 44. `sample` must be below
  // `samples`.
  const auto channel = [&](std::size_t sample) {
    return (u32(dfd, 4 + 24 + sample * 16) >> 24) & 15;
  };
  Descriptor descriptor;
  descriptor.srgb = transfer == kTransferSrgb;
  if (model == kModelEtc1s) {
    if (samples < 1 || samples > 2) {
      fail(where + ": ETC1S with " + std::to_string(samples) + " samples");
    }
    descriptor.payload = Payload::Etc1s;
    // A second sample stands for a second slice, which is accepted only as alpha; ETC1S with one
    // sample is opaque.
    descriptor.alpha = samples == 2 && channel(1) == kEtc1sChannelAlpha;
    if (samples == 2 && !descriptor.alpha) fail(where + ": ETC1S second slice is not alpha");
  } else if (model == kModelUastc) {
    if (samples != 1) fail(where + ": UASTC with " + std::to_string(samples) + " samples");
    descriptor.payload = Payload::Uastc;
    // UASTC keeps alpha inside the same blocks, so its single sample tells by its channel number
    // whether there is any.
    descriptor.alpha = channel(0) == kUastcChannelRgba;
  } else {
    fail(where + ": colour model " + std::to_string(model) +
         " is not a Basis Universal one (ETC1S or UASTC)");
  }
  return descriptor;
}

struct Header {
  std::uint32_t vkFormat;
  std::uint32_t typeSize;
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t depth;
  std::uint32_t layers;
  std::uint32_t faces;
  std::uint32_t levels;
  std::uint32_t scheme;
  std::uint32_t dfdOffset;
  std::uint32_t dfdLength;
  std::uint32_t kvdOffset;
  std::uint32_t kvdLength;
  std::uint64_t sgdOffset;
  std::uint64_t sgdLength;
};

// Reads the fixed fields and refuses what the rest cannot handle. The offsets and lengths are
// returned unchecked; `readFile` passes each pair it uses through `range`.
Header readHeader(std::span<const std::uint8_t> bytes, const Limits& limits) {
  if (bytes.size() < kHeaderBytes) {
    fail("KTX2 header: the file's " + std::to_string(bytes.size()) + " bytes are too few");
  }
  Header h{};
  h.vkFormat = u32(bytes, 12);
  h.typeSize = u32(bytes, 16);
  h.width = u32(bytes, 20);
  h.height = u32(bytes, 24);
  h.depth = u32(bytes, 28);
  h.layers = u32(bytes, 32);
  h.faces = u32(bytes, 36);
  h.levels = u32(bytes, 40);
  h.scheme = u32(bytes, 44);
  h.dfdOffset = u32(bytes, 48);
  h.dfdLength = u32(bytes, 52);
  h.kvdOffset = u32(bytes, 56);
  h.kvdLength = u32(bytes, 60);
  h.sgdOffset = u64(bytes, 64);
  h.sgdLength = u64(bytes, 72);
  if (h.vkFormat != 0) {
    fail("KTX2 header: vkFormat " + std::to_string(h.vkFormat) +
         " is not a Basis Universal payload (it must be 0)");
  }
  if (h.width == 0 || h.height == 0) fail("KTX2 header: a picture of no pixels");
  // Compared as unsigned values, before `readFile` casts the sides to int.
  if (h.width > static_cast<std::uint32_t>(limits.maxSide) ||
      h.height > static_cast<std::uint32_t>(limits.maxSide)) {
    fail("KTX2 header: " + std::to_string(h.width) + "x" + std::to_string(h.height) +
         " exceeds the texture side limit of " + std::to_string(limits.maxSide));
  }
  // Depth and layers may be 0 or 1, since 0 marks a file that is not 3D or not an array. Faces
  // must be exactly 1.
  if (h.depth > 1 || h.layers > 1 || h.faces != 1) {
    fail("KTX2 header: only 2D pictures load (depth " + std::to_string(h.depth) + ", layers " +
         std::to_string(h.layers) + ", faces " + std::to_string(h.faces) + ")");
  }
  // The number of halvings down to one pixel, plus one: a 256x64 picture has bit_width(256) = 9
  // levels, from 256 to 1. The bound also keeps the shift in `levelSide` below 32. A level count
  // of 0 passes and is treated as 1 by `readFile`.
  const std::uint32_t fullChain =
      static_cast<std::uint32_t>(std::bit_width(std::max(h.width, h.height)));
  if (h.levels > fullChain) {
    fail("KTX2 header: " + std::to_string(h.levels) + " levels for a " + std::to_string(h.width) +
         "x" + std::to_string(h.height) + " picture");
  }
  return h;
}

// Halves rounding down but never reaches 0: a side of 5 gives 5, 2, 1, 1 for levels 0 to 3.
int levelSide(std::uint32_t side, std::size_t level) {
  return static_cast<int>(std::max<std::uint32_t>(side >> level, 1));
}

// BasisLZ's global data: a header, one image description per level and the codebooks.
void readGlobalData(std::span<const std::uint8_t> sgd, File& file,
                    std::vector<std::array<std::uint32_t, 5>>& imageDescs, Budget& budget) {
  const std::string where = "KTX2 BasisLZ global data";
  // Two 16-bit counts and four 32-bit lengths make up the 20-byte head.
  if (sgd.size() < 20) fail(where + ": " + std::to_string(sgd.size()) + " bytes is too short");
  file.global.endpointCount = u16(sgd, 0);
  file.global.selectorCount = u16(sgd, 2);
  const std::uint64_t endpointsLength = u32(sgd, 4);
  const std::uint64_t selectorsLength = u32(sgd, 8);
  const std::uint64_t tablesLength = u32(sgd, 12);
  const std::uint64_t extendedLength = u32(sgd, 16);
  if (file.global.endpointCount == 0 || file.global.selectorCount == 0) {
    fail(where + ": an empty endpoint or selector codebook");
  }
  // Each description is five 32-bit words. With one layer and one face there is one image per
  // level, so `file.levels` must already have its final size here.
  const std::uint64_t descsLength = mul(file.levels.size(), 20, where);
  std::uint64_t at = 20;
  // Called only for its check, which covers the unchecked u32 reads in the loop below.
  range(sgd, at, descsLength, where + " image descriptions");
  imageDescs.resize(file.levels.size());
  for (std::size_t i = 0; i < imageDescs.size(); ++i) {
    for (std::size_t word = 0; word < 5; ++word)
      imageDescs[i][word] = u32(sgd, static_cast<std::size_t>(at + i * 20 + word * 4));
  }
  at += descsLength;
  // The parts lie back to back without offsets of their own, so each start is the sum of the
  // lengths before it. The order endpoints, selectors, tables, extended data must not change.
  file.global.endpoints =
      copyOf(range(sgd, at, endpointsLength, where + " endpoints"), budget, where);
  at = add(at, endpointsLength, where);
  file.global.selectors =
      copyOf(range(sgd, at, selectorsLength, where + " selectors"), budget, where);
  at = add(at, selectorsLength, where);
  file.global.tables = copyOf(range(sgd, at, tablesLength, where + " tables"), budget, where);
  at = add(at, tablesLength, where);
  // Extended data has to fit but is not kept.
  range(sgd, at, extendedLength, where + " extended data");
}

// Slice offsets count from the start of the level's own bytes, not of the file, so `level.bytes`
// must be filled before this is called.
void placeSlices(Level& level, const std::array<std::uint32_t, 5>& desc, bool alpha,
                 const std::string& where) {
  constexpr std::uint32_t kPFrame = 2;
  if (desc[0] & kPFrame) fail(where + ": an animation frame (P-frame) in a still picture");
  level.rgbOffset = desc[1];
  level.rgbLength = desc[2];
  level.alphaOffset = desc[3];
  level.alphaLength = desc[4];
  const auto check = [&](std::uint32_t offset, std::uint32_t length, const char* slice) {
    if (length == 0) fail(where + ": the " + slice + " slice is empty");
    range(level.bytes, offset, length, where + " " + slice + " slice");
  };
  check(level.rgbOffset, level.rgbLength, "colour");
  // The descriptor decides whether there is alpha, and the slices have to agree with it in both
  // directions.
  if (alpha) {
    check(level.alphaOffset, level.alphaLength, "alpha");
  } else if (level.alphaLength != 0) {
    fail(where + ": an alpha slice in a picture without alpha");
  }
}

std::vector<std::uint8_t> inflate(std::span<const std::uint8_t> compressed, std::uint64_t size,
                                  Budget& budget, const std::string& where) {
  // A frame may leave its size out; that case is let through and settled by the count of bytes
  // actually produced.
  const unsigned long long declared =
      ZSTD_getFrameContentSize(compressed.data(), compressed.size());
  if (declared == ZSTD_CONTENTSIZE_ERROR) fail(where + ": not zstd data");
  if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared != size) {
    fail(where + ": zstd frame holds " + std::to_string(declared) + " bytes, the index says " +
         std::to_string(size));
  }
  // `size` is charged and allocated, whatever the frame claims. ZSTD_decompress gets it as the
  // capacity and returns an error when the data would not fit; a shorter result is caught by the
  // comparison with `made`.
  budget.reserve(size, where);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(size));
  const std::size_t made =
      ZSTD_decompress(out.data(), out.size(), compressed.data(), compressed.size());
  if (ZSTD_isError(made)) fail(where + ": zstd: " + ZSTD_getErrorName(made));
  if (made != size) {
    fail(where + ": zstd gave " + std::to_string(made) + " bytes, the index says " +
         std::to_string(size));
  }
  return out;
}

File readFile(std::span<const std::uint8_t> bytes, const Limits& limits) {
  if (!isKtx2(bytes)) fail("not a KTX2 file: no KTX 20 identifier");
  const Header h = readHeader(bytes, limits);
  Budget budget(limits.maxBytes);
  File file;
  file.width = static_cast<int>(h.width);
  file.height = static_cast<int>(h.height);
  const Descriptor descriptor =
      readDescriptor(range(bytes, h.dfdOffset, h.dfdLength, "KTX2 data format descriptor"));
  file.payload = descriptor.payload;
  file.srgb = descriptor.srgb;
  file.alpha = descriptor.alpha;
  // Key/value pairs (orientation, writer) change nothing we draw; only their place is checked.
  range(bytes, h.kvdOffset, h.kvdLength, "KTX2 key/value data");
  // The payload and the supercompression scheme must match: ETC1S comes only with BasisLZ, UASTC
  // only plain or in zstd. The loop below relies on this when it treats every UASTC level that is
  // not zstd as plain.
  const bool etc1s = file.payload == Payload::Etc1s;
  if (etc1s && h.scheme != kSchemeBasisLz) {
    fail("KTX2 header: ETC1S data with supercompression scheme " + std::to_string(h.scheme) +
         " (BasisLZ expected)");
  }
  if (!etc1s && h.scheme != kSchemeNone && h.scheme != kSchemeZstd) {
    fail("KTX2 header: UASTC data with supercompression scheme " + std::to_string(h.scheme) +
         " (none or zstd expected)");
  }
  const std::size_t levelCount = std::max<std::uint32_t>(h.levels, 1);
  // Checked once for the whole index, so the u64 reads of each entry in the loop need no check.
  range(bytes, kHeaderBytes, levelCount * kLevelEntryBytes, "KTX2 level index");
  // Sized before `readGlobalData`, which takes the number of image descriptions from it.
  file.levels.resize(levelCount);
  std::vector<std::array<std::uint32_t, 5>> imageDescs;
  if (etc1s) {
    readGlobalData(range(bytes, h.sgdOffset, h.sgdLength, "KTX2 BasisLZ global data"), file,
                   imageDescs, budget);
  } else if (h.sgdLength != 0) {
    fail("KTX2 header: UASTC data with supercompression global data");
  }
  for (std::size_t i = 0; i < levelCount; ++i) {
    const std::string where = "KTX2 level " + std::to_string(i);
    const std::size_t entry = kHeaderBytes + i * kLevelEntryBytes;
    const std::uint64_t offset = u64(bytes, entry);
    const std::uint64_t length = u64(bytes, entry + 8);
    const std::uint64_t uncompressed = u64(bytes, entry + 16);
    const std::span<const std::uint8_t> data = range(bytes, offset, length, where);
    Level& level = file.levels[i];
    level.width = levelSide(h.width, i);
    level.height = levelSide(h.height, i);
    if (etc1s) {
      level.bytes = copyOf(data, budget, where);
      placeSlices(level, imageDescs[i], file.alpha, where);
      continue;
    }
    // Partly filled blocks at the edges count as whole ones: a 10x6 level has 3 x 2 = 6 blocks and
    // so 96 bytes. Widening to 64 bits comes before the + 3.
    const std::uint64_t blocks = mul((static_cast<std::uint64_t>(level.width) + 3) / 4,
                                     (static_cast<std::uint64_t>(level.height) + 3) / 4, where);
    const std::uint64_t expected = mul(blocks, kUastcBlockBytes, where);
    // The index's uncompressed size must equal the size worked out from the picture's sides, so
    // the buffer for inflating is never larger than the blocks need.
    if (h.scheme == kSchemeZstd) {
      if (uncompressed != expected) {
        fail(where + ": " + std::to_string(uncompressed) + " bytes inflated, " +
             std::to_string(expected) + " expected for its blocks");
      }
      level.bytes = inflate(data, expected, budget, where);
    } else {
      // Without supercompression the stored length is itself the size of the blocks.
      if (length != expected) {
        fail(where + ": " + std::to_string(length) + " bytes, " + std::to_string(expected) +
             " expected for its blocks");
      }
      level.bytes = copyOf(data, budget, where);
    }
  }
  return file;
}

}  // namespace

// The size is tested first so that memcmp never reads past a shorter input.
bool isKtx2(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= sizeof(kIdentifier) &&
         std::memcmp(bytes.data(), kIdentifier, sizeof(kIdentifier)) == 0;
}

// `error` is written only on failure; on success it keeps whatever the caller had in it.
std::optional<File> read(std::span<const std::uint8_t> bytes, const Limits& limits,
                         std::string& error) {
  try {
    return readFile(bytes, limits);
  } catch (const Fault& fault) {
    error = fault.message;
    return std::nullopt;
  }
}

}  // namespace habitaro::ktx2
