// GLB files come from sellers and the network: any bytes must give either a model that keeps the
// loader's promises (indices within the vertices, attributes as long as the positions, a node
// forest, references in range, pictures within the limits) or a reason, never a crash, a read
// outside the input or an allocation the file merely claims.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/gltf/glb_loader.h"

namespace {

using namespace habitaro::gltf;

// Small limits keep every run quick; the checks are the same code whatever the limits.
const LoadLimits kLimits{.maxVertices = 100'000,
                         .maxIndices = 600'000,
                         .maxTextureSide = 256,
                         .maxDecodedBytes = 16u << 20,
                         .maxPictureBytes = 16u << 20};

void check(bool holds) {
  if (!holds) __builtin_trap();
}

template <class Vector>
void checkAttribute(const Vector& values, std::size_t vertices) {
  check(values.empty() || values.size() == vertices);
}

bool inRange(int index, std::size_t count) {
  return index >= -1 && (index < 0 || static_cast<std::size_t>(index) < count);
}

void checkModel(const ModelData& model) {
  for (const MeshData& mesh : model.meshes) {
    for (const PrimitiveData& primitive : mesh.primitives) {
      const std::size_t vertices = primitive.positions.size();
      for (const std::uint32_t index : primitive.indices)
        check(index < vertices);
      checkAttribute(primitive.normals, vertices);
      checkAttribute(primitive.tangents, vertices);
      checkAttribute(primitive.texCoords0, vertices);
      checkAttribute(primitive.texCoords1, vertices);
      checkAttribute(primitive.colors0, vertices);
      checkAttribute(primitive.joints0, vertices);
      checkAttribute(primitive.weights0, vertices);
      for (const MorphTargetData& target : primitive.targets) {
        checkAttribute(target.positions, vertices);
        checkAttribute(target.normals, vertices);
        checkAttribute(target.tangents, vertices);
      }
      check(inRange(primitive.material, model.materials.size()));
    }
  }
  for (std::size_t i = 0; i < model.nodes.size(); ++i) {
    const NodeData& node = model.nodes[i];
    check(inRange(node.mesh, model.meshes.size()));
    check(inRange(node.skin, model.skins.size()));
    check(inRange(node.parent, model.nodes.size()));
    for (const int child : node.children) {
      check(inRange(child, model.nodes.size()) && child >= 0);
      check(model.nodes[static_cast<std::size_t>(child)].parent == static_cast<int>(i));
    }
    // Walking up ends: no cycles.
    std::size_t steps = 0;
    for (int at = node.parent; at >= 0; at = model.nodes[static_cast<std::size_t>(at)].parent) {
      check(++steps <= model.nodes.size());
    }
  }
  for (const SceneData& scene : model.scenes) {
    for (const int node : scene.nodes)
      check(node >= 0 && inRange(node, model.nodes.size()));
  }
  check(inRange(model.defaultScene, model.scenes.size()));
  for (const TextureData& texture : model.textures) {
    check(inRange(texture.image, model.images.size()));
    check(inRange(texture.sampler, model.samplers.size()));
  }
  for (const SkinData& skin : model.skins) {
    check(skin.inverseBindMatrices.size() == skin.joints.size());
    for (const int joint : skin.joints)
      check(joint >= 0 && inRange(joint, model.nodes.size()));
  }
  for (const ImageData& image : model.images) {
    check(image.encoded == nullptr);
    if (image.picture) {
      check(habitaro::isWholeTexture(*image.picture));
      check(image.picture->width <= kLimits.maxTextureSide &&
            image.picture->height <= kLimits.maxTextureSide);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const habitaro::Result<ModelData> model = loadGlb(std::span(data, size), kLimits, 1);
  if (!model.ok()) {
    check(!model.error().empty());
    return 0;
  }
  checkModel(model.value());
  return 0;
}
