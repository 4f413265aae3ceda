#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/render/atlas_pages.h"
#include "platform/render/font_set.h"

namespace habitaro {

// Where a rasterised glyph sits in the atlas and how it hangs from its origin, in pixels.
struct AtlasGlyph {
  unsigned texture = 0;   // GL texture of its page; 0 for a glyph without pixels (a space)
  std::int16_t left = 0;  // origin to the bitmap's left edge
  std::int16_t top = 0;   // baseline to the bitmap's top edge, y up
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint16_t x = 0;  // the bitmap's top-left texel in the page (rows top to bottom)
  std::uint16_t y = 0;
};

// Glyphs rasterised once per (font, glyph id, pixel size) with FreeType into the shared atlas
// pages, as white texels whose alpha is the glyph's coverage.
class GlyphAtlas {
 public:
  GlyphAtlas(FontSet& fonts, AtlasPages& pages);

  // The glyph, rasterising and uploading it on first use (counted in `uploads`).
  const AtlasGlyph& glyph(FontIndex font, std::uint32_t glyph, int pixelSize, int& uploads);
  std::size_t glyphCount() const { return glyphs_.size(); }

 private:
  struct Key {
    FontIndex font;
    std::uint32_t glyph;
    int pixelSize;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const {
      return (static_cast<std::size_t>(key.glyph) * 1'000'003u + key.font) * 131u +
             static_cast<std::size_t>(key.pixelSize);
    }
  };

  AtlasGlyph rasterise(FontIndex font, std::uint32_t glyph, int pixelSize, int& uploads);

  FontSet& fonts_;
  AtlasPages& pages_;
  std::uint64_t generation_ = 0;
  std::unordered_map<Key, AtlasGlyph, KeyHash> glyphs_;
  std::vector<std::uint8_t> rgba_;
};

}  // namespace habitaro
