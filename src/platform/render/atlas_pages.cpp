/*
 * Packs small RGBA pictures into shared OpenGL textures. add() reserves a block through place(),
 * which fills shelves on the last page and calls addPage() when that page has no room, then builds
 * the padded block in memory and uploads it at each mip level. beginFrame() belongs between
 * frames, since it may drop the pages that handed-out slots name. An upload needs a current GL
 * context and leaves texture unit 0 active with no 2D texture bound.
 */
#include "platform/render/atlas_pages.h"

#include <algorithm>

namespace habitaro {

namespace {

// Adding 7 and clearing the low three bits gives the next multiple of 8: 17 becomes 24, and 24
// stays 24.
int roundUp8(int value) {
  return (value + 7) & ~7;
}

// Halves a width x height RGBA block (both even) by averaging 2x2 texels.
void halve(const std::vector<std::uint8_t>& source, int width, int height,
           std::vector<std::uint8_t>& target) {
  const int half = width / 2;
  target.resize(static_cast<std::size_t>(half) * static_cast<std::size_t>(height / 2) * 4);
  for (int y = 0; y < height / 2; ++y) {
    for (int x = 0; x < half; ++x) {
      for (int c = 0; c < 4; ++c) {
        const auto at = [&](int sx, int sy) {
          return static_cast<unsigned>(source[(static_cast<std::size_t>(sy) * width + sx) * 4 + c]);
        };
        const unsigned sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                             at(2 * x + 1, 2 * y + 1);
        // The added 2 rounds to the nearest value: a sum of 7 gives 9 / 4 = 2, where plain
        // division would give 1.
        target[(static_cast<std::size_t>(y) * half + x) * 4 + c] =
            static_cast<std::uint8_t>((sum + 2) / 4);
      }
    }
  }
}

}  // namespace

AtlasPages::AtlasPages(int pageSize, int maxPages)
    : pageSize_(std::max(roundUp8(pageSize), 64)), maxPages_(std::max(maxPages, 1)) {}

void AtlasPages::beginFrame() {
  // Exactly maxPages_ pages are kept; it takes a page added by overflow to trigger the reset.
  if (static_cast<int>(pages_.size()) <= maxPages_) return;
  pages_.clear();
  ++generation_;
}

std::optional<AtlasSlot> AtlasPages::add(std::span<const std::uint8_t> rgba, int width, int height,
                                         bool extendEdges, bool overflow) {
  if (width <= 0 || height <= 0 || width > maxEntrySide() || height > maxEntrySide()) {
    return std::nullopt;
  }
  // A picture 10 texels wide needs 10 + 8 = 18, rounded up to 24; the 6 spare texels lie beyond
  // the far gutter and are filled like it.
  const int blockWidth = roundUp8(width + 2 * kGutter);
  const int blockHeight = roundUp8(height + 2 * kGutter);
  int x = 0;
  int y = 0;
  Page* found = place(blockWidth, blockHeight, overflow, x, y);
  if (!found) return std::nullopt;
  Page& page = *found;

  // The block: content in the middle, the gutter around it.
  block_.assign(static_cast<std::size_t>(blockWidth) * static_cast<std::size_t>(blockHeight) * 4,
                0);
  for (int by = 0; by < blockHeight; ++by) {
    int sy = by - kGutter;
    if (sy < 0 || sy >= height) {
      if (!extendEdges) continue;
      sy = std::clamp(sy, 0, height - 1);
    }
    for (int bx = 0; bx < blockWidth; ++bx) {
      int sx = bx - kGutter;
      if (sx < 0 || sx >= width) {
        if (!extendEdges) continue;
        sx = std::clamp(sx, 0, width - 1);
      }
      const std::size_t from = (static_cast<std::size_t>(sy) * width + sx) * 4;
      std::copy_n(rgba.data() + from, 4,
                  block_.data() + (static_cast<std::size_t>(by) * blockWidth + bx) * 4);
    }
  }

  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, page.texture.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Unpack settings are global GL state: a row length left by other code would make GL read block_
  // with the wrong stride.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  int levelWidth = blockWidth;
  int levelHeight = blockHeight;
  // Block sides and offsets are multiples of 8, so three halvings stay exact: a side of 24 goes to
  // 12, 6 and 3, and x >> level loses nothing.
  for (int level = 0; level < kLevels; ++level) {
    if (level > 0) {
      halve(block_, levelWidth, levelHeight, smaller_);
      block_.swap(smaller_);
      levelWidth /= 2;
      levelHeight /= 2;
    }
    glTexSubImage2D(GL_TEXTURE_2D, level, x >> level, y >> level, levelWidth, levelHeight, GL_RGBA,
                    GL_UNSIGNED_BYTE, block_.data());
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  return AtlasSlot{page.texture.get(), x + kGutter, y + kGutter, width, height};
}

// Works on copies of the shelf position and stores them only on success, so a refused block leaves
// the shelf as it was. Earlier pages are not searched again.
AtlasPages::Page* AtlasPages::place(int width, int height, bool overflow, int& x, int& y) {
  if (pages_.empty()) addPage();
  Page* page = &pages_.back();
  int shelfX = page->shelfX;
  int shelfY = page->shelfY;
  int shelfHeight = page->shelfHeight;
  if (shelfX + width > pageSize_) {  // the shelf is full: the next one opens below
    shelfY += shelfHeight;
    shelfX = 0;
    shelfHeight = 0;
  }
  if (shelfY + height > pageSize_) {
    if (!overflow && static_cast<int>(pages_.size()) >= maxPages_) return nullptr;
    // Adding a page may move the vector's elements, so the pointer is taken anew from the result.
    page = &addPage();
    shelfX = shelfY = shelfHeight = 0;
  }
  x = shelfX;
  y = shelfY;
  page->shelfX = shelfX + width;
  page->shelfY = shelfY;
  // A shelf is as tall as its tallest block: after blocks 16 and 32 high, the next shelf opens 32
  // lower.
  page->shelfHeight = std::max(shelfHeight, height);
  return page;
}

AtlasPages::Page& AtlasPages::addPage() {
  Page page;
  page.texture = makeGlTexture();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, page.texture.get());
  glTexStorage2D(GL_TEXTURE_2D, kLevels, GL_RGBA8, pageSize_, pageSize_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  pages_.push_back(std::move(page));
  return pages_.back();
}

}  // namespace habitaro
