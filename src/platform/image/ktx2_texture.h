#pragma once

// A picture kept in a GPU block format from a KTX2 file, a list of mipmap levels, largest first.
// Each level is its 4x4 blocks, left to right and top to bottom, as glCompressedTexImage2D takes
// them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace habitaro {

enum class BlockFormat {
  Etc2Rgb,   // 8 bytes a block
  Etc2Rgba,  // 16 bytes a block: EAC alpha, then ETC2 colour
};

inline std::size_t blockBytes(BlockFormat format) {
  return format == BlockFormat::Etc2Rgb ? 8 : 16;
}

struct CompressedLevel {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> blocks;
};

struct CompressedTexture {
  BlockFormat format = BlockFormat::Etc2Rgb;
  bool srgb = false;  // what the file's transfer function says
  std::vector<CompressedLevel> levels;
  std::string name;

  int width() const { return levels.empty() ? 0 : levels.front().width; }
  int height() const { return levels.empty() ? 0 : levels.front().height; }
  std::size_t bytes() const {
    std::size_t total = 0;
    for (const CompressedLevel& level : levels)
      total += level.blocks.size();
    return total;
  }
};

// True when every level has the blocks its size needs and each level halves the one before.
bool isWholeCompressedTexture(const CompressedTexture& texture);

}  // namespace habitaro
