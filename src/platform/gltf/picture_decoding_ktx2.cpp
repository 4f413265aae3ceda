/*
 * Reads a KTX2 picture in two steps: a cheap look at the header for its size, then a full read and
 * transcode bounded by that size. The size from the first step is passed into the second, where it
 * sets the reader's limits. Images that share the same bytes end up pointing at one decoded
 * texture.
 */
#include "platform/gltf/picture_decoding_ktx2.h"

#include <algorithm>
#include <cstring>

#include "platform/image/ktx2_reader.h"
#include "platform/image/ktx2_transcode.h"

namespace habitaro::gltf {

std::optional<Ktx2Size> readKtx2Size(std::span<const std::uint8_t> bytes) {
  // The height field ends at byte 28, so this check keeps both copies below inside the span.
  if (!ktx2::isKtx2(bytes) || bytes.size() < 28) return std::nullopt;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::memcpy(&width, bytes.data() + 20, 4);
  std::memcpy(&height, bytes.data() + 24, 4);
  // Both values must fit an int, or the casts below would change them.
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return std::nullopt;
  return Ktx2Size{static_cast<int>(width), static_cast<int>(height)};
}

std::uint64_t ktx2ChainBytes(int width, int height) {
  std::uint64_t total = 0;
  std::uint64_t w = static_cast<std::uint64_t>(std::max(width, 1));
  std::uint64_t h = static_cast<std::uint64_t>(std::max(height, 1));
  while (true) {
    // Partial 4x4 blocks count as whole ones of 16 bytes: 5x3 gives 32, then 2x1 and 1x1 give 16
    // each, 64 in total.
    total += ((w + 3) / 4) * ((h + 3) / 4) * 16;
    if (w == 1 && h == 1) return total;
    w = std::max<std::uint64_t>(w / 2, 1);
    h = std::max<std::uint64_t>(h / 2, 1);
  }
}

std::shared_ptr<CompressedTexture> decodeKtx2Picture(std::span<const std::uint8_t> bytes,
                                                     Ktx2Size size, std::string& error) {
  // The reader keeps its copy of the level data and the inflated UASTC levels, which are no
  // larger than the file and the chain; the allowance counted the chain already.
  const ktx2::Limits limits{std::max(size.width, size.height),
                            bytes.size() + 2 * ktx2ChainBytes(size.width, size.height)};
  const std::optional<ktx2::File> file = ktx2::read(bytes, limits, error);
  if (!file) return nullptr;
  std::optional<CompressedTexture> blocks = ktx2::transcodeToEtc2(*file, error);
  if (!blocks) return nullptr;
  return std::make_shared<CompressedTexture>(std::move(*blocks));
}

void decodeKtx2Images(const std::vector<ImageData*>& images, Ktx2Size size) {
  std::string error;
  // The list must not be empty and its first image must still hold its encoded bytes.
  const std::shared_ptr<CompressedTexture> blocks =
      decodeKtx2Picture(*images.front()->encoded, size, error);
  if (blocks) blocks->name = images.front()->name;
  for (ImageData* image : images) {
    if (blocks) {
      image->compressed = blocks;
    } else {
      image->error = "image \"" + image->name + "\": " + error;
    }
    image->encoded.reset();
  }
}

}  // namespace habitaro::gltf
