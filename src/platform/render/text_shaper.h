#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/font_set.h"
#include "platform/render/frame_cache.h"

namespace habitaro {

// Positions in 1/64 pixel, y up.
struct ShapedGlyph {
  std::uint32_t glyph = 0;    // glyph id in `font`
  std::uint32_t cluster = 0;  // byte offset of its characters in the paragraph
  std::int32_t advance = 0;
  std::int32_t xOffset = 0;
  std::int32_t yOffset = 0;
  FontIndex font = 0;
};

struct ShapedRun {
  std::uint32_t begin = 0;  // byte offsets into the paragraph
  std::uint32_t end = 0;
  bool rightToLeft = false;
  std::vector<ShapedGlyph> glyphs;  // in visual order, left to right
};

struct ShapedParagraph {
  std::string text;  // well-formed UTF-8, no line break
  bool rightToLeft = false;
  std::vector<ShapedRun> runs;  // logical order
};

struct ShapedText {
  int pixelSize = 0;
  std::vector<ShapedParagraph> paragraphs;  // one per line of the source text ("\n" separated)
};

// Shapes UTF-8 text with HarfBuzz: paragraphs at line breaks, runs of one direction, script and
// font (see itemizeParagraph), each run shaped with its direction and script set and the language
// guessed, with the whole paragraph as context (Arabic joins across font changes). Ill-formed
// UTF-8 is shown with U+FFFD.
//
// Results are cached per (text, pixel size); entries unused for a couple of seconds of frames
// are dropped (endFrame). A frame whose texts are all cached does no shaping.
class TextShaper {
 public:
  explicit TextShaper(FontSet& fonts);

  std::shared_ptr<const ShapedText> shape(std::string_view text, int pixelSize);
  // hb_shape calls since construction.
  std::uint64_t shapingCalls() const { return shapingCalls_; }
  void endFrame() { cache_.endFrame(); }
  std::size_t cachedTexts() const { return cache_.size(); }

 private:
  struct KeyView {
    std::string_view text;
    int pixelSize;
  };
  struct Key {
    std::string text;
    int pixelSize;
    operator KeyView() const { return {text, pixelSize}; }
  };
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(KeyView key) const {
      return std::hash<std::string_view>()(key.text) * 31 + static_cast<std::size_t>(key.pixelSize);
    }
  };
  struct KeyEqual {
    using is_transparent = void;
    bool operator()(KeyView a, KeyView b) const {
      return a.pixelSize == b.pixelSize && a.text == b.text;
    }
  };

  ShapedParagraph shapeParagraph(std::string paragraph, int pixelSize);

  FontSet& fonts_;
  struct DestroyBuffer {
    void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
  };
  std::unique_ptr<hb_buffer_t, DestroyBuffer> buffer_;
  FrameCache<Key, std::shared_ptr<const ShapedText>, KeyHash, KeyEqual> cache_;
  std::uint64_t shapingCalls_ = 0;
};

}  // namespace habitaro
