#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

namespace habitaro {

// A font file that cannot be opened, or no usable main font.
class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The FreeType library instance the faces of one renderer share.
class FreeTypeLibrary {
 public:
  FreeTypeLibrary();  // throws FontError
  FT_Library get() const { return library_.get(); }

 private:
  struct Done {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
  };
  std::unique_ptr<FT_LibraryRec_, Done> library_;
};

// Vertical metrics of a font at one pixel size, in 1/64 pixel, y up.
struct LineMetrics {
  std::int32_t ascender = 0;    // baseline to the top of the tallest letters, positive
  std::int32_t descender = 0;   // baseline to the bottom of descenders, negative
  std::int32_t lineHeight = 0;  // baseline to baseline
};

// One font file: a FreeType face for rasterising and a HarfBuzz font (its own OpenType tables,
// unhinted, so advances scale linearly) for shaping. Glyphs are hinted vertically only, which
// keeps them on the advances HarfBuzz computes.
class FontFace {
 public:
  FontFace(const FreeTypeLibrary& library, const std::filesystem::path& file);  // throws FontError

  const std::filesystem::path& file() const { return file_; }
  bool hasCharacter(char32_t character) const;
  // The HarfBuzz font scaled to `pixelSize` (positions come out in 1/64 pixel).
  hb_font_t* shapingFont(int pixelSize);
  // The FreeType face set to `pixelSize`.
  FT_Face rasterFace(int pixelSize);
  LineMetrics metrics(int pixelSize);

 private:
  struct DoneFace {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
  };
  struct DestroyFont {
    void operator()(hb_font_t* font) const { hb_font_destroy(font); }
  };

  std::filesystem::path file_;
  std::unique_ptr<FT_FaceRec_, DoneFace> face_;
  std::unique_ptr<hb_font_t, DestroyFont> font_;
  int facePixelSize_ = 0;
  int fontPixelSize_ = 0;
};

}  // namespace habitaro
