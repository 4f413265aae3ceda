#pragma once

// The quick way through the PNGs most files are: 8-bit, not interlaced, any colour type. The
// chunks are walked here, the whole zlib stream is inflated in one call and the rows are unfiltered
// and expanded to RGBA in tight loops. Anything else is left to the general decoder
// (png_codec.cpp), which gives the same pixels for every file both accept.

#include <optional>
#include <span>
#include <string>

#include "platform/image/picture_codec.h"
#include "platform/ui/texture.h"

namespace habitaro::picture_formats {

struct FastPngResult {
  // False: the file is not of the kind the fast path takes (or has a trait the general decoder
  // should judge); nothing was decided and `picture` and `error` are empty.
  bool handled = false;
  std::optional<Texture> picture;
  std::string error;  // why a handled file was refused
};

// `bytes` start with the PNG signature. Sizes are checked against `limits` before any pixel memory
// is allocated. Rows come out bottom to top, as every Texture.
FastPngResult decodeCommonPng(std::span<const std::uint8_t> bytes, const PictureLimits& limits);

}  // namespace habitaro::picture_formats
