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

// A data: URI, base64 ("data:application/octet-stream;base64,...") or URL-encoded ("data:,a%20b":
// bytes as themselves or as %XX escapes); nullopt for another scheme, a URI without a comma, or a
// payload that is not valid in its form.
std::optional<DataUri> decodeDataUri(std::string_view uri);

}  // namespace habitaro::gltf
