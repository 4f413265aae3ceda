#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/world/gpu_slot.h"

namespace habitaro {

// Everything a frame of the 3D pass draws from, by value: two frames with equal keys put the same
// pixels into their destinations. Objects are not identified by address (one may die and another
// take its place): their values are written instead. Meshes and pictures, whose contents are too
// large to compare, are identified by their GPU copy, which the key holds so that no other copy
// can be made at the same address while it is compared against.
class WorldFrameKey {
 public:
  void clear() {
    words_.clear();
    held_.clear();
  }
  void add(std::uint64_t word) { words_.push_back(word); }
  void add(float value) { words_.push_back(std::bit_cast<std::uint32_t>(value)); }
  void add(const glm::vec2& v) {
    for (int i = 0; i < 2; ++i)
      add(v[i]);
  }
  void add(const glm::vec4& v) {
    for (int i = 0; i < 4; ++i)
      add(v[i]);
  }
  void add(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
      add(m[c]);
  }
  void add(const std::shared_ptr<GpuResource>& resource) {
    words_.push_back(reinterpret_cast<std::uintptr_t>(resource.get()));
    if (resource) held_.push_back(resource);
  }

  bool operator==(const WorldFrameKey& other) const { return words_ == other.words_; }

 private:
  std::vector<std::uint64_t> words_;
  std::vector<std::shared_ptr<GpuResource>> held_;
};

}  // namespace habitaro
