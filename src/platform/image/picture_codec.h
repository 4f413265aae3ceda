#pragma once

// PNG and JPEG pictures to and from textures: the download path and the picture cache decode with
// decodePicture, the cache writes with encodeJpeg and uploads of store and article pictures use
// encodePng.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/jobs/job_pool.h"
#include "platform/ui/texture.h"

namespace habitaro {

// Who else may work on one decode: a large JPEG with restart markers decodes in strips, the
// calling thread taking one and jobs of `pool` at `priority` the others. Without a pool a picture
// decodes in one piece on the calling thread.
struct DecodeHelpers {
  JobPool* pool = nullptr;
  JobPriority priority = JobPriority::VisibleNow;
};

// The largest picture decodePicture accepts. Both are checked against the file's header before any
// pixel memory is allocated, so a small file that claims a huge picture costs nothing.
struct PictureLimits {
  int maxSide = 8192;
  std::int64_t maxPixels = 64'000'000;
};

// Decodes PNG or JPEG bytes (told apart by their signature) into an RGBA texture with rows bottom
// to top and an empty name. PNG transparency (alpha channel, tRNS) is kept; palette, grey and
// 16-bit PNGs come out as 8-bit RGBA; JPEGs, grey and CMYK ones included, come out opaque.
// Returns nullopt for anything that is not a whole decodable picture within `limits`, and then
// `error` (when given) says why: the decoder's own message for damaged or truncated files.
// Common PNGs (8-bit, not interlaced) decoded at full size take a fast path (png_fast_decoder.h)
// that gives the same pixels as the general PNG decoder.
//
// With `largestSide` above 0, a picture with a longer side comes out shrunk to fit (fittedSize),
// and is never held at full size on the way: PNG rows are averaged into the smaller picture as
// they are decoded, JPEGs are decoded at a reduced scale by the library itself.
std::optional<Texture> decodePicture(std::span<const std::uint8_t> bytes,
                                     std::string* error = nullptr, PictureLimits limits = {},
                                     int largestSide = 0, DecodeHelpers helpers = {});

// An opaque colour of 8-bit channels.
struct Rgb8 {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;
};

// Baseline JPEG of `picture` with `quality` (clamped to 1..100). A JPEG has no alpha: with a
// `backdrop` the picture is laid over that colour first (what is clear shows the backdrop), without
// one the alpha channel is dropped and whatever colour clear pixels carry shows. From quality 90
// up the colour is kept at full resolution (4:4:4), below it 4:2:0. Empty when `picture` is not a
// valid texture (no pixels, or rgba not width * height * 4 bytes).
std::vector<std::uint8_t> encodeJpeg(const Texture& picture, int quality,
                                     std::optional<Rgb8> backdrop = std::nullopt);

// 8-bit RGBA PNG of `picture`, alpha kept. Empty when `picture` is not a valid texture.
std::vector<std::uint8_t> encodePng(const Texture& picture);

}  // namespace habitaro
