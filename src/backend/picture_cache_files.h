#pragma once

// The picture cache's work that runs off the main thread, as jobs of the scene's pool: a cache
// file read and decoded, a download decoded. Each touches only what it is given, so it is safe on
// any thread; MyApi keeps the memory cache and the widgets on the main thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/data_dir.h"
#include "platform/image/picture_codec.h"
#include "platform/ui/texture.h"

namespace habitaro {

// A decoded picture, or why there is none.
struct DecodedPicture {
  std::shared_ptr<const Texture> picture;
  std::string error;
};

// `bytes` decoded at most `largestSide` pixels a side, the texture named `name`.
DecodedPicture decodePictureBytes(std::span<const std::uint8_t> bytes, const std::string& name,
                                  int largestSide, DecodeHelpers helpers);

// The cache file `path` of the data directory (a regular file of at most `maxBytes`) decoded the
// same way.
DecodedPicture readCacheFile(const DataDirectory& directory, const std::string& path,
                             std::size_t maxBytes, const std::string& name, int largestSide,
                             DecodeHelpers helpers);

}  // namespace habitaro
