// The preferences file may be damaged on the device: loading any bytes must give a usable, maybe
// empty, store and never crash; a store loaded from a file it wrote itself must read back the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/log.h"
#include "platform/preferences.h"

namespace {

std::filesystem::path scratchFile() {
  return std::filesystem::temp_directory_path() /
         ("habitaro-preferences-fuzz-" + std::to_string(getpid()) + ".json");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = scratchFile();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  habitaro::Log log;
  {
    habitaro::Preferences preferences(file, log);
    preferences.setString("probe", "value");
    habitaro::Preferences reread(file, log);
    if (reread.getString("probe", "") != "value") __builtin_trap();
  }
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ignored)) {
    if (entry.path().filename().string().rfind(file.filename().string(), 0) == 0) {
      std::filesystem::remove(entry.path(), ignored);
    }
  }
  return 0;
}
