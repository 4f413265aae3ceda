#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/render/gl_handle.h"

namespace habitaro {

// A place in an atlas page, in texels of level 0; the content starts at (x, y), rows top to
// bottom in the order they were given.
struct AtlasSlot {
  unsigned texture = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The RGBA8 pages that small pictures and glyphs share, so that a card's picture, its texts and
// the next card's picture all come from one texture and go in one draw call.
//
// Each entry gets a slot aligned to 8 texels with a gutter of 4 around its content, and its own
// mip levels 1..3 computed from it, so minified pictures stay smooth without borrowing colour from
// their neighbours. Pages are packed in shelves and added as needed; once there are more than
// `maxPages` the atlas starts afresh at the next beginFrame (never within a frame, whose quads
// still point into it) and generation() changes, so the users drop their slots.
class AtlasPages {
 public:
  static constexpr int kGutter = 4;
  static constexpr int kLevels = 4;

  explicit AtlasPages(int pageSize = 2048, int maxPages = 3);

  void beginFrame();
  std::uint64_t generation() const { return generation_; }
  int pageSize() const { return pageSize_; }
  std::size_t pageCount() const { return pages_.size(); }

  // Copies `rgba` (width x height, rows in texture order) into a new slot. The gutter repeats the
  // content's edge (`extendEdges`, for pictures) or stays transparent (for glyphs). nullopt when
  // the entry is larger than a page allows, or when it needs a page beyond maxPages and may not
  // `overflow` (pictures then take a texture of their own; glyphs always overflow, and the atlas
  // starts afresh at the next frame).
  std::optional<AtlasSlot> add(std::span<const std::uint8_t> rgba, int width, int height,
                               bool extendEdges, bool overflow);
  // The largest content side add() takes.
  int maxEntrySide() const { return pageSize_ - 2 * kGutter; }

 private:
  struct Page {
    GlTexture texture;
    int shelfY = 0;
    int shelfHeight = 0;
    int shelfX = 0;
  };

  Page* place(int width, int height, bool overflow, int& x, int& y);
  Page& addPage();

  int pageSize_;
  int maxPages_;
  std::vector<Page> pages_;
  std::uint64_t generation_ = 0;
  std::vector<std::uint8_t> block_;
  std::vector<std::uint8_t> smaller_;
};

}  // namespace habitaro
