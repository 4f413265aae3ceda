/*
 * Serves glyph positions from a map and fills it on a miss by rendering with FreeType and packing
 * the pixels into the shared pages. The map is valid for one generation of the pages, so glyph()
 * compares generations before each lookup. The returned reference lasts until the map is next
 * cleared.
 */
#include "platform/render/glyph_atlas.h"

namespace habitaro {

GlyphAtlas::GlyphAtlas(FontSet& fonts, AtlasPages& pages)
    : fonts_(fonts), pages_(pages), generation_(pages.generation()) {}

const AtlasGlyph& GlyphAtlas::glyph(FontIndex font, std::uint32_t glyph, int pixelSize,
                                    int& uploads) {
  if (generation_ != pages_.generation()) {  // the pages started afresh
    glyphs_.clear();
    generation_ = pages_.generation();
  }
  const Key key{font, glyph, pixelSize};
  if (auto found = glyphs_.find(key); found != glyphs_.end()) return found->second;
  // An empty result is stored too, so a space or a glyph that fails is not rendered again in this
  // generation.
  return glyphs_.emplace(key, rasterise(font, glyph, pixelSize, uploads)).first->second;
}

AtlasGlyph GlyphAtlas::rasterise(FontIndex font, std::uint32_t glyph, int pixelSize, int& uploads) {
  AtlasGlyph result;
  const FT_Face face = fonts_.face(font).rasterFace(pixelSize);
  if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0 ||
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
    return result;  // drawn as nothing
  }
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  const int width = static_cast<int>(bitmap.width);
  const int height = static_cast<int>(bitmap.rows);
  if (width == 0 || height == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return result;

  // The buffer is a member, so its memory is reused from glyph to glyph.
  rgba_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int row = 0; row < height; ++row) {
    // pitch is the distance between rows in FreeType's buffer and may differ from the width.
    const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    std::uint8_t* target = rgba_.data() + static_cast<std::size_t>(row) * width * 4;
    for (int x = 0; x < width; ++x) {
      target[x * 4 + 0] = target[x * 4 + 1] = target[x * 4 + 2] = 255;
      target[x * 4 + 3] = source[x];
    }
  }
  // A glyph larger than a page (a huge font size) is not drawn.
  const auto slot = pages_.add(rgba_, width, height, false, true);
  if (!slot) return result;
  // Counts only bitmaps that got a place in a page.
  ++uploads;

  result.texture = slot->texture;
  result.left = static_cast<std::int16_t>(face->glyph->bitmap_left);
  result.top = static_cast<std::int16_t>(face->glyph->bitmap_top);
  result.width = static_cast<std::uint16_t>(width);
  result.height = static_cast<std::uint16_t>(height);
  result.x = static_cast<std::uint16_t>(slot->x);
  result.y = static_cast<std::uint16_t>(slot->y);
  return result;
}

}  // namespace habitaro
