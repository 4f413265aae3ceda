#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gltf/glb_loader.h"

namespace habitaro::gltf {

// Decodes every image that still has encoded bytes on up to `threads` threads, the caller's
// included (0: the machine's cores). Sizes are read from the headers first and checked against
// the texture side limit and `byteBudget` for all pictures together; a picture over either is not
// decoded. `callerFirst`, when given, runs on the calling thread while workers start on the
// pictures; an exception from it stops the workers and is passed on.
void decodeImages(std::vector<ImageData>& images, const LoadLimits& limits,
                  std::uint64_t byteBudget, unsigned threads,
                  const std::function<void()>& callerFirst = {});

}  // namespace habitaro::gltf
