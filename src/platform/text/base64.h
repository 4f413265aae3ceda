#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace habitaro {

// Standard Base64 with padding, no line breaks (pictures travel in GraphQL strings this way).
std::string base64Encode(std::span<const std::uint8_t> bytes);

}  // namespace habitaro
