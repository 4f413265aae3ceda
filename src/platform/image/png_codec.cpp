// PNG through libspng, with every size the file claims bounded before memory follows it.

#include <spng.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/image/picture_codec.h"
#include "platform/image/picture_formats.h"
#include "platform/image/picture_shrink.h"
#include "platform/image/png_fast_decoder.h"

namespace habitaro {
namespace {

struct SpngContextFree {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using SpngContext = std::unique_ptr<spng_ctx, SpngContextFree>;

struct CFree {
  void operator()(void* memory) const { std::free(memory); }
};

// The PNG format's own ceiling for a side.
constexpr int kLargestPngSide = std::numeric_limits<std::int32_t>::max();

// Offsets of the width and height inside a PNG: signature (8), IHDR length and type (8).
constexpr std::size_t kIhdrWidthOffset = 16;
constexpr std::size_t kIhdrHeightOffset = 20;

std::string spngError(int code) {
  return std::string("PNG: ") + spng_strerror(code);
}

std::uint32_t bigEndian32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  if (bytes.size() < offset + 4) return 0;
  return static_cast<std::uint32_t>(bytes[offset]) << 24 |
         static_cast<std::uint32_t>(bytes[offset + 1]) << 16 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 8 | bytes[offset + 3];
}

// The decoder refuses a side above the limit before reporting the header, so the refusal text
// takes the claimed size from the header bytes the decoder has just read.
std::string sideRefusal(std::span<const std::uint8_t> bytes, const PictureLimits& limits) {
  const std::int64_t width = bigEndian32(bytes, kIhdrWidthOffset);
  const std::int64_t height = bigEndian32(bytes, kIhdrHeightOffset);
  return picture_formats::sizeRefusal(width, height, limits)
      .value_or("picture is " + std::to_string(width) + "x" + std::to_string(height) +
                ", larger than the limit");
}

// Where each Adam7 pass starts in a row and how far apart its pixels are.
constexpr int kAdam7FirstX[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int kAdam7StepX[7] = {8, 8, 4, 4, 2, 2, 1};

// Runs the row-by-row decode; `takeRow` gets each row's info and bytes. Interlaced files visit a
// row once per pass, each time filling in that pass's pixels of `row`.
template <class TakeRow>
int decodeEachRow(spng_ctx* decoder, std::uint32_t height, std::size_t rowBytes,
                  TakeRow&& takeRow) {
  int result = spng_decode_image(decoder, nullptr, 0, SPNG_FMT_RGBA8,
                                 SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE);
  while (result == SPNG_OK) {
    spng_row_info info{};
    result = spng_get_row_info(decoder, &info);
    if (result != SPNG_OK) break;
    if (info.row_num >= height || info.pass > 6) return SPNG_EINTERNAL;
    result = spng_decode_row(decoder, takeRow.target(info), rowBytes);
    // The last row comes with the end of the image.
    if (result == SPNG_OK || result == SPNG_EOI) takeRow.taken(info);
  }
  return result == SPNG_EOI ? SPNG_OK : result;
}

// Full size: each row written straight to its bottom-to-top position, no flipping pass.
std::optional<Texture> decodeRows(spng_ctx* decoder, PictureSize size, std::string& error) {
  Texture picture;
  picture.width = size.width;
  picture.height = size.height;
  const std::size_t rowBytes = static_cast<std::size_t>(size.width) * 4;
  picture.rgba.resize(rowBytes * static_cast<std::size_t>(size.height));
  struct {
    Texture& picture;
    std::size_t rowBytes;
    std::uint8_t* target(const spng_row_info& info) {
      return picture.rgba.data() +
             (static_cast<std::size_t>(picture.height) - 1 - info.row_num) * rowBytes;
    }
    void taken(const spng_row_info&) {}
  } intoPicture{picture, rowBytes};
  if (const int result =
          decodeEachRow(decoder, static_cast<std::uint32_t>(size.height), rowBytes, intoPicture);
      result != SPNG_OK) {
    error = spngError(result);
    return std::nullopt;
  }
  return picture;
}

// Shrunk: one row of the file at a time, averaged into the smaller picture.
std::optional<Texture> decodeShrunk(spng_ctx* decoder, PictureSize source, PictureSize target,
                                    bool interlaced, std::string& error) {
  std::vector<std::uint8_t> row(static_cast<std::size_t>(source.width) * 4);
  BoxShrinker shrinker(source, target);
  struct {
    std::vector<std::uint8_t>& row;
    BoxShrinker& shrinker;
    bool interlaced;
    std::uint8_t* target(const spng_row_info&) { return row.data(); }
    void taken(const spng_row_info& info) {
      const int pass = interlaced ? info.pass : 6;
      shrinker.addRow(static_cast<int>(info.row_num), row.data(), kAdam7FirstX[pass],
                      kAdam7StepX[pass]);
    }
  } intoShrinker{row, shrinker, interlaced};
  if (const int result = decodeEachRow(decoder, static_cast<std::uint32_t>(source.height),
                                       row.size(), intoShrinker);
      result != SPNG_OK) {
    error = spngError(result);
    return std::nullopt;
  }
  return shrinker.finish();
}

}  // namespace

namespace picture_formats {

std::optional<Texture> decodePng(std::span<const std::uint8_t> bytes, std::string& error,
                                 const PictureLimits& limits, int largestSide) {
  // A picture to be shrunk stays on the row-by-row path, which never holds it at full size.
  const std::int64_t width = bigEndian32(bytes, kIhdrWidthOffset);
  const std::int64_t height = bigEndian32(bytes, kIhdrHeightOffset);
  const bool fits = largestSide <= 0 || (width <= largestSide && height <= largestSide);
  if (fits) {
    FastPngResult fast = decodeCommonPng(bytes, limits);
    if (fast.handled) {
      if (!fast.picture) error = std::move(fast.error);
      return std::move(fast.picture);
    }
  }
  return decodePngWithLibrary(bytes, error, limits, largestSide);
}

std::optional<Texture> decodePngWithLibrary(std::span<const std::uint8_t> bytes, std::string& error,
                                            const PictureLimits& limits, int largestSide) {
  const SpngContext decoder(spng_ctx_new(0));
  if (!decoder) {
    error = spngError(SPNG_EMEM);
    return std::nullopt;
  }
  const auto side = static_cast<std::uint32_t>(std::clamp(limits.maxSide, 1, kLargestPngSide));
  spng_set_image_limits(decoder.get(), side, side);
  spng_set_chunk_limits(decoder.get(), kMaxPngChunkBytes, kMaxPngChunkCacheBytes);
  int result = spng_set_png_buffer(decoder.get(), bytes.data(), bytes.size());
  spng_ihdr header{};
  if (result == SPNG_OK) result = spng_get_ihdr(decoder.get(), &header);
  if (result == SPNG_EUSER_WIDTH || result == SPNG_EUSER_HEIGHT) {
    error = sideRefusal(bytes, limits);
    return std::nullopt;
  }
  if (result != SPNG_OK) {
    error = spngError(result);
    return std::nullopt;
  }
  if (auto refusal = sizeRefusal(header.width, header.height, limits)) {
    error = std::move(*refusal);
    return std::nullopt;
  }

  const PictureSize source{static_cast<int>(header.width), static_cast<int>(header.height)};
  const PictureSize target = fittedSize(source.width, source.height, largestSide);
  std::optional<Texture> picture =
      target == source
          ? decodeRows(decoder.get(), source, error)
          : decodeShrunk(decoder.get(), source, target, header.interlace_method != 0, error);
  if (!picture) return std::nullopt;
  // Reading on to the end chunk checks the last data chunk's CRC and refuses a cut file, as the
  // JPEG decoder does.
  if (const int result = spng_decode_chunks(decoder.get()); result != SPNG_OK) {
    error = spngError(result);
    return std::nullopt;
  }
  return picture;
}

}  // namespace picture_formats

std::vector<std::uint8_t> encodePng(const Texture& picture) {
  if (!picture_formats::isWholeTexture(picture)) return {};
  const SpngContext encoder(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!encoder) return {};
  spng_set_option(encoder.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr header{};
  header.width = static_cast<std::uint32_t>(picture.width);
  header.height = static_cast<std::uint32_t>(picture.height);
  header.bit_depth = 8;
  header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  int result = spng_set_ihdr(encoder.get(), &header);
  if (result == SPNG_OK) {
    result = spng_encode_image(encoder.get(), nullptr, 0, SPNG_FMT_PNG,
                               SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
  }
  // The file stores rows top to bottom, the texture bottom to top: feed the rows in reverse.
  const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4;
  for (int row = picture.height - 1; row >= 0 && result == SPNG_OK; --row) {
    result = spng_encode_row(encoder.get(), picture.rgba.data() + row * rowBytes, rowBytes);
  }
  if (result != SPNG_EOI) return {};
  std::size_t length = 0;
  const std::unique_ptr<void, CFree> buffer(spng_get_png_buffer(encoder.get(), &length, &result));
  if (!buffer || result != SPNG_OK) return {};
  const auto* begin = static_cast<const std::uint8_t*>(buffer.get());
  return std::vector<std::uint8_t>(begin, begin + length);
}

}  // namespace habitaro
