/*
 * Turns ETC1S slices into ETC2 blocks for every level, or into RGBA texels for the first level
 * alone. Both paths refuse other payloads, read the shared codebooks once, then pull block rows
 * from a LevelRows, each block being a pair of indexes into those codebooks. Rows come strictly in
 * sequence, so the loops take one colour and one alpha row per block row to keep the two slices in
 * step. A BasisFault thrown on the way ends the work and becomes nullopt with its message in the
 * public functions.
 */
#include "platform/image/ktx2_transcode.h"

#include <array>
#include <optional>

#include "platform/image/basis/basis_fault.h"
#include "platform/image/basis/etc1s.h"
#include "platform/image/basis/etc_blocks.h"

namespace habitaro::ktx2 {
namespace {

using basis::BlockRef;

// Rounds up to whole 4x4 blocks: a side of 5 gives 2, a side of 1 gives 1.
std::uint32_t blocksAcross(int side) {
  return (static_cast<std::uint32_t>(side) + 3) / 4;
}

// The view borrows the level's bytes, so the level must outlive it. subspan does no checking of
// its own: offset and length must already lie within those bytes.
std::span<const std::uint8_t> slice(const Level& level, bool alpha) {
  return std::span<const std::uint8_t>(level.bytes)
      .subspan(alpha ? level.alphaOffset : level.rgbOffset,
               alpha ? level.alphaLength : level.rgbLength);
}

// The colour slice's rows of a level, with the alpha slice's beside them when there is one.
class LevelRows {
 public:
  LevelRows(const File& file, const basis::Etc1sCodebooks& books, std::size_t index)
      : where_("KTX2 level " + std::to_string(index)),
        colour_(books, slice(file.levels[index], false), blocksAcross(file.levels[index].width),
                blocksAcross(file.levels[index].height), where_ + " colour slice") {
    if (file.alpha) {
      alpha_.emplace(books, slice(file.levels[index], true), blocksAcross(file.levels[index].width),
                     blocksAcross(file.levels[index].height), where_ + " alpha slice");
    }
  }
  std::span<const BlockRef> colour() { return colour_.nextRow(); }
  // Without an alpha slice the row is empty, so callers test file.alpha before indexing it.
  std::span<const BlockRef> alpha() {
    return alpha_ ? alpha_->nextRow() : std::span<const BlockRef>{};
  }

 private:
  // Must stay declared ahead of the decoders: members are built in declaration order, and
  // colour_'s initialiser reads this string.
  std::string where_;
  basis::SliceDecoder colour_;
  std::optional<basis::SliceDecoder> alpha_;
};

// Called before the codebooks are read, because the file's global data is filled for ETC1S only.
void requireEtc1s(const File& file) {
  if (file.payload != Payload::Etc1s) {
    basis::fail("KTX2: UASTC pictures cannot be transcoded yet");
  }
}

CompressedTexture etc2Of(const File& file) {
  requireEtc1s(file);
  const basis::Etc1sCodebooks books = basis::readCodebooks(file.global);
  const basis::Etc1Writer colour(books);
  basis::EacWriter alpha(books);
  CompressedTexture texture;
  texture.format = file.alpha ? BlockFormat::Etc2Rgba : BlockFormat::Etc2Rgb;
  texture.srgb = file.srgb;
  const std::size_t stride = blockBytes(texture.format);
  for (std::size_t i = 0; i < file.levels.size(); ++i) {
    LevelRows rows(file, books, i);
    CompressedLevel& level = texture.levels.emplace_back();
    level.width = file.levels[i].width;
    level.height = file.levels[i].height;
    const std::uint32_t across = blocksAcross(level.width);
    const std::uint32_t down = blocksAcross(level.height);
    // Sized once so that `out` can walk the buffer across all rows without it moving: a 5x5 level
    // with alpha takes 2 * 2 * 16 = 64 bytes.
    level.blocks.resize(std::size_t{across} * down * stride);
    std::uint8_t* out = level.blocks.data();
    for (std::uint32_t y = 0; y < down; ++y) {
      const std::span<const BlockRef> colourRow = rows.colour();
      const std::span<const BlockRef> alphaRow = rows.alpha();
      // A loop for each layout, so the row is written without a choice per block.
      if (file.alpha) {
        for (std::uint32_t x = 0; x < across; ++x, out += stride) {
          // The alpha half fills the block's first 8 bytes and the colour half the last 8, the
          // order Etc2Rgba calls for.
          alpha.write(alphaRow[x], out);
          colour.write(colourRow[x], out + 8);
        }
      } else {
        for (std::uint32_t x = 0; x < across; ++x, out += 8)
          colour.write(colourRow[x], out);
      }
    }
  }
  return texture;
}

Texture rgbaOf(const File& file) {
  requireEtc1s(file);
  const basis::Etc1sCodebooks books = basis::readCodebooks(file.global);
  // Levels run largest first, so the front one is the full picture; the file must have at least
  // one.
  const Level& level = file.levels.front();
  LevelRows rows(file, books, 0);
  Texture picture;
  picture.width = level.width;
  picture.height = level.height;
  // Starting at 255 leaves texels opaque when there is no alpha slice to write their fourth byte.
  picture.rgba.assign(static_cast<std::size_t>(level.width) * level.height * 4, 255);
  const std::uint32_t across = blocksAcross(level.width);
  for (std::uint32_t blockY = 0; blockY < blocksAcross(level.height); ++blockY) {
    const std::span<const BlockRef> colourRow = rows.colour();
    const std::span<const BlockRef> alphaRow = rows.alpha();
    for (std::uint32_t blockX = 0; blockX < across; ++blockX) {
      const int bx = static_cast<int>(blockX) * 4;
      const int by = static_cast<int>(blockY) * 4;
      const basis::Endpoint& e = books.endpoints[colourRow[blockX].endpoint];
      const basis::SelectorSet& set = books.selectors[colourRow[blockX].selector];
      // A block has one endpoint, so its four shades per channel are worked out once and then
      // picked by selector.
      const auto r = basis::shades(e.r, e.intensity);
      const auto g = basis::shades(e.g, e.intensity);
      const auto bl = basis::shades(e.b, e.intensity);
      std::array<std::uint8_t, 4> a{255, 255, 255, 255};
      const basis::SelectorSet* alphaSet = nullptr;
      if (file.alpha) {
        const basis::Endpoint& ae = books.endpoints[alphaRow[blockX].endpoint];
        // Alpha travels as an ordinary ETC1S slice, of which the green channel alone is read.
        a = basis::shades(ae.g, ae.intensity);
        alphaSet = &books.selectors[alphaRow[blockX].selector];
      }
      // Edge blocks can reach past the picture, and these bounds drop the excess: with a width of
      // 5, the second block gives only its x = 0 column.
      for (int y = 0; y < 4 && by + y < level.height; ++y) {
        // Texture rows run bottom to top.
        const std::size_t row = static_cast<std::size_t>(level.height - 1 - (by + y));
        for (int x = 0; x < 4 && bx + x < level.width; ++x) {
          // A selector row packs four 2-bit indexes, leftmost in the lowest bits: 0xE4 gives 0, 1,
          // 2, 3.
          const int s = (set[static_cast<std::size_t>(y)] >> (2 * x)) & 3;
          std::uint8_t* texel = picture.rgba.data() + (row * level.width + bx + x) * 4;
          texel[0] = r[s];
          texel[1] = g[s];
          texel[2] = bl[s];
          if (alphaSet) texel[3] = a[((*alphaSet)[static_cast<std::size_t>(y)] >> (2 * x)) & 3];
        }
      }
    }
  }
  return picture;
}

}  // namespace

// Only BasisFault is turned into an error text; other exceptions, such as a failed allocation,
// reach the caller.
std::optional<CompressedTexture> transcodeToEtc2(const File& file, std::string& error) {
  try {
    return etc2Of(file);
  } catch (const basis::BasisFault& fault) {
    error = fault.message;
    return std::nullopt;
  }
}

std::optional<Texture> transcodeToRgba(const File& file, std::string& error) {
  try {
    return rgbaOf(file);
  } catch (const basis::BasisFault& fault) {
    error = fault.message;
    return std::nullopt;
  }
}

}  // namespace habitaro::ktx2
