#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

#include "platform/file_descriptor.h"

namespace habitaro {
namespace {

// Unlinks the temporary file unless the rename succeeded.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!committed_) ::unlink(path_.c_str());
  }

  const std::string& path() const { return path_; }
  void commit() { committed_ = true; }

 private:
  std::string path_;
  bool committed_ = false;
};

bool fail(std::string* error, std::string_view step, const std::string& path) {
  if (error != nullptr) {
    *error = std::string(step) + " '" + path + "': " + std::generic_category().message(errno);
  }
  return false;
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

// Makes the rename itself durable. Some file systems refuse fsync on a folder; the data is already
// safe on disk then, so that is not treated as a failure.
void syncFolder(const std::filesystem::path& folder) {
  const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

}  // namespace

bool writeFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                         std::string* error) {
  const std::filesystem::path folder =
      file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  // A unique hidden name beside the target: the rename stays within one file system, and two
  // writers of the same file never share a temporary.
  std::string pattern = (folder / ("." + file.filename().string() + ".tmp-XXXXXX")).string();
  // mkostemp creates the file with mode 0600 and O_EXCL, so it is never readable by others, not
  // even for a moment.
  FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (!fd.valid()) return fail(error, "cannot create a temporary file for", file.string());
  TemporaryFile temporary(pattern);

  if (!writeAll(fd.get(), bytes)) return fail(error, "cannot write", temporary.path());
  if (::fsync(fd.get()) != 0) return fail(error, "cannot flush", temporary.path());
  if (!fd.close()) return fail(error, "cannot close", temporary.path());
  if (::rename(temporary.path().c_str(), file.c_str()) != 0) {
    return fail(error, "cannot rename the temporary file over", file.string());
  }
  temporary.commit();
  syncFolder(folder);
  return true;
}

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& file,
                                                       std::size_t maxBytes, std::string* error) {
  auto refuse = [error](std::string why) -> std::optional<std::vector<std::uint8_t>> {
    if (error != nullptr) *error = std::move(why);
    return std::nullopt;
  };
  // Without O_NONBLOCK, opening a named pipe planted at the name would wait for a writer for ever.
  const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid()) return refuse("cannot be opened: " + std::generic_category().message(errno));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return refuse("cannot be examined");
  if (!S_ISREG(info.st_mode)) return refuse("is not a regular file");
  if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
    return refuse("is " + std::to_string(info.st_size) + " bytes, more than " +
                  std::to_string(maxBytes));
  }

  std::vector<std::uint8_t> bytes;
  // The size is only a hint: the file may grow or shrink while it is read.
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t buffer[64 * 1024];
  for (;;) {
    const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      return refuse("cannot be read: " + std::generic_category().message(errno));
    }
    if (count == 0) break;
    if (static_cast<std::size_t>(count) > maxBytes - bytes.size()) return refuse("grew too large");
    bytes.insert(bytes.end(), buffer, buffer + count);
  }
  return bytes;
}

}  // namespace habitaro
