// The PNG fast path. Every length is checked against the file before it is followed, critical
// chunks must match their CRC (as the general decoder requires; ancillary ones it would discard on
// a bad CRC are not read here, except tRNS) and the inflated stream must hold every row the header
// promises. Files with traits the general decoder handles its own way (unknown critical chunks,
// chunks out of their usual order, palette indices past the palette, rows past the header's
// height) are handed back so both paths give the same pixels.

#include "platform/image/png_fast_decoder.h"

#include <libdeflate.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/image/picture_formats.h"

namespace habitaro::picture_formats {
namespace {

using Bytes = std::span<const std::uint8_t>;

struct DecompressorFree {
  void operator()(libdeflate_decompressor* decompressor) const {
    libdeflate_free_decompressor(decompressor);
  }
};

constexpr std::size_t kSignatureBytes = 8;
constexpr std::size_t kChunkFrameBytes = 12;  // length, type, CRC
constexpr std::uint32_t kLargestChunk = 0x7FFFFFFFu;

enum ColorType : std::uint8_t { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

std::uint32_t bigEndian32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
         static_cast<std::uint32_t>(at[2]) << 8 | at[3];
}

struct Chunk {
  std::uint32_t type = 0;
  Bytes data;
  std::uint32_t crc = 0;
  const std::uint8_t* typeAt = nullptr;  // the CRC covers the type and the data

  bool isCritical() const { return (type & 0x20000000u) == 0; }
  bool crcMatches() const { return libdeflate_crc32(0, typeAt, 4 + data.size()) == crc; }
};

constexpr std::uint32_t chunkType(const char (&name)[5]) {
  return static_cast<std::uint32_t>(name[0]) << 24 | static_cast<std::uint32_t>(name[1]) << 16 |
         static_cast<std::uint32_t>(name[2]) << 8 | static_cast<std::uint32_t>(name[3]);
}
constexpr std::uint32_t kIhdr = chunkType("IHDR");
constexpr std::uint32_t kPlte = chunkType("PLTE");
constexpr std::uint32_t kTrns = chunkType("tRNS");
constexpr std::uint32_t kIdat = chunkType("IDAT");
constexpr std::uint32_t kIend = chunkType("IEND");

bool isLetters(std::uint32_t type) {
  for (int shift = 0; shift < 32; shift += 8) {
    const auto letter = static_cast<char>(type >> shift);
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) return false;
  }
  return true;
}

// Steps through the chunks; every length is checked against the bytes left before it is used.
class ChunkWalker {
 public:
  explicit ChunkWalker(Bytes file) : file_(file) {}

  // The next whole chunk, or nullopt with `error` set.
  std::optional<Chunk> next(std::string& error) {
    if (file_.size() - offset_ < kChunkFrameBytes) {
      error = "PNG: the file is cut short";
      return std::nullopt;
    }
    const std::uint32_t length = bigEndian32(file_.data() + offset_);
    if (length > kLargestChunk) {
      error = "PNG: a chunk claims an invalid length";
      return std::nullopt;
    }
    if (file_.size() - offset_ - kChunkFrameBytes < length) {
      error = "PNG: the file is cut short";
      return std::nullopt;
    }
    Chunk chunk;
    chunk.typeAt = file_.data() + offset_ + 4;
    chunk.type = bigEndian32(chunk.typeAt);
    chunk.data = file_.subspan(offset_ + 8, length);
    chunk.crc = bigEndian32(file_.data() + offset_ + 8 + length);
    offset_ += kChunkFrameBytes + length;
    return chunk;
  }

  // True when an end chunk of no data starts here. Its CRC is not required: the general decoder
  // stops at the chunk's name too.
  bool atEnd() const {
    return file_.size() - offset_ >= 8 && bigEndian32(file_.data() + offset_) == 0 &&
           bigEndian32(file_.data() + offset_ + 4) == kIend;
  }

 private:
  Bytes file_;
  std::size_t offset_ = kSignatureBytes;
};

struct Header {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t bitDepth = 0;
  std::uint8_t colorType = 0;
  std::uint8_t interlace = 0;
};

bool isValidHeader(const Header& header, Bytes data) {
  if (header.width == 0 || header.height == 0 || header.width > kLargestChunk ||
      header.height > kLargestChunk || data[10] != 0 || data[11] != 0 || header.interlace > 1) {
    return false;
  }
  const int depth = header.bitDepth;
  switch (header.colorType) {
    case kGrey:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case kPalette:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case kRgb:
    case kGreyAlpha:
    case kRgba:
      return depth == 8 || depth == 16;
    default:
      return false;
  }
}

int channelsOf(std::uint8_t colorType) {
  switch (colorType) {
    case kRgb:
      return 3;
    case kGreyAlpha:
      return 2;
    case kRgba:
      return 4;
    default:
      return 1;
  }
}

// What the chunks before the image say about colours.
struct Colours {
  std::array<std::uint8_t, 256 * 4> palette{};  // RGBA per entry, alpha from tRNS
  int paletteEntries = 0;
  bool hasKey = false;  // tRNS colour key of grey and RGB files
  std::array<std::uint8_t, 3> key{};
};

// False when the chunk is one the general decoder should judge.
bool takePalette(const Chunk& chunk, const Header& header, Colours& colours) {
  if (header.colorType == kGrey || header.colorType == kGreyAlpha) return false;
  if (colours.paletteEntries != 0 || chunk.data.empty() || chunk.data.size() % 3 != 0 ||
      chunk.data.size() > 256 * 3) {
    return false;
  }
  colours.paletteEntries = static_cast<int>(chunk.data.size() / 3);
  for (int entry = 0; entry < colours.paletteEntries; ++entry) {
    for (int channel = 0; channel < 3; ++channel) {
      colours.palette[entry * 4 + channel] = chunk.data[entry * 3 + channel];
    }
    colours.palette[entry * 4 + 3] = 255;
  }
  return true;
}

bool takeTransparency(const Chunk& chunk, const Header& header, Colours& colours, bool& seen) {
  if (seen || chunk.data.empty() || !chunk.crcMatches()) return false;
  seen = true;
  const Bytes data = chunk.data;
  switch (header.colorType) {
    case kPalette:
      if (colours.paletteEntries == 0 ||
          data.size() > static_cast<std::size_t>(colours.paletteEntries))
        return false;
      for (std::size_t entry = 0; entry < data.size(); ++entry)
        colours.palette[entry * 4 + 3] = data[entry];
      return true;
    case kGrey:
    case kRgb: {
      const std::size_t samples = header.colorType == kGrey ? 1 : 3;
      if (data.size() != samples * 2) return false;
      for (std::size_t sample = 0; sample < samples; ++sample) {
        // An 8-bit file's key must fit 8 bits; what to make of a larger one is left elsewhere.
        if (data[sample * 2] != 0) return false;
        colours.key[sample] = data[sample * 2 + 1];
      }
      if (samples == 1) colours.key[1] = colours.key[2] = colours.key[0];
      colours.hasKey = true;
      return true;
    }
    default:
      return false;
  }
}

// ---- Unfiltering of one row from its filtered bytes `in` into `out`; `previous` is the row above
// unfiltered (zeros above the first row). The three never overlap, which lets the compiler keep
// the loops tight.

// Without branches: on photographs and noise which neighbour wins is close to random.
inline std::uint8_t paeth(int left, int up, int upLeft) {
  const int toLeft = std::abs(up - upLeft);
  const int toUp = std::abs(left - upLeft);
  const int toUpLeft = std::abs(left + up - 2 * upLeft);
  const int upOrUpLeft = toUp <= toUpLeft ? up : upLeft;
  return static_cast<std::uint8_t>(toLeft <= toUp && toLeft <= toUpLeft ? left : upOrUpLeft);
}

#if defined(__SSE2__)
// Paeth for four bytes a pixel, the four channels of a pixel at once in 16-bit lanes.
void unpaethRgba(const std::uint8_t* __restrict in, std::uint8_t* __restrict out,
                 const std::uint8_t* __restrict previous, std::size_t length) {
  const __m128i zero = _mm_setzero_si128();
  const auto load = [&](const std::uint8_t* at) {
    std::int32_t word = 0;
    std::memcpy(&word, at, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero);
  };
  const auto absolute = [&](__m128i value) {
    return _mm_max_epi16(value, _mm_sub_epi16(zero, value));
  };
  __m128i left = zero;
  __m128i upLeft = zero;
  for (std::size_t i = 0; i < length; i += 4) {
    const __m128i up = load(previous + i);
    const __m128i fromUp = _mm_sub_epi16(up, upLeft);      // p - left
    const __m128i fromLeft = _mm_sub_epi16(left, upLeft);  // p - up
    const __m128i toLeft = absolute(fromUp);
    const __m128i toUp = absolute(fromLeft);
    const __m128i toUpLeft = absolute(_mm_add_epi16(fromUp, fromLeft));
    // left unless toLeft > toUp or toLeft > toUpLeft; then up unless toUp > toUpLeft.
    const __m128i notLeft =
        _mm_or_si128(_mm_cmpgt_epi16(toLeft, toUp), _mm_cmpgt_epi16(toLeft, toUpLeft));
    const __m128i notUp = _mm_cmpgt_epi16(toUp, toUpLeft);
    const __m128i upOrUpLeft =
        _mm_or_si128(_mm_and_si128(notUp, upLeft), _mm_andnot_si128(notUp, up));
    const __m128i predicted =
        _mm_or_si128(_mm_and_si128(notLeft, upOrUpLeft), _mm_andnot_si128(notLeft, left));
    const __m128i sum = _mm_and_si128(_mm_add_epi16(predicted, load(in + i)), _mm_set1_epi16(0xFF));
    const std::int32_t pixel = _mm_cvtsi128_si32(_mm_packus_epi16(sum, zero));
    std::memcpy(out + i, &pixel, 4);
    left = sum;
    upLeft = up;
  }
}
#endif

template <int kBpp>
bool unfilterRow(std::uint8_t filter, const std::uint8_t* __restrict in,
                 std::uint8_t* __restrict out, const std::uint8_t* __restrict previous,
                 std::size_t length) {
  switch (filter) {
    case 0:
      std::memcpy(out, in, length);
      return true;
    case 1:
      for (std::size_t i = 0; i < kBpp; ++i)
        out[i] = in[i];
      for (std::size_t i = kBpp; i < length; ++i)
        out[i] = static_cast<std::uint8_t>(in[i] + out[i - kBpp]);
      return true;
    case 2:
      for (std::size_t i = 0; i < length; ++i)
        out[i] = static_cast<std::uint8_t>(in[i] + previous[i]);
      return true;
    case 3:
      for (std::size_t i = 0; i < kBpp; ++i)
        out[i] = static_cast<std::uint8_t>(in[i] + (previous[i] >> 1));
      for (std::size_t i = kBpp; i < length; ++i)
        out[i] = static_cast<std::uint8_t>(in[i] + ((out[i - kBpp] + previous[i]) >> 1));
      return true;
    case 4:
#if defined(__SSE2__)
      if constexpr (kBpp == 4) {
        unpaethRgba(in, out, previous, length);
        return true;
      }
#endif
      for (std::size_t i = 0; i < kBpp; ++i)
        out[i] = static_cast<std::uint8_t>(in[i] + previous[i]);
      for (std::size_t i = kBpp; i < length; ++i)
        out[i] = static_cast<std::uint8_t>(in[i] +
                                           paeth(out[i - kBpp], previous[i], previous[i - kBpp]));
      return true;
    default:
      return false;
  }
}

// ---- Expansion of one unfiltered row (in its own buffer, `kRowPadding` bytes longer than the row)
// to RGBA. False when a palette index is past the palette.

constexpr std::size_t kRowPadding = 4;

bool expandRow(const Header& header, const Colours& colours, const std::uint8_t* __restrict in,
               std::uint8_t* __restrict out) {
  const std::size_t width = header.width;
  switch (header.colorType) {
    case kGrey:
      for (std::size_t x = 0; x < width; ++x, out += 4) {
        const std::uint8_t grey = in[x];
        out[0] = out[1] = out[2] = grey;
        out[3] = colours.hasKey && grey == colours.key[0] ? 0 : 255;
      }
      return true;
    case kGreyAlpha:
      for (std::size_t x = 0; x < width; ++x, in += 2, out += 4) {
        const std::uint8_t grey = in[0], alpha = in[1];
        out[0] = out[1] = out[2] = grey;
        out[3] = alpha;
      }
      return true;
    case kRgb:
      if (!colours.hasKey) {
        // Four bytes read (the fourth the next pixel's red, or padding), the fourth set opaque:
        // one load and one store a pixel.
        for (std::size_t x = 0; x < width; ++x) {
          std::uint32_t pixel = 0;
          std::memcpy(&pixel, in + 3 * x, 4);
          pixel = (pixel & 0x00FFFFFFu) | 0xFF000000u;
          std::memcpy(out + 4 * x, &pixel, 4);
        }
        return true;
      }
      for (std::size_t x = 0; x < width; ++x, in += 3, out += 4) {
        const std::uint8_t red = in[0], green = in[1], blue = in[2];
        const bool keyed =
            red == colours.key[0] && green == colours.key[1] && blue == colours.key[2];
        out[0] = red;
        out[1] = green;
        out[2] = blue;
        out[3] = keyed ? 0 : 255;
      }
      return true;
    case kRgba:
      std::memcpy(out, in, width * 4);
      return true;
    default: {
      std::uint8_t largest = 0;
      for (std::size_t x = 0; x < width; ++x, out += 4) {
        const std::uint8_t index = in[x];
        largest = index > largest ? index : largest;
        std::memcpy(out, &colours.palette[index * 4u], 4);
      }
      return largest < colours.paletteEntries;
    }
  }
}

// Decodes in one buffer of max(raw, RGBA) bytes, with no second picture-sized allocation (whose
// page faults would cost more than the unfiltering). The inflated rows sit at the end of it; row
// y is unfiltered into a row of its own (kept as the next row's `previous`) and expanded to RGBA
// at y * width * 4. With c bytes a pixel, the input of row y starts (height - y) * ((4 - c) *
// width - 1) + 1 bytes after its output (y + 1 bytes for RGBA, where the buffer is the raw size),
// so the output of row y stops short of the input of row y + 1, which is still to be read. Rows
// come out top to bottom and are then flipped.
template <int kBpp>
bool decodeInPlace(const Header& header, const Colours& colours, std::uint8_t* buffer,
                   std::size_t bufferBytes, std::string& error, bool& indexPastPalette) {
  const std::size_t rowBytes = static_cast<std::size_t>(header.width) * kBpp;
  const std::size_t outBytes = static_cast<std::size_t>(header.width) * 4;
  const std::uint8_t* raw =
      buffer + bufferBytes - static_cast<std::size_t>(header.height) * (rowBytes + 1);
  std::vector<std::uint8_t> rows(2 * (rowBytes + kRowPadding), 0);
  std::uint8_t* current = rows.data();
  std::uint8_t* previous = rows.data() + rowBytes + kRowPadding;
  for (std::uint32_t y = 0; y < header.height; ++y) {
    const std::uint8_t* line = raw + static_cast<std::size_t>(y) * (rowBytes + 1);
    if (!unfilterRow<kBpp>(line[0], line + 1, current, previous, rowBytes)) {
      error = "PNG: row " + std::to_string(y) + " has an unknown filter type " +
              std::to_string(line[0]);
      return false;
    }
    if (!expandRow(header, colours, current, buffer + static_cast<std::size_t>(y) * outBytes)) {
      indexPastPalette = true;
      return false;
    }
    std::swap(current, previous);
  }
  for (std::uint32_t y = 0; y < header.height / 2; ++y) {
    std::uint8_t* top = buffer + static_cast<std::size_t>(y) * outBytes;
    std::uint8_t* bottom = buffer + static_cast<std::size_t>(header.height - 1 - y) * outBytes;
    std::swap_ranges(top, top + outBytes, bottom);
  }
  return true;
}

FastPngResult refused(std::string why) {
  return {true, std::nullopt, std::move(why)};
}

}  // namespace

FastPngResult decodeCommonPng(std::span<const std::uint8_t> bytes, const PictureLimits& limits) {
  ChunkWalker walker(bytes);
  std::string error;
  std::optional<Chunk> chunk = walker.next(error);
  if (!chunk) return refused(std::move(error));
  if (chunk->type != kIhdr || chunk->data.size() != 13) {
    return refused("PNG: the file does not start with a valid header chunk");
  }
  if (!chunk->crcMatches()) return refused("PNG: the header chunk fails its CRC");
  Header header;
  header.width = bigEndian32(chunk->data.data());
  header.height = bigEndian32(chunk->data.data() + 4);
  header.bitDepth = chunk->data[8];
  header.colorType = chunk->data[9];
  header.interlace = chunk->data[12];
  if (!isValidHeader(header, chunk->data)) return refused("PNG: the header is invalid");
  if (auto refusal = sizeRefusal(header.width, header.height, limits)) {
    return refused(std::move(*refusal));
  }
  if (header.bitDepth != 8 || header.interlace != 0) return {};

  // Chunks up to the image data. Ancillary chunks are skipped unread, but their total is bounded
  // as the general decoder bounds what it keeps of them.
  Colours colours;
  bool transparencySeen = false;
  std::size_t ancillaryBytes = 0;
  const auto isLargeAncillary = [&](const Chunk& ancillary) {
    ancillaryBytes += ancillary.data.size();
    return ancillary.data.size() > kMaxPngChunkBytes || ancillaryBytes > kMaxPngChunkCacheBytes;
  };
  for (;;) {
    chunk = walker.next(error);
    if (!chunk) return refused(std::move(error));
    if (!isLetters(chunk->type)) return {};
    if (chunk->type == kIdat) break;
    if (chunk->isCritical()) {
      if (chunk->type != kPlte) return {};
      if (!chunk->crcMatches()) return refused("PNG: the palette chunk fails its CRC");
      if (transparencySeen || !takePalette(*chunk, header, colours)) return {};
    } else if (chunk->type == kTrns) {
      if (!takeTransparency(*chunk, header, colours, transparencySeen)) return {};
    } else if (isLargeAncillary(*chunk)) {
      return {};
    }
  }
  if (header.colorType == kPalette && colours.paletteEntries == 0) return {};

  // The image data: one chunk or a run of them, joined only when there are several (so never
  // more than the file holds).
  std::vector<std::uint8_t> joined;
  Bytes compressed = chunk->data;
  for (;;) {
    if (!chunk->crcMatches()) return refused("PNG: an image data chunk fails its CRC");
    if (walker.atEnd()) break;
    chunk = walker.next(error);
    if (!chunk) return refused(std::move(error));
    if (chunk->type != kIdat) break;
    if (joined.empty()) joined.assign(compressed.begin(), compressed.end());
    joined.insert(joined.end(), chunk->data.begin(), chunk->data.end());
  }
  if (!joined.empty()) compressed = joined;

  // The chunks after the image up to the end chunk; `chunk` is the first of them, or the last image
  // data chunk when the end follows it.
  for (;;) {
    if (chunk->type != kIdat) {
      if (!isLetters(chunk->type) || chunk->isCritical() || chunk->type == kTrns) return {};
      if (isLargeAncillary(*chunk)) return {};
    }
    if (walker.atEnd()) break;
    chunk = walker.next(error);
    if (!chunk) return refused(std::move(error));
    if (chunk->type == kIdat) return {};  // image data split by other chunks
  }

  const int channels = channelsOf(header.colorType);
  const std::size_t rawBytes = static_cast<std::size_t>(header.height) *
                               (static_cast<std::size_t>(header.width) * channels + 1);
  const std::size_t rgbaBytes = static_cast<std::size_t>(header.width) * header.height * 4;
  Texture picture;
  picture.width = static_cast<int>(header.width);
  picture.height = static_cast<int>(header.height);
  picture.rgba.resize(std::max(rawBytes, rgbaBytes));
  std::uint8_t* buffer = picture.rgba.data();
  const std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(
      libdeflate_alloc_decompressor());
  if (!decompressor) return refused("PNG: out of memory");
  switch (libdeflate_zlib_decompress(decompressor.get(), compressed.data(), compressed.size(),
                                     buffer + picture.rgba.size() - rawBytes, rawBytes, nullptr)) {
    case LIBDEFLATE_SUCCESS:
      break;
    case LIBDEFLATE_SHORT_OUTPUT:
      return refused("PNG: the image data ends before the last row");
    case LIBDEFLATE_INSUFFICIENT_SPACE:
      return {};  // rows past the header's height, which the general decoder ignores
    default:
      return refused("PNG: the image data is not a valid zlib stream");
  }

  bool indexPastPalette = false;
  const auto decode = [&]<int kBpp>() {
    return decodeInPlace<kBpp>(header, colours, buffer, picture.rgba.size(), error,
                               indexPastPalette);
  };
  const bool done = channels == 1   ? decode.template operator()<1>()
                    : channels == 2 ? decode.template operator()<2>()
                    : channels == 3 ? decode.template operator()<3>()
                                    : decode.template operator()<4>();
  if (indexPastPalette) return {};
  if (!done) return refused(std::move(error));
  picture.rgba.resize(rgbaBytes);  // RGBA files: the raw size was a row's filter bytes larger
  return {true, std::move(picture), {}};
}

}  // namespace habitaro::picture_formats
