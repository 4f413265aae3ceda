#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace habitaro {

// One command of a scenario script: its words as written, JSON strings already decoded.
struct ScenarioCommand {
  int line = 0;
  std::vector<std::string> words;
  const std::string& name() const { return words.front(); }
  std::size_t argCount() const { return words.size() - 1; }
  const std::string& arg(std::size_t index) const { return words.at(index + 1); }
};

struct ScenarioScript {
  std::vector<ScenarioCommand> commands;
};

struct ScenarioParseError {
  int line = 0;
  std::string message;
};

// Splits one line into words: blanks separate words; a word that starts with '"' is a JSON
// string. Returns nullopt and sets `error` when a string is not closed or not valid JSON.
std::optional<std::vector<std::string>> splitScenarioWords(std::string_view line,
                                                           std::string* error);

// Reads a whole script: blank lines and lines starting with '#' are skipped, every command is
// checked against the command table (name, arguments), so a wrong script fails before it runs.
std::optional<ScenarioScript> parseScenario(std::string_view text,
                                            std::vector<ScenarioParseError>& errors);

}  // namespace habitaro
