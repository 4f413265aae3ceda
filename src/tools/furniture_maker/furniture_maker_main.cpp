// habitaro-furniture: writes the furniture that ships with the app as GLB files.
//
//   habitaro-furniture OUT_DIR    armchair.glb, sofa.glb, side_table.glb, floor_lamp.glb
//   habitaro-furniture --sofa-with-fabrics FILE
//                                 the sofa with three fabrics as material variants (for tests)
//
// The build runs it and packs the files into the app's furniture bundle with
// `habitaro-model bundle`, which refuses a file the app's loader would refuse.

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/atomic_file.h"
#include "tools/furniture_maker/furniture_glb.h"

namespace {

// Pictures of 256 pixels a side: the turntable shows a piece a few hundred pixels tall, and the
// app loads every piece when it starts.
constexpr int kTextureSide = 256;

}  // namespace

int main(int argc, char** argv) {
  using namespace habitaro;
  if (argc == 3 && std::string(argv[1]) == "--sofa-with-fabrics") {
    furniture::TextureSets textures(kTextureSide);
    std::string why;
    if (!writeFileAtomically(argv[2], furniture::sofaWithFabricsGlb(textures), &why)) {
      std::fprintf(stderr, "habitaro-furniture: %s: %s\n", argv[2], why.c_str());
      return 1;
    }
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: habitaro-furniture OUT_DIR\n"
                 "       habitaro-furniture --sofa-with-fabrics FILE\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code error;
  std::filesystem::create_directories(out, error);
  if (error) {
    std::fprintf(stderr, "habitaro-furniture: %s: %s\n", out.c_str(), error.message().c_str());
    return 1;
  }
  furniture::TextureSets textures(kTextureSide);
  for (const furniture::Piece& piece : furniture::shippedFurniture()) {
    const std::filesystem::path file = out / (piece.name + ".glb");
    const std::vector<std::uint8_t> glb = furniture::pieceGlb(piece, textures);
    std::string why;
    if (!writeFileAtomically(file, glb, &why)) {
      std::fprintf(stderr, "habitaro-furniture: %s: %s\n", file.c_str(), why.c_str());
      return 1;
    }
  }
  return 0;
}
