#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/scenario_script.h"

namespace habitaro {

// When a command may stand: before `launch` (device set-up) or after it.
enum class CommandStage { BeforeLaunch, Running };

// The stage of a known command, nullopt for an unknown one.
std::optional<CommandStage> scenarioCommandStage(const std::string& name);

// Checks a command's name and arguments; the problem, or nullopt when the command is well formed.
std::optional<std::string> checkScenarioCommand(const ScenarioCommand& command);
// Every command the checker knows, in name order.
std::vector<std::string> scenarioCommandNames();

// Number parsing shared by the checker, the runner and the command line ("." decimal point
// whatever the locale; finite values only).
std::optional<double> parseScenarioNumber(std::string_view word);
std::optional<long long> parseScenarioInteger(const std::string& word);
// Degrees a position can have.
constexpr bool isLatitude(double degrees) {
  return degrees >= -90.0 && degrees <= 90.0;
}
constexpr bool isLongitude(double degrees) {
  return degrees >= -180.0 && degrees <= 180.0;
}

}  // namespace habitaro
