#pragma once

// A KHR_draco_mesh_compression payload, decoded once however many primitives name its view; its
// attributes and faces are then read into each primitive's arrays.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace draco {
class PointCloud;
}

namespace habitaro::gltf {

class DracoPrimitive {
 public:
  // `triangles`: a mesh with faces, else a point cloud.
  DracoPrimitive(std::span<const std::uint8_t> bytes, bool triangles, const std::string& where);
  ~DracoPrimitive();

  std::uint64_t pointCount() const;
  std::uint64_t indexCount() const;
  // What the decoded payload holds in memory: its attributes' values and its faces.
  std::uint64_t decodedBytes() const;
  // Writes min(the attribute's components, outComponents) values per point; integers are
  // normalised when the primitive's accessor says so.
  void readFloats(std::uint32_t uniqueId, float* out, int outComponents, bool normalized,
                  const std::string& where) const;
  void readIndices(std::uint32_t* out, const std::string& where) const;

 private:
  std::unique_ptr<draco::PointCloud> geometry_;
  bool triangles_;
};

}  // namespace habitaro::gltf
