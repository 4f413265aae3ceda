/*
 * Turns label text into glyph quads in a QuadBatch. draw() rounds the rect to whole pixels, gets a
 * layout through layoutIn() and passes it to drawGlyphs(), which cuts each glyph to that rect.
 * Layouts are cached by the rect's size, not its position, so a label that only moves reuses its
 * layout. endFrame() tells both the shaper and the layout cache that a frame is over.
 */
#include "platform/render/text_drawer.h"

#include <optional>
#include <string>

#include "platform/ui/utf8.h"

namespace habitaro {

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

}  // namespace

// atlas_ is given fonts_, so fonts_ has to stay declared before it; `pages` is held by reference
// and must outlive the drawer.
TextDrawer::TextDrawer(const FontSettings& settings, AtlasPages& pages)
    : fonts_(settings), pages_(pages), atlas_(fonts_, pages) {}

void TextDrawer::endFrame() {
  shaper_.endFrame();
  layouts_.endFrame();
}

std::shared_ptr<const TextLayout> TextDrawer::layout(std::string_view text, int pixelSize,
                                                     int width, int height, TextAlign alignment,
                                                     TextFlow flow) {
  // A label shows a screenful at the most; shaping a text of megabytes (an article name from a
  // hostile answer) would take seconds and gigabytes for nothing.
  std::string shortened;
  // The byte count is a cheap first test: a character takes at least one byte, so a text within
  // the limit in bytes is also within it in characters.
  if (flow == TextFlow::Wrap && text.size() > kMaxLabelCharacters) {
    const std::size_t cut = utf8Offset(text, kMaxLabelCharacters);
    if (cut < text.size()) {
      shortened.reserve(cut + kEllipsis.size());
      shortened.append(text.substr(0, cut)).append(kEllipsis);
      // The view now points into `shortened`, which lives until the return; the cache entry below
      // stores its own copy of the text.
      text = shortened;
    }
  }
  const KeyView key{text, pixelSize, width, height, alignment, flow};
  if (auto* cached = layouts_.find(key)) return *cached;
  const auto shaped = shaper_.shape(text, pixelSize);
  const auto ellipsis = shaper_.shape(kEllipsis, pixelSize);
  auto placed = std::make_shared<const TextLayout>(layoutText(
      *shaped, *ellipsis, fonts_.main().metrics(pixelSize), width, height, alignment, flow));
  return layouts_.insert(Key{std::string(text), pixelSize, width, height, alignment, flow},
                         std::move(placed));
}

std::shared_ptr<const TextLayout> TextDrawer::layoutIn(std::string_view text, int pixelSize,
                                                       TextAlign alignment, TextFlow flow,
                                                       const PixelRect& rect, FrameStats& stats) {
  // The counter's growth is this label's share: from 40 to 42 adds 2, and a layout found in the
  // cache adds nothing.
  const std::uint64_t callsBefore = shaper_.shapingCalls();
  auto placed = layout(text, pixelSize, rect.width, rect.height, alignment, flow);
  stats.shapingCalls += static_cast<int>(shaper_.shapingCalls() - callsBefore);
  return placed;
}

void TextDrawer::draw(std::string_view text, int pixelSize, TextAlign alignment, const Color& color,
                      const Rect& rect, QuadBatch& batch, FrameStats& stats) {
  if (text.empty()) return;
  const std::optional<PixelRect> pixels = textPixels(pixelSize, rect);
  if (!pixels) return;
  const auto placed = layoutIn(text, pixelSize, alignment, TextFlow::Wrap, *pixels, stats);
  drawGlyphs(*placed, *pixels, 0, color, batch, stats);
}

void TextDrawer::drawGlyphs(const TextLayout& placed, const PixelRect& rect, int shift,
                            const Color& color, QuadBatch& batch, FrameStats& stats) {
  const Rect clip = rect.toRect();
  // Only the glyphs move by `shift`, the clip rect stays, so shifted text slides beneath fixed
  // edges.
  const int originX = rect.left - shift;
  const float texel = 1.0f / static_cast<float>(pages_.pageSize());
  for (const PlacedGlyph& glyph : placed.glyphs) {
    const AtlasGlyph& bitmap =
        atlas_.glyph(glyph.font, glyph.glyph, placed.pixelSize, stats.glyphUploads);
    // Skipping a glyph without a texture leaves no gap in the others, as their positions are
    // already fixed in the layout.
    if (bitmap.texture == 0) continue;
    const float x0 = static_cast<float>(originX + glyph.x + bitmap.left);
    const float y1 = static_cast<float>(rect.bottom + glyph.y + bitmap.top);
    Rect quad{{x0, y1 - bitmap.height}, {x0 + bitmap.width, y1}};
    // Texels: u grows with x; v grows downwards (bitmap rows are stored top to bottom).
    float u0 = bitmap.x;
    float u1 = static_cast<float>(bitmap.x + bitmap.width);
    float vTop = bitmap.y;
    float vBottom = static_cast<float>(bitmap.y + bitmap.height);
    // Cut to the label's rect, moving the texture coordinates with the edges.
    if (quad.min.x < clip.min.x) {
      // One texel covers one pixel, so the overhang in pixels is also the cut in texels. With the
      // clip at 10 and a glyph from 7 to 15, u0 moves on by 3 and 5 columns remain.
      u0 += clip.min.x - quad.min.x;
      quad.min.x = clip.min.x;
    }
    if (quad.max.x > clip.max.x) {
      u1 -= quad.max.x - clip.max.x;
      quad.max.x = clip.max.x;
    }
    if (quad.max.y > clip.max.y) {
      vTop += quad.max.y - clip.max.y;
      quad.max.y = clip.max.y;
    }
    if (quad.min.y < clip.min.y) {
      vBottom -= clip.min.y - quad.min.y;
      quad.min.y = clip.min.y;
    }
    // A glyph wholly outside ends up inverted: spanning 52 to 60 with the clip ending at 50, its
    // right edge becomes 50, left of its own start.
    if (quad.min.x >= quad.max.x || quad.min.y >= quad.max.y) continue;
    // The quad's lower edge takes vBottom, the larger v, which keeps the glyph upright.
    batch.addGlyph(quad, Rect{{u0 * texel, vBottom * texel}, {u1 * texel, vTop * texel}}, color,
                   bitmap.texture);
  }
}

}  // namespace habitaro
