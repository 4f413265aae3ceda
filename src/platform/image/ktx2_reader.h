#pragma once

// Reading KTX2 files that carry Basis Universal payloads (ETC1S with BasisLZ, or UASTC raw or
// zstd-supercompressed): the header, the level index, the data format descriptor, the BasisLZ
// global data and each level's bytes. Every offset and length comes from the file and is checked,
// without overflow, against the file's length, and what the reader keeps against `maxBytes`
// before it is allocated. Errors name the place ("KTX2 level 1: ...").

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace habitaro::ktx2 {

enum class Payload { Etc1s, Uastc };

struct Level {
  int width = 0;
  int height = 0;
  // ETC1S: the level's slices, found through the offsets below; UASTC: its 16-byte blocks,
  // already inflated when the file was zstd-supercompressed.
  std::vector<std::uint8_t> bytes;
  std::uint32_t rgbOffset = 0;
  std::uint32_t rgbLength = 0;
  std::uint32_t alphaOffset = 0;
  std::uint32_t alphaLength = 0;
};

// BasisLZ's codebooks and Huffman tables, shared by every level.
struct BasisGlobalData {
  std::uint32_t endpointCount = 0;
  std::uint32_t selectorCount = 0;
  std::vector<std::uint8_t> endpoints;
  std::vector<std::uint8_t> selectors;
  std::vector<std::uint8_t> tables;
};

struct File {
  int width = 0;
  int height = 0;
  Payload payload = Payload::Etc1s;
  bool srgb = false;
  bool alpha = false;
  std::vector<Level> levels;  // largest first
  BasisGlobalData global;     // ETC1S only
};

struct Limits {
  int maxSide = 8192;
  // What the reader may keep of level data, inflated data included.
  std::uint64_t maxBytes = 256ull << 20;
};

// True when `bytes` start with the KTX2 identifier.
bool isKtx2(std::span<const std::uint8_t> bytes);

// The file, or nullopt with `error` saying what is wrong and where.
std::optional<File> read(std::span<const std::uint8_t> bytes, const Limits& limits,
                         std::string& error);

}  // namespace habitaro::ktx2
