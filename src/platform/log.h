#pragma once

// Application log: every line goes through one `Log`, which masks registered secrets and then hands
// the entry to each of its sinks (console, JSON-lines file, memory for tests).

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace habitaro {

enum class LogLevel { Info, Warning, Error };

// "info", "warning", "error": the spelling used by every sink.
std::string_view logLevelName(LogLevel level);

struct LogEntry {
  LogLevel level;
  std::string text;
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(const LogEntry& entry) = 0;
};

// One line per entry, "[level] text". Info goes to `out`, warnings and errors to `err`. Line breaks
// inside the text are written as "\n" / "\r" so one entry can never pass for several.
class ConsoleLogSink : public LogSink {
 public:
  ConsoleLogSink();
  ConsoleLogSink(std::ostream& out, std::ostream& err);
  void write(const LogEntry& entry) override;

 private:
  std::ostream& out_;
  std::ostream& err_;
};

// Appends {"level":"info","text":"..."} one entry a line, flushed after each entry so a crash loses
// nothing already logged. Text that is not valid UTF-8 is written with U+FFFD in place of the bad
// bytes rather than dropped.
class JsonLinesLogSink : public LogSink {
 public:
  // Throws std::runtime_error naming the file when it cannot be opened for appending.
  explicit JsonLinesLogSink(const std::filesystem::path& file);
  void write(const LogEntry& entry) override;

 private:
  std::ofstream stream_;
};

// Keeps every entry, for tests to read.
class MemoryLogSink : public LogSink {
 public:
  void write(const LogEntry& entry) override;
  const std::vector<LogEntry>& entries() const;
  void clear();

 private:
  std::vector<LogEntry> entries_;
};

// May be written from any thread: sinks are called under the log's lock, one entry at a time, so a
// sink must not write to the log that calls it. A sink that throws is skipped for that entry; the
// others still receive it, and the exception never reaches the code that logged.
//
// An entry longer than kMaxEntryBytes keeps only its first kMaxEntryBytes (cut between characters)
// followed by a note with its real length, so answers of many megabytes logged on every visit
// cannot fill the disk. Secrets are masked before the cut: a secret across the cut leaves no part
// of itself behind.
class Log {
 public:
  static constexpr std::size_t kMaxEntryBytes = 4096;

  void addSink(std::shared_ptr<LogSink> sink);

  void info(std::string_view text);
  void warning(std::string_view text);
  void error(std::string_view text);
  void write(LogLevel level, std::string_view text);

  // Secrets (tokens, passwords) registered here are replaced by "***" in every entry before any
  // sink sees it. Besides the secret as written, its JSON-escaped and percent-encoded spellings are
  // masked too, since secrets are logged most often inside request bodies and URLs. Every character
  // covered by an occurrence of any secret is hidden, so overlapping occurrences and a secret
  // inside a longer one leave no fragment behind; a run of hidden characters becomes one "***".
  // Empty strings and "none" (a placeholder, not a secret) are ignored.
  void addSecret(std::string secret);
  void removeSecret(const std::string& secret);

 private:
  struct Secret {
    std::string value;
    std::vector<std::string> spellings;  // value first, then its distinct encoded forms
  };

  // The entry a sink sees: `text` with its secrets masked, cut to kMaxEntryBytes.
  std::string entryText(std::string_view text) const;

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<LogSink>> sinks_;
  std::vector<Secret> secrets_;
};

}  // namespace habitaro
