#include "platform/gltf/draco_primitive.h"

#include <draco/compression/decode.h>

#include <algorithm>

#include "platform/gltf/gltf_fault.h"

namespace habitaro::gltf {

DracoPrimitive::DracoPrimitive(std::span<const std::uint8_t> bytes, bool triangles,
                               const std::string& where)
    : triangles_(triangles) {
  draco::DecoderBuffer buffer;
  buffer.Init(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  draco::Decoder decoder;
  if (triangles) {
    auto decoded = decoder.DecodeMeshFromBuffer(&buffer);
    if (!decoded.ok())
      fail(where + ": Draco data is corrupt (" + decoded.status().error_msg_string() + ")");
    geometry_ = std::move(decoded).value();
  } else {
    auto decoded = decoder.DecodePointCloudFromBuffer(&buffer);
    if (!decoded.ok())
      fail(where + ": Draco data is corrupt (" + decoded.status().error_msg_string() + ")");
    geometry_ = std::move(decoded).value();
  }
}

DracoPrimitive::~DracoPrimitive() = default;

std::uint64_t DracoPrimitive::pointCount() const {
  return geometry_->num_points();
}

std::uint64_t DracoPrimitive::indexCount() const {
  return triangles_ ? static_cast<const draco::Mesh&>(*geometry_).num_faces() * 3ull : 0;
}

void DracoPrimitive::readFloats(std::uint32_t uniqueId, float* out, int outComponents,
                                const std::string& where) const {
  const draco::PointAttribute* attribute = geometry_->GetAttributeByUniqueId(uniqueId);
  if (attribute == nullptr) {
    fail(where + ": no Draco attribute with id " + std::to_string(uniqueId));
  }
  const int components = std::min<int>(attribute->num_components(), outComponents);
  const std::uint32_t points = geometry_->num_points();
  for (std::uint32_t i = 0; i < points; ++i) {
    const draco::AttributeValueIndex value = attribute->mapped_index(draco::PointIndex(i));
    if (value.value() >= attribute->size() ||
        !attribute->ConvertValue<float>(value, static_cast<std::int8_t>(components),
                                        out + static_cast<std::uint64_t>(i) * outComponents)) {
      fail(where + ": Draco attribute " + std::to_string(uniqueId) + " cannot be read");
    }
  }
}

void DracoPrimitive::readIndices(std::uint32_t* out, const std::string& where) const {
  if (!triangles_) return;
  const auto& mesh = static_cast<const draco::Mesh&>(*geometry_);
  const std::uint32_t points = mesh.num_points();
  for (draco::FaceIndex f(0); f < mesh.num_faces(); ++f) {
    const draco::Mesh::Face& face = mesh.face(f);
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t index = face[k].value();
      if (index >= points) fail(where + ": Draco face refers to a missing point");
      *out++ = index;
    }
  }
}

}  // namespace habitaro::gltf
