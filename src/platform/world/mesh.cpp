/*
 * Derives a mesh's vertex count and box from its positions, frees its CPU arrays, and builds
 * instance sets with one box around all the copies. Measuring has to come before the release,
 * which leaves positions empty.
 */
#include "platform/world/mesh.h"

namespace habitaro {

namespace {

// clear() keeps the capacity; swapping with an empty vector gives the memory back.
template <class T>
void freeVector(std::vector<T>& values) {
  std::vector<T>().swap(values);
}

}  // namespace

void Mesh::measureVertices() {
  vertexCount = static_cast<std::uint32_t>(positions.size());
  // The box only grows, so a second call keeps the extent of earlier positions.
  for (const glm::vec3& position : positions)
    bounds.encapsulate(position);
}

void Mesh::releaseCpuData() {
  freeVector(positions);
  freeVector(normals);
  freeVector(tangents);
  freeVector(texCoords0);
  freeVector(texCoords1);
  freeVector(colors);
  freeVector(indices);
  cpuReleased_ = true;
}

std::shared_ptr<const MeshInstances> MeshInstances::make(std::vector<glm::mat4> matrices,
                                                         const Bounds& meshBounds) {
  auto instances = std::make_shared<MeshInstances>();
  instances->matrices = std::move(matrices);
  for (const glm::mat4& matrix : instances->matrices)
    instances->bounds.encapsulate(transformBounds(meshBounds, matrix));
  return instances;
}

}  // namespace habitaro
