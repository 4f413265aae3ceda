#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/image/picture_codec.h"
#include "platform/ui/texture.h"

namespace habitaro {

// How the gallery picker's loader hands a picked picture over.
struct PictureLoadOptions {
  // The longest side the picture may have, in pixels; a larger one is scaled down to it, keeping
  // its proportions (a JPEG is decoded at the smallest of the decoder's reduced scales that still
  // reaches it, then averaged down). 0 or less: no limit.
  int maxSize = 0;
  // A Texture is always its pixels in memory, so every picture stays readable; the flag records
  // the caller's wish and changes nothing.
  bool readable = true;
  // GPU copies of pictures get mipmaps whenever they are drawn or resized smaller than they are
  // (see TextureCache and PictureResizer), so a picture is mipmapped wherever that matters.
  bool mipmaps = true;
  // The bytes are colour as stored in the file (sRGB) and are never converted; the renderer
  // samples them as such. Linear colour space is not supported: true is refused.
  bool linear = false;
};

// Loads the picture file at `path` (PNG or JPEG, told apart by their signatures, whatever the
// file's name) for the gallery picker. The decoder's size checks apply to the picture as stored
// (`limits`), before any pixel memory is allocated, and files larger than `maxFileBytes` are not
// read. nullopt, with `error` saying why, for a missing or unreadable file, one that is not a
// picture, a damaged or oversized picture, or options that cannot be honoured.
std::optional<Texture> loadPictureAtPath(const std::filesystem::path& path,
                                         const PictureLoadOptions& options,
                                         std::string* error = nullptr, PictureLimits limits = {},
                                         std::uintmax_t maxFileBytes = 64u << 20);

// `picture` averaged down so that its longer side is `maxSize` (proportions kept, at least one
// pixel a side); the picture itself when it already fits. Transparent pixels do not darken the
// colour of their neighbours.
Texture shrinkToFit(Texture picture, int maxSize);

}  // namespace habitaro
