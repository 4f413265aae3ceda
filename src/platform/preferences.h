#pragma once

// Text values under text keys, kept in one JSON object file under the data directory. Values may be
// tokens, so they are never written to the log. Meant for the main thread.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/log.h"

namespace habitaro {

class Preferences {
 public:
  // Loads at once. A missing file is an empty set. A file that cannot be read or is not a JSON
  // object of strings is also read as empty, with a warning naming the file and the reason; it is
  // renamed to "<name>.corrupt" (or "<name>.corrupt.N" when that is taken) before the next write
  // so nothing is lost.
  Preferences(std::filesystem::path file, Log& log);

  std::optional<std::string> getString(std::string_view key) const;
  std::string getString(std::string_view key, std::string_view fallback) const;
  bool hasKey(std::string_view key) const;

  // Each change is persisted at once with an atomic 0600 write. A failed write is logged as an
  // error and the new value still holds in memory, so the app carries on for this run. Text is
  // UTF-8; bytes that are not valid UTF-8 are saved as U+FFFD.
  void setString(std::string_view key, std::string_view value);
  void deleteKey(std::string_view key);
  void deleteAll();

  const std::filesystem::path& file() const;

 private:
  void load();
  void save();
  bool setCorruptFileAside();

  std::filesystem::path file_;
  Log& log_;
  std::map<std::string, std::string, std::less<>> values_;
  bool corruptFileOnDisk_ = false;
};

}  // namespace habitaro
