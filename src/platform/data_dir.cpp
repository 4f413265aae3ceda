/*
 * Puts one name check in front of the disk: reading, writing, testing and removing a file all go
 * through resolve first and give up when it returns none. Folders are made one level at a time so
 * that each new one gets its private mode at birth. The constructor creates the root or throws,
 * and writeFileAtomic makes the folders a nested name needs before it hands over to the atomic
 * writer.
 */
#include "platform/data_dir.h"

#include <sys/stat.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "platform/atomic_file.h"

namespace habitaro {
namespace {

constexpr mode_t kFolderMode = 0700;

bool isPlainRelativeName(std::string_view relative) {
  if (relative.empty() || relative.front() == '/') return false;
  if (relative.find('\0') != std::string_view::npos) return false;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = relative.find('/', begin);
    // For the last part `end` is npos, and npos - begin is still larger than what is left, so
    // substr takes the rest. In "a/" the last part starts at the very end and is empty, which
    // refuses the name.
    const std::string_view part = relative.substr(begin, end - begin);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string_view::npos) return true;
    begin = end + 1;
  }
}

// std::filesystem::create_directories cannot set a mode, and widening it afterwards with chmod
// would leave a moment in which the folder is open to others.
bool createFolders(const std::filesystem::path& folder, std::error_code& error) {
  std::filesystem::path current;
  for (const auto& part : folder) {
    current /= part;
    struct stat info {};
    if (::stat(current.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    // EEXIST is no failure yet: another process may have made the folder since the stat, or a
    // plain file may stand there. The check after the loop tells the two apart.
    if (::mkdir(current.c_str(), kFolderMode) != 0 && errno != EEXIST) {
      error = std::error_code(errno, std::generic_category());
      return false;
    }
  }
  if (!std::filesystem::is_directory(folder, error)) {
    if (!error) error = std::make_error_code(std::errc::not_a_directory);
    return false;
  }
  return true;
}

}  // namespace

DataDirectory::DataDirectory(std::filesystem::path root) : root_(std::move(root)) {
  std::error_code error;
  if (root_.empty() || !createFolders(root_, error)) {
    // With an empty root createFolders has not run and `error` holds nothing to report.
    const std::string reason = root_.empty() ? "empty path" : error.message();
    throw std::runtime_error("cannot create data directory '" + root_.string() + "': " + reason);
  }
}

const std::filesystem::path& DataDirectory::root() const {
  return root_;
}

std::optional<std::filesystem::path> DataDirectory::resolve(std::string_view relative) const {
  if (!isPlainRelativeName(relative)) return std::nullopt;
  return root_ / std::filesystem::path(relative);
}

std::optional<std::vector<std::uint8_t>> DataDirectory::readFile(std::string_view relative,
                                                                 std::size_t maxBytes,
                                                                 std::string* error) const {
  const auto path = resolve(relative);
  if (!path) {
    if (error != nullptr) *error = "is not a plain name inside the data folder";
    return std::nullopt;
  }
  return readWholeFile(*path, maxBytes, error);
}

bool DataDirectory::writeFileAtomic(std::string_view relative,
                                    std::span<const std::uint8_t> bytes) {
  const auto path = resolve(relative);
  if (!path) return false;
  std::error_code error;
  // For "a/b/c.json" this makes "a" and "a/b" under the root, and the root itself again if it has
  // gone.
  if (!createFolders(path->parent_path(), error)) return false;
  return writeFileAtomically(*path, bytes, nullptr);
}

bool DataDirectory::exists(std::string_view relative) const {
  const auto path = resolve(relative);
  if (!path) return false;
  std::error_code error;
  // The error_code overload turns a failed lookup into false instead of an exception.
  return std::filesystem::exists(*path, error);
}

bool DataDirectory::remove(std::string_view relative) {
  const auto path = resolve(relative);
  if (!path) return false;
  std::error_code error;
  return std::filesystem::remove(*path, error);
}

}  // namespace habitaro
