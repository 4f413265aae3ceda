// The loader against the peer loader on every sample file both load: the same counts of nodes,
// meshes, primitives, materials and vertices, and the same positions and indices, which here are
// read from the peer's raw buffers.

#include <tiny_gltf.h>

#include <gtest/gtest.h>

#include <cstring>

#include "platform/gltf/glb_loader.h"
#include "platform/gltf/primitive_topology.h"
#include "support/shared_models.h"

namespace habitaro::gltf {
namespace {

// Reports success without decoding, since tinygltf fails the whole load when its image callback
// returns false. The comparison below looks at no pictures.
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int,
               const unsigned char*, int, void*) {
  return true;
}

// The bytes of element `i` of a peer accessor.
const unsigned char* elementOf(const tinygltf::Model& model, const tinygltf::Accessor& accessor,
                               std::size_t i) {
  const tinygltf::BufferView& view = model.bufferViews.at(accessor.bufferView);
  // ByteStride gives the view's own stride when it has one and the packed element size otherwise.
  // For packed float triples that is 12, so element 2 starts 24 bytes past the two offsets.
  const int stride = accessor.ByteStride(view);
  return model.buffers.at(view.buffer).data.data() + view.byteOffset + accessor.byteOffset +
         i * static_cast<std::size_t>(stride);
}

// Rebuilds the positions in two passes: the plain values first, then the sparse replacements over
// them, so a replaced vertex ends with its sparse value.
std::vector<glm::vec3> peerPositions(const tinygltf::Model& model, int index) {
  const tinygltf::Accessor& accessor = model.accessors.at(index);
  EXPECT_EQ(accessor.componentType, TINYGLTF_COMPONENT_TYPE_FLOAT);
  // The elements start as zeros, which is what glTF prescribes for an accessor with no buffer
  // view. Sparse entries may then fill in some of them.
  std::vector<glm::vec3> positions(accessor.count);
  // A negative index means there is no view; elementOf would throw on it.
  if (accessor.bufferView >= 0) {
    for (std::size_t i = 0; i < accessor.count; ++i) {
      std::memcpy(&positions[i], elementOf(model, accessor, i), 12);
    }
  }
  if (accessor.sparse.isSparse) {
    const auto& sparse = accessor.sparse;
    const tinygltf::BufferView& indexView = model.bufferViews.at(sparse.indices.bufferView);
    const tinygltf::BufferView& valueView = model.bufferViews.at(sparse.values.bufferView);
    const unsigned char* indices = model.buffers.at(indexView.buffer).data.data() +
                                   indexView.byteOffset + sparse.indices.byteOffset;
    const unsigned char* values = model.buffers.at(valueView.buffer).data.data() +
                                  valueView.byteOffset + sparse.values.byteOffset;
    // Sparse indices are 1, 2 or 4 bytes wide and tightly packed, so the width is also the step
    // between them. The values are packed too, 12 bytes each.
    const int size = tinygltf::GetComponentSizeInBytes(sparse.indices.componentType);
    for (int i = 0; i < sparse.count; ++i) {
      // Must be zeroed for each entry, because a narrow index overwrites just the low bytes. The
      // two bytes 05 01 give 0x0105, or 261.
      std::uint32_t target = 0;
      std::memcpy(&target, indices + i * size, size);  // little-endian
      // The checked at() turns a target beyond the accessor's count into an exception, not a write
      // outside the vector.
      std::memcpy(&positions.at(target), values + i * 12, 12);
    }
  }
  return positions;
}

// Gives the primitive's indices in the form the loader is expected to store them. Without an index
// accessor the vertices are taken in order, so vertexCount 3 gives 0, 1, 2.
std::vector<std::uint32_t> peerIndices(const tinygltf::Model& model,
                                       const tinygltf::Primitive& primitive,
                                       std::size_t vertexCount) {
  std::vector<std::uint32_t> indices;
  if (primitive.indices < 0) {
    for (std::size_t i = 0; i < vertexCount; ++i)
      indices.push_back(static_cast<std::uint32_t>(i));
  } else {
    const tinygltf::Accessor& accessor = model.accessors.at(primitive.indices);
    const int size = tinygltf::GetComponentSizeInBytes(accessor.componentType);
    for (std::size_t i = 0; i < accessor.count; ++i) {
      std::uint32_t value = 0;
      std::memcpy(&value, elementOf(model, accessor, i), size);
      indices.push_back(value);
    }
  }
  // An unset mode is negative in the peer's model and stands for glTF's default, 4, triangles. The
  // conversion is the project's own toList, not something read from the peer.
  toList(static_cast<FileMode>(primitive.mode < 0 ? 4 : primitive.mode), indices);
  return indices;
}

TEST(TinygltfDifferential, SameCountsPositionsAndIndicesOnTheSharedModels) {
  const auto models = habitaro::testing::sharedModels(HABITARO_SOURCE_DIR);
  HABITARO_REQUIRE_SHARED_MODELS(models);
  int compared = 0;
  for (const auto& sample : models) {
    // Files the peer is marked as unable to load have nothing to be compared with, so they are
    // left out along with the negative ones.
    if (sample.negative || !sample.tinygltfLoads) continue;
    SCOPED_TRACE(sample.name);
    const std::vector<std::uint8_t> bytes = habitaro::testing::readFileBytes(sample.file);
    tinygltf::TinyGLTF peer;
    peer.SetImageLoader(skipImage, nullptr);
    tinygltf::Model theirs;
    std::string error, warning;
    ASSERT_TRUE(peer.LoadBinaryFromMemory(&theirs, &error, &warning, bytes.data(),
                                          static_cast<unsigned>(bytes.size())))
        << error;
    const Result<ModelData> ours = parseGlb(bytes);
    ASSERT_TRUE(ours.ok()) << ours.error();
    ++compared;
    EXPECT_EQ(ours->nodes.size(), theirs.nodes.size());
    EXPECT_EQ(ours->materials.size(), theirs.materials.size());
    EXPECT_EQ(ours->scenes.size(), theirs.scenes.size());
    EXPECT_EQ(ours->skins.size(), theirs.skins.size());
    EXPECT_EQ(ours->textures.size(), theirs.textures.size());
    // The mesh and primitive counts are asserted, not just expected, because the loops below index
    // our vectors by the peer's sizes.
    ASSERT_EQ(ours->meshes.size(), theirs.meshes.size());
    for (std::size_t m = 0; m < theirs.meshes.size(); ++m) {
      const auto& theirPrimitives = theirs.meshes[m].primitives;
      ASSERT_EQ(ours->meshes[m].primitives.size(), theirPrimitives.size()) << "mesh " << m;
      for (std::size_t p = 0; p < theirPrimitives.size(); ++p) {
        SCOPED_TRACE("mesh " + std::to_string(m) + " primitive " + std::to_string(p));
        const PrimitiveData& our = ours->meshes[m].primitives[p];
        const tinygltf::Primitive& their = theirPrimitives[p];
        const std::vector<glm::vec3> positions =
            peerPositions(theirs, their.attributes.at("POSITION"));
        // Has to hold before the memcmp, which reads the peer's byte count from our buffer too.
        ASSERT_EQ(our.positions.size(), positions.size());
        // Bit for bit, non-finite values included.
        EXPECT_EQ(std::memcmp(our.positions.data(), positions.data(), positions.size() * 12), 0);
        EXPECT_EQ(our.material, their.material);
        // Morph targets are compared by number alone; their contents are not looked at.
        EXPECT_EQ(our.targets.size(), their.targets.size());
        EXPECT_EQ(our.indices, peerIndices(theirs, their, positions.size()));
      }
    }
  }
  // Keeps the test from passing when nearly every sample was skipped: at least 11 must have been
  // compared.
  EXPECT_GT(compared, 10);
}

}  // namespace
}  // namespace habitaro::gltf
