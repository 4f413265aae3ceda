#include "platform/gltf/glb_loader.h"

#include "platform/gltf/glb_parser.h"
#include "platform/gltf/picture_decoding.h"

namespace habitaro::gltf {
namespace {

template <class T>
std::uint64_t bytesOf(const std::vector<T>& values) {
  return values.size() * sizeof(T);
}

// What the decoded geometry of `model` occupies, for the pictures' share of the byte limit.
std::uint64_t geometryBytes(const ModelData& model) {
  std::uint64_t total = 0;
  for (const MeshData& mesh : model.meshes) {
    for (const PrimitiveData& p : mesh.primitives) {
      total += bytesOf(p.positions) + bytesOf(p.normals) + bytesOf(p.tangents) +
               bytesOf(p.texCoords0) + bytesOf(p.texCoords1) + bytesOf(p.colors0) +
               bytesOf(p.joints0) + bytesOf(p.weights0) + bytesOf(p.indices);
      for (const MorphTargetData& t : p.targets) {
        total += bytesOf(t.positions) + bytesOf(t.normals) + bytesOf(t.tangents);
      }
    }
  }
  for (const SkinData& skin : model.skins)
    total += bytesOf(skin.inverseBindMatrices);
  return total;
}

std::uint64_t remaining(const LoadLimits& limits, std::uint64_t used) {
  return used >= limits.maxDecodedBytes ? 0 : limits.maxDecodedBytes - used;
}

}  // namespace

Result<ModelData> parseGlb(std::span<const std::uint8_t> bytes, const LoadLimits& limits) {
  try {
    GlbParser parser(bytes, limits);
    ModelData model;
    parser.readDescription(model);
    parser.readGeometry(model);
    return model;
  } catch (const GltfFault& fault) {
    return Error{fault.message};
  }
}

void decodeTextures(ModelData& model, const LoadLimits& limits, unsigned threads) {
  decodeImages(model.images, limits, remaining(limits, geometryBytes(model)), threads);
}

Result<ModelData> loadGlb(std::span<const std::uint8_t> bytes, const LoadLimits& limits,
                          unsigned threads) {
  try {
    GlbParser parser(bytes, limits);
    ModelData model;
    parser.readDescription(model);
    // The pictures decode on workers while this thread builds the geometry, then this thread
    // joins in; they may use what the geometry leaves of the byte limit, checked once both are
    // done. The two write different members of the model.
    decodeImages(model.images, limits, limits.maxDecodedBytes, threads,
                 [&] { parser.readGeometry(model); });
    // As decodeTextures would have: pictures beyond what the geometry left are let go.
    std::uint64_t budget = remaining(limits, geometryBytes(model));
    for (std::size_t i = 0; i < model.images.size(); ++i) {
      ImageData& image = model.images[i];
      if (!image.picture) continue;
      if (image.picture->rgba.size() <= budget) {
        budget -= image.picture->rgba.size();
        continue;
      }
      image.picture.reset();
      image.error = "image " + std::to_string(i) + ": decoded pictures would exceed the limit of " +
                    std::to_string(limits.maxDecodedBytes) + " bytes";
    }
    return model;
  } catch (const GltfFault& fault) {
    return Error{fault.message};
  }
}

}  // namespace habitaro::gltf
