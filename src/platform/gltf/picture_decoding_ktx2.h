#pragma once

// The KTX2 branch of picture decoding (KHR_texture_basisu): sizes from the header for the
// picture allowance, then the file's levels transcoded to ETC2 blocks for the GPU.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/gltf/gltf_model.h"
#include "platform/image/ktx2_texture.h"

namespace habitaro::gltf {

struct Ktx2Size {
  int width = 0;
  int height = 0;
};

// The header's size; nullopt when it has none that could be a picture.
std::optional<Ktx2Size> readKtx2Size(std::span<const std::uint8_t> bytes);

// What the blocks of a full mipmap chain of this size take at most (ETC2 with alpha).
std::uint64_t ktx2ChainBytes(int width, int height);

// The picture as ETC2 blocks; null with `error` set when the file is refused.
std::shared_ptr<CompressedTexture> decodeKtx2Picture(std::span<const std::uint8_t> bytes,
                                                     Ktx2Size size, std::string& error);

// Decodes the encoded bytes the images share (the first one's) into their `compressed`, or sets
// each one's error, and lets go of the encoded bytes.
void decodeKtx2Images(const std::vector<ImageData*>& images, Ktx2Size size);

}  // namespace habitaro::gltf
