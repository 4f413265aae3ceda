#pragma once

// Writes GLB files: a glTF JSON document the caller fills (and may edit freely: tests break it on
// purpose) and a BIN chunk that views and accessors are appended to. The furniture generator and
// the tests make their models with it.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace habitaro {

class GlbWriter {
 public:
  GlbWriter();

  nlohmann::json& json() { return json_; }
  std::vector<std::uint8_t>& bin() { return bin_; }

  // Appends `bytes` to the BIN chunk (4-byte aligned) as a new buffer view; its index.
  int addView(std::span<const std::uint8_t> bytes, int stride = 0);
  template <class T>
  int addView(const std::vector<T>& values, int stride = 0) {
    return addView(
        std::span(reinterpret_cast<const std::uint8_t*>(values.data()), values.size() * sizeof(T)),
        stride);
  }
  int addAccessor(int view, int componentType, std::string_view type, std::size_t count,
                  std::size_t byteOffset = 0, bool normalized = false);
  // Float vectors and unsigned indices in views of their own.
  int addFloats(const std::vector<glm::vec2>& values);
  int addFloats(const std::vector<glm::vec3>& values);
  int addFloats(const std::vector<glm::vec4>& values);
  int addIndices(const std::vector<std::uint32_t>& indices);

  // A mesh of one primitive (its JSON as given), a node showing it in scene 0; their indices.
  int addMesh(nlohmann::json primitive);
  int addNode(nlohmann::json node);

  std::vector<std::uint8_t> glb() const;

 private:
  nlohmann::json json_;
  std::vector<std::uint8_t> bin_;
};

// A GLB of these two chunks exactly as given (no padding added): for broken containers.
std::vector<std::uint8_t> glbOf(std::string_view json, std::span<const std::uint8_t> bin,
                                std::uint32_t version = 2);

}  // namespace habitaro
