#pragma once

// The GLB container: a 12-byte header, a JSON chunk and an optional BIN chunk. Chunks of other
// types are skipped, as the format asks.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/result.h"

namespace habitaro::gltf {

struct GlbChunks {
  std::string_view json;
  std::optional<std::span<const std::uint8_t>> bin;
};

// The chunks of `bytes`, which they point into. Refuses a glTF 1.0 binary with a message that says
// so, a header length larger than the file and a chunk that runs past the end.
Result<GlbChunks> readGlbChunks(std::span<const std::uint8_t> bytes);

}  // namespace habitaro::gltf
