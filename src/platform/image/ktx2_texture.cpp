/*
 * Checks a mipmap chain's sizes and byte counts against its first level, stopping at the first
 * mismatch; a chain without levels fails.
 */
#include "platform/image/ktx2_texture.h"

#include <algorithm>

namespace habitaro {

bool isWholeCompressedTexture(const CompressedTexture& texture) {
  if (texture.levels.empty()) return false;
  const int width = texture.width();
  const int height = texture.height();
  if (width <= 0 || height <= 0) return false;
  for (std::size_t i = 0; i < texture.levels.size(); ++i) {
    const CompressedLevel& level = texture.levels[i];
    if (level.width != std::max(width >> i, 1) || level.height != std::max(height >> i, 1)) {
      return false;
    }
    // Partial blocks count as whole: a 5x3 level needs 2x1 blocks, 16 bytes as Etc2Rgb or 32 as
    // Etc2Rgba.
    const std::size_t blocks = static_cast<std::size_t>((level.width + 3) / 4) *
                               static_cast<std::size_t>((level.height + 3) / 4);
    if (level.blocks.size() != blocks * blockBytes(texture.format)) return false;
  }
  return true;
}

}  // namespace habitaro
