#pragma once

// What one load may decode: vertices, indices and bytes counted against LoadLimits before the
// memory is allocated, so a small file that claims huge counts fails early and costs nothing.
// The bytes are everything the loader makes from the file but the pictures, which have an
// allowance of their own: the parsed JSON, lists of entries, copies of buffers, decoded geometry.

#include <cstdint>
#include <string>

#include "platform/gltf/glb_loader.h"
#include "platform/gltf/gltf_fault.h"

namespace habitaro::gltf {

class DecodeBudget {
 public:
  explicit DecodeBudget(const LoadLimits& limits) : limits_(limits) {}

  const LoadLimits& limits() const { return limits_; }

  void reserveBytes(std::uint64_t bytes, const std::string& where) {
    bytes_ = checkedAdd(bytes_, bytes, where);
    if (bytes_ > limits_.maxDecodedBytes) {
      fail(where + ": decoded data exceeds the limit of " +
           std::to_string(limits_.maxDecodedBytes) + " bytes");
    }
  }
  void reserveVertices(std::uint64_t count, const std::string& where) {
    vertices_ = checkedAdd(vertices_, count, where);
    if (vertices_ > limits_.maxVertices) {
      fail(where + ": the model has more than " + std::to_string(limits_.maxVertices) +
           " vertices");
    }
  }
  void reserveIndices(std::uint64_t count, const std::string& where) {
    indices_ = checkedAdd(indices_, count, where);
    if (indices_ > limits_.maxIndices) {
      fail(where + ": the model has more than " + std::to_string(limits_.maxIndices) + " indices");
    }
  }
  // Gives back bytes reserved for a scratch list once it is gone.
  void releaseBytes(std::uint64_t bytes) { bytes_ -= bytes < bytes_ ? bytes : bytes_; }
  std::uint64_t bytes() const { return bytes_; }

 private:
  LoadLimits limits_;
  std::uint64_t bytes_ = 0;
  std::uint64_t vertices_ = 0;
  std::uint64_t indices_ = 0;
};

}  // namespace habitaro::gltf
