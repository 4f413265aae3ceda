/*
 * Opens one font file through both FreeType and HarfBuzz and serves each at the pixel size asked
 * for. The constructor either sets up both or throws FontError. shapingFont and rasterFace each
 * remember their own last size and rescale only when it changes. They hand out the same object
 * each time, still owned by the FontFace, so a request for another size also changes what earlier
 * callers hold.
 */
#include "platform/render/font_face.h"

#include <string>

namespace habitaro {

namespace {

struct DestroyBlob {
  void operator()(hb_blob_t* blob) const { hb_blob_destroy(blob); }
};
struct DestroyHbFace {
  void operator()(hb_face_t* face) const { hb_face_destroy(face); }
};

}  // namespace

FreeTypeLibrary::FreeTypeLibrary() {
  FT_Library library = nullptr;
  if (const FT_Error error = FT_Init_FreeType(&library)) {
    throw FontError("FreeType does not start (error " + std::to_string(error) + ")");
  }
  library_.reset(library);
}

FontFace::FontFace(const FreeTypeLibrary& library, const std::filesystem::path& file)
    : file_(file) {
  FT_Face face = nullptr;
  if (const FT_Error error = FT_New_Face(library.get(), file.c_str(), 0, &face)) {
    throw FontError("cannot open font " + file.string() + " (FreeType error " +
                    std::to_string(error) + ")");
  }
  // Ownership is taken before the next check, so its throw still closes the face.
  face_.reset(face);
  if (!FT_IS_SCALABLE(face)) throw FontError("font " + file.string() + " is not scalable");

  // The blob maps the file (or reads it when it cannot be mapped); the face and font keep their
  // own references to what they need.
  const std::unique_ptr<hb_blob_t, DestroyBlob> blob(hb_blob_create_from_file(file.c_str()));
  // HarfBuzz answers a failed read with its empty blob rather than null, so the length is what
  // tells.
  if (hb_blob_get_length(blob.get()) == 0) throw FontError("cannot read font " + file.string());
  const std::unique_ptr<hb_face_t, DestroyHbFace> hbFace(hb_face_create(blob.get(), 0));
  font_.reset(hb_font_create(hbFace.get()));
}

bool FontFace::hasCharacter(char32_t character) const {
  hb_codepoint_t glyph = 0;
  // Glyph 0 is the font's missing-glyph box, so it counts as not having the character.
  return hb_font_get_nominal_glyph(font_.get(), character, &glyph) && glyph != 0;
}

hb_font_t* FontFace::shapingFont(int pixelSize) {
  if (pixelSize != fontPixelSize_) {
    // A scale of 64 units per pixel makes positions come out in 1/64 pixel: at 16 pixels one em is
    // 1024 units.
    hb_font_set_scale(font_.get(), pixelSize * 64, pixelSize * 64);
    hb_font_set_ppem(font_.get(), static_cast<unsigned>(pixelSize),
                     static_cast<unsigned>(pixelSize));
    fontPixelSize_ = pixelSize;
  }
  return font_.get();
}

FT_Face FontFace::rasterFace(int pixelSize) {
  if (pixelSize != facePixelSize_) {
    // A width of 0 tells FreeType to use the height for both.
    FT_Set_Pixel_Sizes(face_.get(), 0, static_cast<FT_UInt>(pixelSize));
    facePixelSize_ = pixelSize;
  }
  return face_.get();
}

LineMetrics FontFace::metrics(int pixelSize) {
  // From the font's design units, scaled like the shaping font (unhinted), so layout is linear in
  // the size.
  const FT_Face face = face_.get();
  // At 16 pixels and 2048 units per em the scale is 0.5. The casts cut toward zero, so the half
  // added or subtracted below rounds to nearest: an ascender of 1901 gives 951, a descender of
  // -483 gives -242.
  const double scale = pixelSize * 64.0 / face->units_per_EM;
  LineMetrics metrics;
  metrics.ascender = static_cast<std::int32_t>(face->ascender * scale + 0.5);
  metrics.descender = static_cast<std::int32_t>(face->descender * scale - 0.5);
  metrics.lineHeight = static_cast<std::int32_t>(face->height * scale + 0.5);
  return metrics;
}

}  // namespace habitaro
