#pragma once

// What the PNG and JPEG codecs share with the format-neutral front in picture_codec.cpp.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/image/picture_codec.h"
#include "platform/ui/texture.h"

namespace habitaro::picture_formats {

// Why a picture of `width` x `height` is refused under `limits`; nullopt when it fits.
std::optional<std::string> sizeRefusal(std::int64_t width, std::int64_t height,
                                       const PictureLimits& limits);

// The codecs' check for a texture they can read from, declared beside Texture.
using habitaro::isWholeTexture;

// The format decoders; `bytes` already carry the format's signature. On failure `error` is set.
// A picture larger than `largestSide` comes out fitted to it (picture_codec.h).
std::optional<Texture> decodeJpeg(std::span<const std::uint8_t> bytes, std::string& error,
                                  const PictureLimits& limits, int largestSide);
std::optional<Texture> decodePng(std::span<const std::uint8_t> bytes, std::string& error,
                                 const PictureLimits& limits, int largestSide);

}  // namespace habitaro::picture_formats
