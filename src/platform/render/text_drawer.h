#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/atlas_pages.h"
#include "platform/render/font_set.h"
#include "platform/render/frame_cache.h"
#include "platform/render/frame_stats.h"
#include "platform/render/glyph_atlas.h"
#include "platform/render/pixel_rect.h"
#include "platform/render/quad_batch.h"
#include "platform/render/text_layout.h"
#include "platform/render/text_shaper.h"
#include "platform/ui/color.h"
#include "platform/ui/rect.h"
#include "platform/ui/text.h"

namespace habitaro {

// Turns labels into glyph quads: shapes (cached), lays out in the label's rect (cached per text,
// size, rect size and alignment), rasterises into the atlas (once per glyph) and emits the quads
// cut to the rect, so no pixel of a label lands outside it.
class TextDrawer {
 public:
  TextDrawer(const FontSettings& settings, AtlasPages& pages);

  void endFrame();
  // Draws `text` at `pixelSize` in `rect` (framebuffer pixels).
  void draw(std::string_view text, int pixelSize, TextAlign alignment, const Color& color,
            const Rect& rect, QuadBatch& batch, FrameStats& stats);
  // A label lays out at most this many characters of its text, followed by an ellipsis.
  static constexpr std::size_t kMaxLabelCharacters = Text::kMaxShownCharacters;

  // The layout the label would get (for tests and measuring).
  std::shared_ptr<const TextLayout> layout(std::string_view text, int pixelSize, int width,
                                           int height, TextAlign alignment,
                                           TextFlow flow = TextFlow::Wrap);
  // layout() for drawing into `rect`, counting the shaping it took in `stats`.
  std::shared_ptr<const TextLayout> layoutIn(std::string_view text, int pixelSize,
                                             TextAlign alignment, TextFlow flow,
                                             const PixelRect& rect, FrameStats& stats);
  // The glyphs of `placed` with its origin `shift` pixels left of the rect's lower-left corner,
  // cut to the rect.
  void drawGlyphs(const TextLayout& placed, const PixelRect& rect, int shift, const Color& color,
                  QuadBatch& batch, FrameStats& stats);

  FontSet& fonts() { return fonts_; }
  TextShaper& shaper() { return shaper_; }
  GlyphAtlas& atlas() { return atlas_; }

 private:
  struct KeyView {
    std::string_view text;
    int pixelSize;
    int width;
    int height;
    TextAlign alignment;
    TextFlow flow;
  };
  struct Key {
    std::string text;
    int pixelSize;
    int width;
    int height;
    TextAlign alignment;
    TextFlow flow;
    operator KeyView() const { return {text, pixelSize, width, height, alignment, flow}; }
  };
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(KeyView key) const {
      std::size_t hash = std::hash<std::string_view>()(key.text);
      for (const int part : {key.pixelSize, key.width, key.height, static_cast<int>(key.alignment),
                             static_cast<int>(key.flow)})
        hash = hash * 1'000'003u + static_cast<std::size_t>(part);
      return hash;
    }
  };
  struct KeyEqual {
    using is_transparent = void;
    bool operator()(KeyView a, KeyView b) const {
      return a.pixelSize == b.pixelSize && a.width == b.width && a.height == b.height &&
             a.alignment == b.alignment && a.flow == b.flow && a.text == b.text;
    }
  };

  FontSet fonts_;
  TextShaper shaper_{fonts_};
  AtlasPages& pages_;
  GlyphAtlas atlas_;
  FrameCache<Key, std::shared_ptr<const TextLayout>, KeyHash, KeyEqual> layouts_;
};

}  // namespace habitaro
