// Scenario scripts come from files anyone can write: parsing must never crash, whatever the
// bytes, and every accepted command must be one the runner knows.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "main/scenario_commands.h"
#include "main/scenario_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<habitaro::ScenarioParseError> errors;
  auto script = habitaro::parseScenario(text, errors);
  if (script) {
    for (const auto& command : script->commands) {
      if (!habitaro::scenarioCommandStage(command.name())) __builtin_trap();
    }
  } else if (errors.empty()) {
    __builtin_trap();  // a refused script always says why
  }
  return 0;
}
