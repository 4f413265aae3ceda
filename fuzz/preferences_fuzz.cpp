// The preferences file may be damaged on the device: reading any bytes must give either values or
// a problem (never both, never a crash), and values read and written back must read the same.
// The parser runs in memory; the file handling around it (regular files only, size limit,
// corrupt copies set aside) is covered by the unit tests.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const habitaro::PreferencesText parsed =
      habitaro::readPreferencesText(std::span<const std::uint8_t>(data, size));
  if (!parsed.problem.empty()) {
    if (!parsed.values.empty()) __builtin_trap();
    return 0;
  }
  habitaro::PreferenceValues values = parsed.values;
  values["probe"] = "value";
  const std::string text = habitaro::writePreferencesText(values);
  const habitaro::PreferencesText again = habitaro::readPreferencesText(
      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  if (!again.problem.empty() || again.values != values) __builtin_trap();
  return 0;
}
