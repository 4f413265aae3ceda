#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace habitaro::gltf {

inline bool isDataUri(std::string_view uri) {
  return uri.starts_with("data:");
}

struct DataUri {
  std::string mimeType;
  std::vector<std::uint8_t> bytes;
};

// A base64 data: URI ("data:application/octet-stream;base64,..."); nullopt for any other form or
// a payload that is not base64.
std::optional<DataUri> decodeDataUri(std::string_view uri);

}  // namespace habitaro::gltf
