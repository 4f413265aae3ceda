#pragma once

#include <optional>
#include <string>

#include "main/scenario_script.h"

namespace habitaro {

// When a command may stand: before `launch` (device set-up) or after it.
enum class CommandStage { BeforeLaunch, Running };

// The stage of a known command, nullopt for an unknown one.
std::optional<CommandStage> scenarioCommandStage(const std::string& name);

// Checks a command's name and arguments; the problem, or nullopt when the command is well formed.
std::optional<std::string> checkScenarioCommand(const ScenarioCommand& command);

// Number parsing shared by the checker and the runner ("." decimal point whatever the locale).
std::optional<double> parseScenarioNumber(const std::string& word);
std::optional<long long> parseScenarioInteger(const std::string& word);

}  // namespace habitaro
