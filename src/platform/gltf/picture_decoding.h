#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gltf/glb_loader.h"

namespace habitaro::gltf {

// Decodes every image that still has encoded bytes on up to `threads` threads, the caller's
// included (0: the caller and every worker of control.jobs; without a pool the caller alone),
// the others as jobs of control.jobs. Images that share their encoded bytes share one decoded
// picture. Sizes are read from the headers first and checked against the texture side limit and
// limits.maxPictureBytes for all pictures together (each its CPU copy and its GPU copy with
// mipmaps); a picture over either is not decoded. `callerFirst`, when given, runs on the
// calling thread while helper jobs start on the pictures; an exception from it stops them and is
// passed on. A stop request through `control` ends the decoding between pictures with a GltfFault.
void decodeImages(std::vector<ImageData>& images, const LoadLimits& limits, unsigned threads,
                  const LoadControl& control, const std::function<void()>& callerFirst = {});

// What a width x height RGBA8 picture takes with its full mipmap chain.
std::uint64_t mipmappedPictureBytes(int width, int height);

}  // namespace habitaro::gltf
