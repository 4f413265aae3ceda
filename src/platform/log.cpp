#include "platform/log.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/json/json_string.h"
#include "platform/ui/utf8.h"

namespace habitaro {
namespace {

constexpr std::string_view kMask = "***";

// The secret as it appears inside a JSON string written by jsonString, as request bodies are:
// the literal without its quotes.
std::string jsonEscaped(std::string_view text) {
  const std::string quoted = jsonString(text);
  return quoted.substr(1, quoted.size() - 2);
}

std::string percentEncoded(std::string_view text) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                            c == '~';
    if (unreserved) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

std::string escapeLineBreaks(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (const char c : text) {
    if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else {
      line += c;
    }
  }
  return line;
}

}  // namespace

std::string_view logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "error";
}

ConsoleLogSink::ConsoleLogSink() : ConsoleLogSink(std::cout, std::cerr) {}

ConsoleLogSink::ConsoleLogSink(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

void ConsoleLogSink::write(const LogEntry& entry) {
  std::ostream& stream = entry.level == LogLevel::Info ? out_ : err_;
  stream << '[' << logLevelName(entry.level) << "] " << escapeLineBreaks(entry.text) << '\n';
  stream.flush();
}

JsonLinesLogSink::JsonLinesLogSink(const std::filesystem::path& file) {
  errno = 0;
  stream_.open(file, std::ios::out | std::ios::app | std::ios::binary);
  if (!stream_.is_open()) {
    const std::string reason =
        errno != 0 ? std::generic_category().message(errno) : "unknown error";
    throw std::runtime_error("cannot open log file '" + file.string() +
                             "' for appending: " + reason);
  }
}

void JsonLinesLogSink::write(const LogEntry& entry) {
  const nlohmann::json line = {{"level", logLevelName(entry.level)}, {"text", entry.text}};
  stream_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  stream_.flush();
}

void MemoryLogSink::write(const LogEntry& entry) {
  entries_.push_back(entry);
}

const std::vector<LogEntry>& MemoryLogSink::entries() const {
  return entries_;
}

void MemoryLogSink::clear() {
  entries_.clear();
}

void Log::addSink(std::shared_ptr<LogSink> sink) {
  if (!sink) return;
  const std::lock_guard lock(mutex_);
  sinks_.push_back(std::move(sink));
}

void Log::info(std::string_view text) {
  write(LogLevel::Info, text);
}

void Log::warning(std::string_view text) {
  write(LogLevel::Warning, text);
}

void Log::error(std::string_view text) {
  write(LogLevel::Error, text);
}

void Log::write(LogLevel level, std::string_view text) {
  const std::lock_guard lock(mutex_);
  const LogEntry entry{level, entryText(text)};
  for (const auto& sink : sinks_) {
    try {
      sink->write(entry);
    } catch (const std::exception&) {
      // Logging is called from error paths and destructors; a full disk must not turn into a
      // second failure there, and there is nowhere better to report it.
    }
  }
}

void Log::addSecret(std::string secret) {
  if (secret.empty() || secret == "none") return;
  const std::lock_guard lock(mutex_);
  const bool known = std::any_of(secrets_.begin(), secrets_.end(),
                                 [&](const Secret& s) { return s.value == secret; });
  if (known) return;
  Secret entry{secret, {secret}};
  for (std::string spelling : {jsonEscaped(secret), percentEncoded(secret)}) {
    if (std::find(entry.spellings.begin(), entry.spellings.end(), spelling) ==
        entry.spellings.end()) {
      entry.spellings.push_back(std::move(spelling));
    }
  }
  secrets_.push_back(std::move(entry));
}

void Log::removeSecret(const std::string& secret) {
  const std::lock_guard lock(mutex_);
  std::erase_if(secrets_, [&](const Secret& s) { return s.value == secret; });
}

std::string Log::entryText(std::string_view text) const {
  // The part of the text that is kept, cut between characters.
  std::size_t kept = text.size();
  if (kept > kMaxEntryBytes) {
    kept = kMaxEntryBytes;
    while (kept > 0 && isUtf8Continuation(static_cast<unsigned char>(text[kept])))
      --kept;
  }
  // A secret that starts in the kept part is masked whole; it cannot reach further than the
  // longest spelling past the cut, so only that much of a long text is searched.
  std::size_t longestSpelling = 0;
  for (const Secret& secret : secrets_) {
    for (const std::string& spelling : secret.spellings)
      longestSpelling = std::max(longestSpelling, spelling.size());
  }
  const std::string_view searched = text.substr(0, kept + longestSpelling);

  // Every occurrence of every spelling is found first and the covered ranges merged, rather than
  // replacing secret by secret: that keeps a shorter secret from splitting a longer one and an
  // overlapping occurrence from leaking its tail.
  std::vector<std::pair<std::size_t, std::size_t>> covered;  // [begin, end)
  for (const Secret& secret : secrets_) {
    for (const std::string& spelling : secret.spellings) {
      // Lines can hold whole pictures as Base64; skipping by the secret's length keeps the scan
      // far below one comparison a byte.
      const std::boyer_moore_horspool_searcher searcher(spelling.begin(), spelling.end());
      for (auto from = searched.begin();;) {
        const auto found = std::search(from, searched.end(), searcher);
        if (found == searched.end()) break;
        const auto at = static_cast<std::size_t>(found - searched.begin());
        if (at < kept) covered.emplace_back(at, at + spelling.size());
        from = found + 1;
      }
    }
  }
  std::sort(covered.begin(), covered.end());
  std::string entry;
  entry.reserve(kept + 64);
  std::size_t shown = 0;  // text before this offset is written or hidden
  for (std::size_t i = 0; i < covered.size();) {
    const std::size_t begin = covered[i].first;
    std::size_t end = covered[i].second;
    // Touching or overlapping ranges are one hidden run: one mark for all of it.
    for (++i; i < covered.size() && covered[i].first <= end; ++i) {
      end = std::max(end, covered[i].second);
    }
    entry.append(text, shown, begin - shown);
    entry += kMask;
    shown = end;
  }
  if (shown < kept) entry.append(text, shown, kept - shown);
  if (kept < text.size()) {
    entry += " [... entry cut: " + std::to_string(text.size()) + " bytes in all]";
  }
  return entry;
}

}  // namespace habitaro
