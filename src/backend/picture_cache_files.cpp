/*
 * Turns encoded picture bytes, handed in or first read from a cache file, into a shared read-only
 * texture; a failure comes back as a null picture with its reason as text.
 */
#include "backend/picture_cache_files.h"

#include <optional>
#include <utility>
#include <vector>

namespace habitaro {

DecodedPicture decodePictureBytes(std::span<const std::uint8_t> bytes, const std::string& name,
                                  int largestSide, DecodeHelpers helpers) {
  DecodedPicture outcome;
  std::optional<Texture> decoded = decodePicture(bytes, &outcome.error, {}, largestSide, helpers);
  if (decoded) {
    decoded->name = name;
    outcome.picture = std::make_shared<const Texture>(std::move(*decoded));
  }
  return outcome;
}

DecodedPicture readCacheFile(const DataDirectory& directory, const std::string& path,
                             std::size_t maxBytes, const std::string& name, int largestSide,
                             DecodeHelpers helpers) {
  DecodedPicture outcome;
  const std::optional<std::vector<std::uint8_t>> bytes =
      directory.readFile(path, maxBytes, &outcome.error);
  // A failed read ends here with the reason readFile left in `outcome`; the decode below fills an
  // outcome of its own.
  if (!bytes) return outcome;
  return decodePictureBytes(*bytes, name, largestSide, helpers);
}

}  // namespace habitaro
