// The preferences file may be damaged on the device: loading any bytes must give a usable, maybe
// empty, store and never crash; a store loaded from a file it wrote itself must read back the same.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/temporary_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A folder of its own per input: whatever a save leaves beside the file goes with it.
  const habitaro::TemporaryDirectory folder;
  const std::filesystem::path file = folder.path() / "preferences.json";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  habitaro::Log log;
  habitaro::Preferences preferences(file, log);
  preferences.setString("probe", "value");
  habitaro::Preferences reread(file, log);
  if (reread.getString("probe", "") != "value") __builtin_trap();
  return 0;
}
