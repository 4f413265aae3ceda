#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "backend/operation_catalogue.h"

namespace habitaro {

// Values that are set on the scene's components, with their defaults here; the executable may
// override them from its command line.
struct AppSettings {
  std::string endpoint = std::string(kDefaultEndpoint);
  // The guest account the entry page signs in with; it must exist on the backend.
  std::string guestEmail = "guest@habitaro.app";
  std::string guestPassword = "Gu3stHabit4r";
  // The scene carries an FPS_Regulator, which paces every frame by sleeping and then spinning.
  bool framePacer = false;
  // The furniture the entry page's turntable shows (the build writes furniture.bundle beside the
  // executable); none: the turntable stays empty.
  std::filesystem::path furnitureBundle;
  // Seeds the turntable's choice of the piece it shows, so that a run can be repeated exactly.
  std::uint32_t turntableSeed = 1;
};

}  // namespace habitaro
