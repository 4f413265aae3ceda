#pragma once

// What the scenario runner and its command handlers share: the script error, and reading and
// writing the words of checks.

#include <charconv>
#include <stdexcept>
#include <string>

#include "main/scenario_commands.h"

namespace habitaro {

// A mistake in the script (a path that matches nothing, a widget of the wrong kind): the run
// stops with exit code 2.
struct ScenarioScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline std::string inQuotes(const std::string& text) {
  return "\"" + text + "\"";
}

// Arguments the command table has already checked.
inline double numberWord(const std::string& word) {
  return *parseScenarioNumber(word);
}
inline long long integerWord(const std::string& word) {
  return *parseScenarioInteger(word);
}

// The shortest text that reads back as the same number (a float as a float).
template <class Number>
std::string formatNumber(Number value) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : std::string("?");
}

// A measured length or angle for a report: at most four decimals, so that float noise reads as 0.
std::string formatMeasure(double value);

}  // namespace habitaro
