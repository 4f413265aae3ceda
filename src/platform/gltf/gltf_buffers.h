#pragma once

// The file's buffers and buffer views as byte ranges: buffer 0 may be the BIN chunk, others are
// data: URIs; views compressed with EXT_meshopt_compression are decoded here, once. A buffer
// whose bytes cannot be had (no data, an external URI, a bad data URI, fewer bytes than its
// byteLength) refuses the file only when one of its views is read.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/gltf/decode_budget.h"
#include "platform/gltf/gltf_json.h"

namespace habitaro::gltf {

struct BufferView {
  std::span<const std::uint8_t> bytes;
  std::uint32_t stride = 0;  // 0: tightly packed
  bool hasData = true;       // false: it lies in a meshopt fallback buffer that has no bytes
  std::string fault;         // why its buffer's bytes cannot be read, when they cannot
};

class BinaryData {
 public:
  BinaryData(json::dom::object root, std::optional<std::span<const std::uint8_t>> bin,
             DecodeBudget& budget);

  std::size_t viewCount() const { return views_.size(); }
  // The view's bytes; a fault when it has none.
  const BufferView& view(int index, const std::string& where) const;

 private:
  std::vector<std::shared_ptr<std::vector<std::uint8_t>>> owned_;
  std::vector<BufferView> views_;
};

}  // namespace habitaro::gltf
