#pragma once

// Inside the loader a bad file unwinds to parseGlb as a GltfFault, which turns it into an Error;
// no fault ever leaves the loader. Counts and offsets come from the file, so every sum and product
// of them goes through checkedAdd / checkedMul.

#include <cstdint>
#include <string>

namespace habitaro::gltf {

struct GltfFault {
  std::string message;
};

[[noreturn]] inline void fail(std::string message) {
  throw GltfFault{std::move(message)};
}

inline std::uint64_t checkedAdd(std::uint64_t a, std::uint64_t b, const std::string& where) {
  std::uint64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) fail(where + ": size overflows");
  return sum;
}

inline std::uint64_t checkedMul(std::uint64_t a, std::uint64_t b, const std::string& where) {
  std::uint64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) fail(where + ": size overflows");
  return product;
}

}  // namespace habitaro::gltf
