#pragma once

#include <cstdint>
#include <vector>

#include "platform/gltf/glb_loader.h"

namespace habitaro::gltf {

// Decodes every image that still has encoded bytes on up to `threads` workers (0: the machine's
// cores). Sizes are read from the headers first and checked against the texture side limit and
// `byteBudget` for all pictures together; a picture over either is not decoded.
void decodeImages(std::vector<ImageData>& images, const LoadLimits& limits,
                  std::uint64_t byteBudget, unsigned threads);

}  // namespace habitaro::gltf
