#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/render/font_face.h"

namespace habitaro {

// Where the UI's fonts come from. The main font is the first of `mainFont` that opens; the
// fallbacks that open are consulted, in order, for characters the main font lacks.
struct FontSettings {
  std::vector<std::filesystem::path> mainFont = {
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/TTF/DejaVuSans.ttf",
      "/usr/share/fonts/dejavu/DejaVuSans.ttf",
  };
  std::vector<std::filesystem::path> fallbackFonts = {
      "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
      "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf",
      "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
      "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
      "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf",
      "/usr/share/fonts/truetype/noto/NotoSansArmenian-Regular.ttf",
      "/usr/share/fonts/truetype/noto/NotoSansEthiopic-Regular.ttf",
      "/usr/share/fonts/truetype/noto/NotoSansSymbols-Regular.ttf",
      "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf",
      // Icons by their private-use code points.
      "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf",
  };
};

using FontIndex = std::uint16_t;

// The main font (index 0) and its fallbacks.
class FontSet {
 public:
  // Throws FontError when no main font opens; fallbacks that do not open are left out.
  explicit FontSet(const FontSettings& settings);

  std::size_t size() const { return faces_.size(); }
  FontFace& face(FontIndex index) { return *faces_.at(index); }
  FontFace& main() { return *faces_.front(); }
  // The first font that has `character`; the main font (and its missing-glyph box) when none has.
  FontIndex fontFor(char32_t character) const;
  bool has(FontIndex font, char32_t character) const {
    return faces_.at(font)->hasCharacter(character);
  }

 private:
  FreeTypeLibrary library_;
  std::vector<std::unique_ptr<FontFace>> faces_;
};

}  // namespace habitaro
