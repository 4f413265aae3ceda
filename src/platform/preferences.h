#pragma once

// Text values under text keys, kept in one JSON object file under the data directory. Values may be
// tokens, so they are never written to the log. Meant for the main thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/log.h"

namespace habitaro {

using PreferenceValues = std::map<std::string, std::string, std::less<>>;

// The file's format: one JSON object whose members are all strings. A text that is anything else
// reads as no values and a problem that says why (without quoting the text, which may hold
// secrets).
struct PreferencesText {
  PreferenceValues values;
  std::string problem;  // empty when the text was valid
};
PreferencesText readPreferencesText(std::span<const std::uint8_t> bytes);
// Keys in order, two blanks of indentation, a final line break; bytes that are not valid UTF-8
// are written as U+FFFD.
std::string writePreferencesText(const PreferenceValues& values);

class Preferences {
 public:
  // Loads at once, and never waits: a named pipe or device at the name counts as unreadable. A
  // missing file is an empty set. A file that cannot be read, is too large or is not a JSON
  // object of strings is also read as empty, with a warning naming the file and the reason; it is
  // renamed to "<name>.corrupt" (or "<name>.corrupt.N" when that is taken) before the next write
  // so nothing is lost.
  Preferences(std::filesystem::path file, Log& log);

  std::optional<std::string> getString(std::string_view key) const;
  std::string getString(std::string_view key, std::string_view fallback) const;
  bool hasKey(std::string_view key) const;

  // Each change is persisted at once with an atomic 0600 write. A failed write is logged as an
  // error and the new value still holds in memory, so the app carries on for this run; the
  // result says whether the file now holds every value (a change to what is already there
  // repeats the last save's result). Text is UTF-8; bytes that are not valid UTF-8 are saved as
  // U+FFFD.
  bool setString(std::string_view key, std::string_view value);
  bool deleteKey(std::string_view key);
  bool deleteAll();

  // A file larger than this is not read: it is set aside as corrupt.
  static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

  const std::filesystem::path& file() const;

 private:
  void load();
  bool save();
  bool setCorruptFileAside();

  std::filesystem::path file_;
  Log& log_;
  PreferenceValues values_;
  bool corruptFileOnDisk_ = false;
  bool saved_ = true;  // whether the last save reached the file
};

}  // namespace habitaro
