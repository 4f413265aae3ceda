#pragma once

// GLB files made to cost a loader as much as their declarations allow: the loader's tests make
// them in memory (small), tests/support/tools/hostile_glb_main.cpp writes them full size for
// peak-memory measurements and for the fuzz corpora.

#include <cstdint>
#include <string>
#include <vector>

namespace habitaro::testing {

enum class HostileGlb {
  SharedImageView,      // `count` images naming one view of `bytes` bytes (a picture, padded)
  InverseBindMatrices,  // a skin of one joint whose matrices accessor declares `count`, no data
  MeshoptClaim,         // a meshopt view claiming `bytes` decoded bytes from 32 bytes of stream
  MorphTargets,         // `count` morph targets on a POSITION accessor of 4M vertices, no data
  SkinJoints,           // a skin of `count` joints (every one node 0)
  JsonChunk,            // a JSON chunk of about `bytes` bytes (a long array of zeros)
  DeepChain,            // a chain of `count` nodes, each the only child of the one before
  Pictures,             // `count` solid WebP pictures of `side` px, each used as sRGB and linear
  SharedDraco,          // one Draco view of a `side` x `side` grid used by `count` primitives
};

struct HostileSize {
  std::uint64_t count = 0;
  std::uint64_t bytes = 0;
  int side = 0;
};

// The file at the size its description names; see hostileFiles() for the sizes measured.
std::vector<std::uint8_t> makeHostileGlb(HostileGlb kind, const HostileSize& size);

struct HostileFile {
  std::string name;
  HostileGlb kind;
  HostileSize size;
};

// The full-size files (`full`: as the attacks had them, up to 210 MB) or the small versions kept
// in the fuzz corpora (each under 350 KB).
std::vector<HostileFile> hostileFiles(bool full);

}  // namespace habitaro::testing
