#pragma once

// GLB bytes to ModelData. A GLB arrives as bytes without a source URL: only its BIN chunk and
// data: URIs are read, any other URI is refused. Every offset, length, count and index is checked
// with overflow-safe arithmetic; a bad file is an Error with a message that names what is wrong
// ("accessor 3: byte range 0..4096 overruns buffer view 1 of 1024 bytes"), never a crash.

#include <cstdint>
#include <functional>
#include <span>
#include <stop_token>

#include "platform/gltf/gltf_model.h"
#include "platform/jobs/job_pool.h"
#include "platform/result.h"

namespace habitaro::gltf {

// What one model may cost a phone. A furniture piece needs a few hundred thousand vertices and a
// few 2048 px pictures; the limits leave room above that and keep a hostile file's cost bounded.
struct LoadLimits {
  std::uint64_t maxVertices = 4'000'000;  // over every primitive
  std::uint64_t maxIndices = 24'000'000;
  int maxTextureSide = 8192;
  // The decoded geometry, the parsed JSON and every copy the loader makes of the file's bytes.
  std::uint64_t maxDecodedBytes = 128ull << 20;
  // The decoded pictures: each one's CPU copy and its GPU copy with mipmaps, since every CPU copy
  // is made before the first goes up and is let go only once its own upload is done (a 2048 px
  // picture takes 16 + 21.3 MiB): four 2048 px pictures fit.
  std::uint64_t maxPictureBytes = 160ull << 20;
  // The JSON chunk itself; real models' are kilobytes to a few megabytes.
  std::uint64_t maxJsonBytes = 16ull << 20;
  // The mesh parts (primitives) the main scene draws, a mesh counted each time a node builds it.
  // Furniture draws tens; every part costs a draw call each frame, and parts that cover the
  // screen cost its whole area each, so a file of tens of thousands would stall every frame.
  std::uint64_t maxDrawnParts = 5'000;
  // EXT_mesh_gpu_instancing copies over every node. Each costs a phone the whole mesh's vertices
  // but no draw call: a room of chairs is tens, a forest of leaves thousands.
  std::uint64_t maxInstances = 100'000;
};

// The points a load passes, for a caller that follows (or interrupts) it.
enum class LoadStage { Parse, Geometry, Pictures, Materials, Build };

// How a caller follows a load: `stop` ends it early (the load fails with "loading was
// cancelled"), checked between meshes, between pictures and inside long loops; `reached` is called
// on the loading thread as each stage begins (Pictures on whichever thread starts them), and
// `finishedOne` after each mesh is made (Geometry) and each picture decoded (Pictures), on the
// thread that did it. The pictures, and the strips of a large JPEG, decode as jobs of `jobs` at
// `priority` besides the calling thread; without a pool, on the calling thread alone.
struct LoadControl {
  std::stop_token stop = {};
  std::function<void(LoadStage)> reached = {};
  JobPool* jobs = nullptr;
  JobPriority priority = JobPriority::VisibleNow;
  std::function<void(LoadStage)> finishedOne = {};
};

// Parses the container and the JSON and decodes every accessor (decompressing Draco and meshopt
// data). Pictures stay encoded in ImageData::encoded.
Result<ModelData> parseGlb(std::span<const std::uint8_t> bytes, const LoadLimits& limits = {},
                           const LoadControl& control = {});

// Decodes every picture of `model` (PNG, JPEG, WebP) on up to `threads` threads, the caller's
// included (0: the caller and every worker of control.jobs), checking its size against the limits
// before decoding, and frees the encoded bytes. A picture that fails leaves ImageData::error set;
// it does not fail the model.
void decodeTextures(ModelData& model, const LoadLimits& limits = {}, unsigned threads = 0,
                    const LoadControl& control = {});

// parseGlb and decodeTextures in one: the pictures decode as jobs (up to `threads` threads with
// the caller's) while the calling thread decodes the geometry.
Result<ModelData> loadGlb(std::span<const std::uint8_t> bytes, const LoadLimits& limits = {},
                          unsigned threads = 0, const LoadControl& control = {});

}  // namespace habitaro::gltf
