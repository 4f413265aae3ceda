/*
 * Splits a GLB file into its JSON text and optional binary data without copying either. The fixed
 * header is checked first, then a single pass walks the chunks by their lengths, keeping each read
 * inside the length that the header declares. The results are views, so the caller's bytes must
 * outlive them.
 */
#include "platform/gltf/glb_container.h"

#include <cstring>
#include <string>

namespace habitaro::gltf {
namespace {

constexpr std::uint32_t kMagic = 0x46546C67;  // "glTF"
constexpr std::uint32_t kJsonChunk = 0x4E4F534A;
constexpr std::uint32_t kBinChunk = 0x004E4942;

// The caller checks that four bytes are there; memcpy allows any alignment.
std::uint32_t readU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);  // little-endian, as the format and our targets are
  return value;
}

std::string hex(std::uint32_t value) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text = "0x";
  // Starts at the top four bits, so there are eight digits with leading zeros: kBinChunk gives
  // "0x004e4942".
  for (int shift = 28; shift >= 0; shift -= 4)
    text += kDigits[(value >> shift) & 15];
  return text;
}

}  // namespace

Result<GlbChunks> readGlbChunks(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12 || readU32(bytes, 0) != kMagic) {
    return Error{"not a GLB file: no glTF binary header"};
  }
  const std::uint32_t version = readU32(bytes, 4);
  if (version == 1) {
    return Error{"glTF 1.0 binary (version 1) is not supported: only glTF 2.0 GLB files load"};
  }
  if (version != 2) return Error{"GLB version " + std::to_string(version) + " is not supported"};
  // Held in 64 bits so that the sums of offsets below cannot wrap.
  const std::uint64_t length = readU32(bytes, 8);
  // A shorter length is accepted; bytes after it are ignored.
  if (length > bytes.size()) {
    return Error{"GLB header length " + std::to_string(length) + " exceeds the file's " +
                 std::to_string(bytes.size()) + " bytes"};
  }
  GlbChunks chunks;
  bool haveJson = false;
  std::uint64_t at = 12;
  int index = 0;
  while (at < length) {
    if (length - at < 8) return Error{"GLB chunk " + std::to_string(index) + ": truncated header"};
    const std::uint64_t chunkLength = readU32(bytes, at);
    const std::uint32_t type = readU32(bytes, at + 4);
    const std::uint64_t begin = at + 8;
    // Compared by subtraction, which cannot go below zero because the 8 header bytes are known to
    // fit. With length 100 and a chunk at 80, data begins at 88: 12 bytes fit, 13 are refused.
    if (chunkLength > length - begin) {
      return Error{"GLB chunk " + std::to_string(index) + " (type " + hex(type) + ") of " +
                   std::to_string(chunkLength) + " bytes overruns the file's " +
                   std::to_string(length) + " bytes"};
    }
    const auto data = bytes.subspan(begin, chunkLength);
    if (index == 0) {
      if (type != kJsonChunk) return Error{"GLB: the first chunk is not JSON"};
      chunks.json = std::string_view(reinterpret_cast<const char*>(data.data()), data.size());
      // Padding is spaces, but some writers pad with zero bytes, which JSON does not allow.
      while (!chunks.json.empty() && (chunks.json.back() == '\0' || chunks.json.back() == ' ')) {
        chunks.json.remove_suffix(1);
      }
      haveJson = true;
    } else if (type == kBinChunk) {
      // Tested before the position, so that a second BIN chunk is reported as a duplicate and not
      // as misplaced.
      if (chunks.bin) return Error{"GLB: more than one BIN chunk"};
      if (index != 1) return Error{"GLB: the BIN chunk is not the second chunk"};
      chunks.bin = data;
    } else if (type == kJsonChunk) {
      return Error{"GLB: more than one JSON chunk"};
    }
    // Moves on by at least the 8 header bytes, so even empty chunks bring the loop to its end.
    at = begin + chunkLength;
    ++index;
  }
  // Reached when the declared length is 12 or less, as the loop then never runs.
  if (!haveJson) return Error{"GLB: no JSON chunk"};
  return chunks;
}

}  // namespace habitaro::gltf
