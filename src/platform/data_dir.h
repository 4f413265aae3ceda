#pragma once

// The app's persistent data directory. Every file the app keeps (preferences, cached pictures and
// models) is named relative to it, and a name is checked before it touches the disk.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace habitaro {

class DataDirectory {
 public:
  // Creates the directory and any missing parents with mode 0700 (an existing directory keeps its
  // mode). Throws std::runtime_error naming the path when it cannot be created or is not a folder.
  explicit DataDirectory(std::filesystem::path root);

  const std::filesystem::path& root() const;

  // Names built from outside input (article ids, picture URLs) must never leave the directory, and
  // one file must have one name only, so a name is accepted only in plain form: components
  // separated by single '/', each non-empty and neither "." nor "..", no leading '/', no NUL byte.
  // "a/b.json" is accepted; "", "/etc/passwd", "../x", "a/../b", "a/./b", "a//b", "a/" are refused
  // (nullopt / false). Symbolic links inside the directory are the app's own and are followed.
  std::optional<std::filesystem::path> resolve(std::string_view relative) const;

  // The file's bytes through readWholeFile: regular files of at most `maxBytes` only.
  std::optional<std::vector<std::uint8_t>> readFile(std::string_view relative,
                                                    std::size_t maxBytes = kDefaultReadLimit,
                                                    std::string* error = nullptr) const;
  static constexpr std::size_t kDefaultReadLimit = std::size_t{64} << 20;

  // Creates missing parent folders (0700), then writes through writeFileAtomically: the file ends
  // up 0600 with either its old contents or the new ones.
  bool writeFileAtomic(std::string_view relative, std::span<const std::uint8_t> bytes);

  bool exists(std::string_view relative) const;

  // Removes a file or an empty folder; true only when something was removed.
  bool remove(std::string_view relative);

 private:
  std::filesystem::path root_;
};

}  // namespace habitaro
