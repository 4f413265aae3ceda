#pragma once

#include <optional>
#include <string>

namespace habitaro {

// SDL's video subsystem (with its events), from construction to destruction. One at a time per
// process: SDL keeps a single video device.
//
// Without a driver named (here or in SDL_VIDEODRIVER) it tries the drivers that show a window on a
// display (x11, wayland, KMSDRM) and never falls back to SDL's offscreen or dummy ones: a desktop
// app that opened an invisible window would look hung. Naming "offscreen" gives a window with a
// real GLES context and no display, which tests use.
class SdlVideo {
 public:
  // Throws WindowError naming every driver tried and SDL's error for it.
  explicit SdlVideo(std::optional<std::string> driver = std::nullopt);
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
  ~SdlVideo();

  // The driver in use, e.g. "x11".
  const std::string& driver() const { return driver_; }

 private:
  std::string driver_;
};

}  // namespace habitaro
