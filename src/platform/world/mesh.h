#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/world/bounds.h"
#include "platform/world/gpu_slot.h"

namespace habitaro {

enum class MeshTopology { Points, Lines, Triangles };

// Vertex data shared by every renderer that shows it (held as std::shared_ptr<Mesh>): copying a
// model copies renderers, never a Mesh. One vertex list, sub-meshes as index ranges, one per
// material slot of the renderer.
//
// The CPU arrays stay until the renderer has uploaded them (see gpu), then they are freed
// (releaseCpuData); `bounds`, `vertexCount` and the sub-mesh ranges stay.
class Mesh {
 public:
  struct SubMesh {
    MeshTopology topology = MeshTopology::Triangles;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
  };

  std::string name;
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;   // empty: flat normals
  std::vector<glm::vec4> tangents;  // empty: derived in the shader
  std::vector<glm::vec2> texCoords0;
  std::vector<glm::vec2> texCoords1;
  std::vector<glm::vec4> colors;
  std::vector<std::uint32_t> indices;
  std::vector<SubMesh> subMeshes;

  Bounds bounds;  // in the mesh's own coordinates
  std::uint32_t vertexCount = 0;

  // Sets vertexCount and grows bounds from `positions`, once they are all in.
  void measureVertices();

  // Filled by the renderer; shared by copies of the Mesh handle.
  mutable GpuSlot gpu;
  bool cpuDataReleased() const { return cpuReleased_; }
  void releaseCpuData();

 private:
  bool cpuReleased_ = false;
};

// Copies of a mesh drawn in one call, each through its own matrix in the space of the renderer's
// object (a file's EXT_mesh_gpu_instancing). Shared, never changed once made, by every copy of
// the renderers that show it; uploaded once through `gpu`.
struct MeshInstances {
  std::vector<glm::mat4> matrices;
  Bounds bounds;  // the mesh's box under every matrix
  mutable GpuSlot gpu;

  static std::shared_ptr<const MeshInstances> make(std::vector<glm::mat4> matrices,
                                                   const Bounds& meshBounds);
};

}  // namespace habitaro
