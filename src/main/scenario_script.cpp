/*
 * Turns script text into commands in one pass: a line is cut out, split into words and checked as
 * a command. A faulty line adds one error with its number and parsing goes on, so a single call
 * reports faults from several lines.
 */
#include "main/scenario_script.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "main/scenario_commands.h"

namespace habitaro {

std::optional<std::vector<std::string>> splitScenarioWords(std::string_view line,
                                                           std::string* error) {
  std::vector<std::string> words;
  std::size_t i = 0;
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i]))
      ++i;
    if (i >= line.size()) break;
    if (line[i] == '"') {
      std::size_t end = i + 1;
      // A backslash skips the character after it, so \" does not close the string; the skip can
      // step past the end of the line, hence the >= test.
      while (end < line.size() && line[end] != '"')
        end += line[end] == '\\' ? 2 : 1;
      if (end >= line.size()) {
        if (error) *error = "unterminated string";
        return std::nullopt;
      }
      const std::string_view literal = line.substr(i, end - i + 1);
      const auto parsed = nlohmann::json::parse(literal, nullptr, false);
      if (parsed.is_discarded() || !parsed.is_string()) {
        if (error) *error = "invalid string " + std::string(literal);
        return std::nullopt;
      }
      words.push_back(parsed.get<std::string>());
      i = end + 1;
      // Rejects "a"b, which would otherwise split silently into two words.
      if (i < line.size() && !isBlank(line[i])) {
        if (error) *error = "a string must be followed by a blank";
        return std::nullopt;
      }
    } else {
      const std::size_t start = i;
      while (i < line.size() && !isBlank(line[i]))
        ++i;
      words.emplace_back(line.substr(start, i - start));
    }
  }
  return words;
}

std::optional<ScenarioScript> parseScenario(std::string_view text,
                                            std::vector<ScenarioParseError>& errors) {
  ScenarioScript script;
  int lineNumber = 0;
  std::size_t position = 0;
  // With <= a last line without a newline is still read; after a final newline this only adds one
  // empty line, which is skipped.
  while (position <= text.size()) {
    const std::size_t end = std::min(text.find('\n', position), text.size());
    const std::string_view line = text.substr(position, end - position);
    position = end + 1;
    ++lineNumber;
    const std::size_t first = line.find_first_not_of(" \t\r");
    // Past this test the line has a non-blank character, so the words are never empty and name()
    // can take the first.
    if (first == std::string_view::npos || line[first] == '#') continue;
    std::string error;
    auto words = splitScenarioWords(line, &error);
    if (!words) {
      errors.push_back({lineNumber, error});
      continue;
    }
    ScenarioCommand command{lineNumber, std::move(*words)};
    if (auto problem = checkScenarioCommand(command)) {
      errors.push_back({lineNumber, *problem});
      continue;
    }
    script.commands.push_back(std::move(command));
  }
  // Errors already in the list when the caller passes it in also withhold the script.
  if (!errors.empty()) return std::nullopt;
  return script;
}

}  // namespace habitaro
