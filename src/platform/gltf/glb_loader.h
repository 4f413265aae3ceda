#pragma once

// GLB bytes to ModelData. A GLB arrives as bytes without a source URL: only its BIN chunk and
// data: URIs are read, any other URI is refused. Every offset, length, count and index is checked
// with overflow-safe arithmetic; a bad file is an Error with a message that names what is wrong
// ("accessor 3: byte range 0..4096 overruns buffer view 1 of 1024 bytes"), never a crash.

#include <cstdint>
#include <span>

#include "platform/gltf/gltf_model.h"
#include "platform/result.h"

namespace habitaro::gltf {

struct LoadLimits {
  std::uint64_t maxVertices = 4'000'000;  // over every primitive
  std::uint64_t maxIndices = 24'000'000;
  int maxTextureSide = 8192;
  std::uint64_t maxDecodedBytes = 1ull << 30;  // geometry and pictures, decoded
};

// Parses the container and the JSON and decodes every accessor (decompressing Draco and meshopt
// data). Pictures stay encoded in ImageData::encoded.
Result<ModelData> parseGlb(std::span<const std::uint8_t> bytes, const LoadLimits& limits = {});

// Decodes every picture of `model` (PNG, JPEG, WebP) on up to `threads` worker threads (0: the
// machine's cores), checking its size against the limits before decoding, and frees the encoded
// bytes. A picture that fails leaves ImageData::error set; it does not fail the model.
void decodeTextures(ModelData& model, const LoadLimits& limits = {}, unsigned threads = 0);

// parseGlb and decodeTextures in one: the pictures decode on up to `threads` workers while the
// calling thread decodes the geometry.
Result<ModelData> loadGlb(std::span<const std::uint8_t> bytes, const LoadLimits& limits = {},
                          unsigned threads = 0);

}  // namespace habitaro::gltf
