#pragma once

// Accessors read straight into the caller's arrays: any component type, normalised or not,
// strided, matrix columns padded to 4 bytes, sparse substitutions applied. Byte ranges are checked
// when an accessor is read, against the bytes its view really has.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/gltf/gltf_buffers.h"

namespace habitaro::gltf {

enum ComponentType : int {
  kByte = 5120,
  kUnsignedByte = 5121,
  kShort = 5122,
  kUnsignedShort = 5123,
  kUnsignedInt = 5125,
  kFloat = 5126,
};

struct Accessor {
  int view = -1;  // -1: zeros, then the sparse values
  std::uint64_t byteOffset = 0;
  int componentType = kFloat;
  std::uint32_t componentSize = 4;
  bool normalized = false;
  std::uint64_t count = 0;
  int rows = 1;     // components of a vector, rows of a matrix
  int columns = 1;  // 1 for scalars and vectors
  std::uint32_t elementSize = 4;
  std::string type;  // "SCALAR", "VEC3", "MAT4", ...

  struct Sparse {
    std::uint64_t count = 0;
    int indicesView = -1;
    std::uint64_t indicesOffset = 0;
    int indicesType = kUnsignedInt;
    int valuesView = -1;
    std::uint64_t valuesOffset = 0;
  };
  std::optional<Sparse> sparse;
  // Why it cannot be read (an unknown type or component type); empty when it can.
  std::string fault;

  int components() const { return rows * columns; }
};

class AccessorReader {
 public:
  // The accessor list is counted against `budget` before it is made.
  AccessorReader(json::dom::object root, const BinaryData& data, DecodeBudget& budget);

  std::size_t size() const { return accessors_.size(); }
  // The accessor to read; a fault when it is of a kind the loader does not know.
  const Accessor& at(int index) const {
    const Accessor& accessor = accessors_[static_cast<std::size_t>(index)];
    if (!accessor.fault.empty()) fail(accessor.fault);
    return accessor;
  }

  // Checks the accessor's byte ranges without reading it: before its output is allocated.
  void checkRange(int index, const std::string& where) const;
  // Writes min(components, outComponents) floats per element to out[i * outComponents + c] for
  // the first `elements` elements of accessor `index` (all of them by default); the other
  // components are left as the caller set them. The whole accessor's range is checked.
  void readFloats(int index, float* out, int outComponents, const std::string& where,
                  std::uint64_t elements = kAllElements) const;
  // The same for unsigned integer accessors (indices, joints); other types are a fault.
  void readUints(int index, std::uint32_t* out, int outComponents, const std::string& where) const;

  static constexpr std::uint64_t kAllElements = ~std::uint64_t{0};

 private:
  // The first element's bytes (null without a view) and the stride, ranges checked.
  const std::uint8_t* locate(const Accessor& accessor, std::uint64_t& stride,
                             const std::string& where) const;
  template <class Out>
  void read(int index, Out* out, int outComponents, const std::string& where,
            std::uint64_t elements) const;

  const BinaryData* data_;
  std::vector<Accessor> accessors_;
};

}  // namespace habitaro::gltf
