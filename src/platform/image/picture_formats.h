#pragma once

// What the PNG and JPEG codecs share with the format-neutral front in picture_codec.cpp.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/image/picture_codec.h"
#include "platform/ui/texture.h"

namespace habitaro::picture_formats {

// Text, profile and other ancillary PNG chunks are kept in memory by the general decoder; these
// caps stop a file from making it hold more than a few megabytes of them whatever it declares. The
// fast path leaves files beyond them to the general decoder, so both refuse the same files.
constexpr std::size_t kMaxPngChunkBytes = 4 * 1024 * 1024;
constexpr std::size_t kMaxPngChunkCacheBytes = 8 * 1024 * 1024;

// Why a picture of `width` x `height` is refused under `limits`; nullopt when it fits.
std::optional<std::string> sizeRefusal(std::int64_t width, std::int64_t height,
                                       const PictureLimits& limits);

// The codecs' check for a texture they can read from, declared beside Texture.
using habitaro::isWholeTexture;

// The format decoders; `bytes` already carry the format's signature. On failure `error` is set.
// A picture larger than `largestSide` comes out fitted to it (picture_codec.h); a large JPEG
// decodes in strips when `helpers` has a pool.
std::optional<Texture> decodeJpeg(std::span<const std::uint8_t> bytes, std::string& error,
                                  const PictureLimits& limits, int largestSide,
                                  const DecodeHelpers& helpers);
std::optional<Texture> decodePng(std::span<const std::uint8_t> bytes, std::string& error,
                                 const PictureLimits& limits, int largestSide);
// Every PNG through the general decoder; decodePng takes the fast path (png_fast_decoder.h) first
// for the files it can.
std::optional<Texture> decodePngWithLibrary(std::span<const std::uint8_t> bytes, std::string& error,
                                            const PictureLimits& limits, int largestSide);

}  // namespace habitaro::picture_formats
