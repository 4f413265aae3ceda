// Writes the hostile GLB files into a folder: `habitaro-hostile-glb DIR [--small]`. Full size (up
// to 210 MB each) for measuring a loader's peak memory; --small for the fuzz corpora.

#include <cstdio>
#include <fstream>
#include <string>

#include "support/hostile_glb.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR [--small]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const bool small = argc > 2 && std::string(argv[2]) == "--small";
  for (const habitaro::testing::HostileFile& file : habitaro::testing::hostileFiles(!small)) {
    const std::vector<std::uint8_t> bytes = habitaro::testing::makeHostileGlb(file.kind, file.size);
    const std::string path = folder + "/" + file.name + ".glb";
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "%s: cannot write\n", path.c_str());
      return 1;
    }
    std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
  }
  return 0;
}
