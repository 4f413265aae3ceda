#pragma once

// Whole-file reads and crash-safe whole-file writes, shared by the data directory and preferences.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace habitaro {

// Replaces `file` with `bytes` so that a reader, or the file after a crash, shows either the old
// contents or the new ones, never a mix: the bytes go to a temporary file in the same folder,
// created readable and writable by the user alone (0600), which is flushed to disk and renamed over
// `file`. The result keeps that 0600 mode. The folder must exist. On failure nothing is left
// behind, `file` is untouched, and `error` (when given) says which step failed and why.
bool writeFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                         std::string* error);

// Files larger than this are refused unless a caller asks for more.
constexpr std::size_t kWholeFileReadLimit = std::size_t{256} << 20;

// The whole contents of a regular file of at most `maxBytes`; nullopt when it is missing, is not a
// regular file (a named pipe or a device is never waited on), is larger (refused before a byte is
// read) or cannot be read, and then `error` (when given) says which.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& file,
                                                       std::size_t maxBytes = kWholeFileReadLimit,
                                                       std::string* error = nullptr);

}  // namespace habitaro
