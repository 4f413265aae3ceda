/*
 * Keeps a map of text values in memory and mirrors it to a JSON file. The constructor loads the
 * file once; lookups then read only the map, while a change edits the map and rewrites the whole
 * file through save(). A failed load raises corruptFileOnDisk_, and the next save() must first
 * move that file aside or it refuses to write. saved_ carries the outcome of the last save to
 * calls that change nothing.
 */
#include "platform/preferences.h"

#include <string>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/atomic_file.h"

namespace habitaro {
namespace {

// Older ".corrupt" copies are never overwritten; past this many the newest one is the one that
// gets replaced.
constexpr int kMaxCorruptCopies = 100;

}  // namespace

// The reason must not quote the file: nlohmann's own messages echo the last token read, which may
// be a token or password.
PreferencesText readPreferencesText(std::span<const std::uint8_t> bytes) {
  PreferencesText parsed;
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(bytes.begin(), bytes.end());
  } catch (const nlohmann::json::parse_error& error) {
    parsed.problem = "not valid JSON (error at byte " + std::to_string(error.byte) + ")";
    return parsed;
  } catch (const nlohmann::json::exception&) {
    // A number beyond a double's range is refused by another kind of exception.
    parsed.problem = "not valid JSON (a value out of range)";
    return parsed;
  }
  // Valid JSON of another shape stops here: [1, 2] gives the problem "not a JSON object but
  // array".
  if (!document.is_object()) {
    parsed.problem = std::string("not a JSON object but ") + document.type_name();
    return parsed;
  }
  for (const auto& [key, value] : document.items()) {
    if (!value.is_string()) {
      parsed.problem = "the value of key '" + key + "' is " + value.type_name() + ", not a string";
      // Members read before the bad one are dropped too, so a problem always comes with an empty
      // map: {"a":"x","b":1} does not yield a.
      parsed.values.clear();
      return parsed;
    }
    parsed.values.emplace(key, value.get<std::string>());
  }
  return parsed;
}

std::string writePreferencesText(const PreferenceValues& values) {
  nlohmann::json document = nlohmann::json::object();
  for (const auto& [key, value] : values)
    document[key] = value;
  // With the default handler dump() throws on invalid UTF-8, so one bad value would make every
  // save fail with an exception.
  return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

Preferences::Preferences(std::filesystem::path file, Log& log) : file_(std::move(file)), log_(log) {
  load();
}

std::optional<std::string> Preferences::getString(std::string_view key) const {
  // The map's std::less<> comparator lets find() take the string_view without building a
  // std::string.
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

std::string Preferences::getString(std::string_view key, std::string_view fallback) const {
  const auto found = values_.find(key);
  return found == values_.end() ? std::string(fallback) : found->second;
}

bool Preferences::hasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

bool Preferences::setString(std::string_view key, std::string_view value) {
  const auto found = values_.find(key);
  if (found != values_.end()) {
    if (found->second == value) return saved_;
    found->second = std::string(value);
  } else {
    values_.emplace(std::string(key), std::string(value));
  }
  return save();
}

bool Preferences::deleteKey(std::string_view key) {
  const auto found = values_.find(key);
  if (found == values_.end()) return saved_;
  values_.erase(found);
  return save();
}

bool Preferences::deleteAll() {
  // Saves even when the map was already empty, unlike deleteKey() on an absent key.
  values_.clear();
  return save();
}

const std::filesystem::path& Preferences::file() const {
  return file_;
}

void Preferences::load() {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(file_, error);
  // Only a definite "not found" counts as an empty set. symlink_status does not follow links, so a
  // dangling link, like a failed status query, goes on to the read below.
  if (status.type() == std::filesystem::file_type::not_found) return;

  std::string problem;
  std::string unreadable;
  if (const auto bytes = readWholeFile(file_, kMaxFileBytes, &unreadable)) {
    PreferencesText parsed = readPreferencesText(*bytes);
    if (parsed.problem.empty()) {
      values_ = std::move(parsed.values);
      return;
    }
    problem = std::move(parsed.problem);
  } else {
    problem = "it " + unreadable;
  }
  // Only marks the file, which stays in place until the first save(); a run that changes nothing
  // leaves it untouched.
  corruptFileOnDisk_ = true;
  log_.warning("preferences file '" + file_.string() + "' ignored: " + problem +
               "; starting with no preferences, the file will be kept as .corrupt");
}

bool Preferences::setCorruptFileAside() {
  std::filesystem::path aside = file_;
  aside += ".corrupt";
  std::error_code error;
  // Tries .corrupt, then .corrupt.1 and so on. The loop stops at .corrupt.99 without testing it,
  // so the rename replaces that one if it exists.
  for (int copy = 1; copy < kMaxCorruptCopies && std::filesystem::exists(aside, error); ++copy) {
    aside = file_;
    aside += ".corrupt." + std::to_string(copy);
  }
  std::filesystem::rename(file_, aside, error);
  // A file that vanished since load() leaves nothing to keep, so that error counts as success.
  // After another error the flag stays set and the next save() tries again.
  if (error && error != std::errc::no_such_file_or_directory) {
    log_.error("cannot keep the corrupt preferences file '" + file_.string() + "' as '" +
               aside.string() + "': " + error.message() + "; changes are not saved");
    return false;
  }
  corruptFileOnDisk_ = false;
  return true;
}

// Writes the whole map, so a later successful save also brings in changes that an earlier failed
// one left in memory only.
bool Preferences::save() {
  // Overwriting a corrupt file would destroy the only copy of what it held.
  if (corruptFileOnDisk_ && !setCorruptFileAside()) return saved_ = false;

  const std::string text = writePreferencesText(values_);
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  std::string error;
  saved_ = writeFileAtomically(file_, bytes, &error);
  if (!saved_) log_.error("cannot save preferences: " + error);
  return saved_;
}

}  // namespace habitaro
