/*
 * Decodes one Draco payload in the constructor and keeps the result in geometry_, from which the
 * other methods read sizes and copy values. A caller builds the object, sizes its arrays by
 * pointCount() and indexCount(), and then fills them with readFloats() and readIndices(), which do
 * no allocation of their own. triangles_ remembers whether geometry_ is a mesh or a point cloud,
 * and the casts to draco::Mesh depend on it. A payload that does not decode, or whose layout does
 * not hold together, ends in fail().
 */
#include "platform/gltf/draco_primitive.h"

#include <draco/compression/decode.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "platform/gltf/component_conversion.h"
#include "platform/gltf/gltf_fault.h"

namespace habitaro::gltf {

DracoPrimitive::DracoPrimitive(std::span<const std::uint8_t> bytes, bool triangles,
                               const std::string& where)
    : triangles_(triangles) {
  // The buffer only points at `bytes`, and decoding finishes inside this constructor, so `bytes`
  // need not outlive it.
  draco::DecoderBuffer buffer;
  buffer.Init(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  draco::Decoder decoder;
  if (triangles) {
    auto decoded = decoder.DecodeMeshFromBuffer(&buffer);
    if (!decoded.ok())
      fail(where + ": Draco data is corrupt (" + decoded.status().error_msg_string() + ")");
    // The Mesh is stored through its base class PointCloud; only triangles_ records that it may be
    // cast back.
    geometry_ = std::move(decoded).value();
  } else {
    auto decoded = decoder.DecodePointCloudFromBuffer(&buffer);
    if (!decoded.ok())
      fail(where + ": Draco data is corrupt (" + decoded.status().error_msg_string() + ")");
    geometry_ = std::move(decoded).value();
  }
}

// Defined here because the header only declares draco::PointCloud, and unique_ptr needs the
// complete type to delete it.
DracoPrimitive::~DracoPrimitive() = default;

std::uint64_t DracoPrimitive::pointCount() const {
  return geometry_->num_points();
}

// The factor 3ull widens the product to 64 bits, so a huge face count cannot wrap. 12 faces give
// 36; a point cloud has no faces and gives 0.
std::uint64_t DracoPrimitive::indexCount() const {
  return triangles_ ? static_cast<const draco::Mesh&>(*geometry_).num_faces() * 3ull : 0;
}

// Attribute buffers count at their stored size, which can be below points times stride because
// points may share a value. Indices count 4 bytes each: 12 faces add 144.
std::uint64_t DracoPrimitive::decodedBytes() const {
  std::uint64_t total = indexCount() * 4;
  for (int i = 0; i < geometry_->num_attributes(); ++i) {
    const draco::PointAttribute* attribute = geometry_->attribute(i);
    if (attribute != nullptr && attribute->buffer() != nullptr) {
      total += attribute->buffer()->data_size();
    }
  }
  return total;
}

namespace {

template <class T>
float componentOf(const std::uint8_t* address, bool normalized) {
  T value;
  // Copied rather than dereferenced, since the address need not be aligned for T.
  std::memcpy(&value, address, sizeof(T));
  return toFloat(value, normalized);
}

float readComponent(draco::DataType type, const std::uint8_t* address, bool normalized) {
  switch (type) {
    case draco::DT_INT8:
      return componentOf<std::int8_t>(address, normalized);
    case draco::DT_UINT8:
      return componentOf<std::uint8_t>(address, normalized);
    case draco::DT_INT16:
      return componentOf<std::int16_t>(address, normalized);
    case draco::DT_UINT16:
      return componentOf<std::uint16_t>(address, normalized);
    case draco::DT_INT32:
      return componentOf<std::int32_t>(address, normalized);
    case draco::DT_UINT32:
      return componentOf<std::uint32_t>(address, normalized);
    case draco::DT_FLOAT64:
      return componentOf<double>(address, normalized);
    // Only 32-bit floats get here: readFloats refuses the 64-bit integers, bool and types without
    // a length before it calls this.
    default:
      return componentOf<float>(address, normalized);
  }
}

}  // namespace

// The values are read from the attribute's buffer here, not through the library's conversion,
// which reads a flag that the decoder can leave unset.
void DracoPrimitive::readFloats(std::uint32_t uniqueId, float* out, int outComponents,
                                bool normalized, const std::string& where) const {
  const draco::PointAttribute* attribute = geometry_->GetAttributeByUniqueId(uniqueId);
  if (attribute == nullptr) {
    fail(where + ": no Draco attribute with id " + std::to_string(uniqueId));
  }
  const draco::DataType type = attribute->data_type();
  const std::int64_t size = draco::DataTypeLength(type);
  if (size <= 0 || type == draco::DT_INT64 || type == draco::DT_UINT64 || type == draco::DT_BOOL) {
    fail(where + ": Draco attribute " + std::to_string(uniqueId) + " has an unusable type");
  }
  // Components beyond this minimum stay as the caller filled them, so a three-component colour
  // read into four keeps its preset alpha.
  const int components = std::min<int>(attribute->num_components(), outComponents);
  const std::int64_t stride = attribute->byte_stride();
  const std::int64_t bufferSize =
      attribute->buffer() ? static_cast<std::int64_t>(attribute->buffer()->data_size()) : 0;
  if (stride < size * components) fail(where + ": Draco attribute layout is corrupt");
  const std::uint32_t points = geometry_->num_points();
  for (std::uint32_t i = 0; i < points; ++i) {
    // Several points may map to one stored value, so the value's index, not the point's, gives the
    // address.
    const draco::AttributeValueIndex value = attribute->mapped_index(draco::PointIndex(i));
    const std::int64_t at =
        attribute->byte_offset() + static_cast<std::int64_t>(value.value()) * stride;
    // Checked for each point, since the mapping comes from the file. With a stride of 12, three
    // floats and a 120-byte buffer, value 9 ends at 120 and passes; value 10 would end at 132 and
    // fails.
    if (value.value() >= attribute->size() || at < 0 || at + size * components > bufferSize) {
      fail(where + ": Draco attribute " + std::to_string(uniqueId) + " cannot be read");
    }
    const std::uint8_t* address = attribute->buffer()->data() + at;
    float* target = out + static_cast<std::uint64_t>(i) * outComponents;
    for (int c = 0; c < components; ++c)
      target[c] = readComponent(type, address + c * size, normalized);
  }
}

// `out` must have room for indexCount() entries. A point cloud writes nothing.
void DracoPrimitive::readIndices(std::uint32_t* out, const std::string& where) const {
  if (!triangles_) return;
  const auto& mesh = static_cast<const draco::Mesh&>(*geometry_);
  const std::uint32_t points = mesh.num_points();
  for (draco::FaceIndex f(0); f < mesh.num_faces(); ++f) {
    const draco::Mesh::Face& face = mesh.face(f);
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t index = face[k].value();
      // Keeps every index below pointCount(), so readPrimitive needs no further index check for
      // Draco triangles.
      if (index >= points) fail(where + ": Draco face refers to a missing point");
      *out++ = index;
    }
  }
}

}  // namespace habitaro::gltf
