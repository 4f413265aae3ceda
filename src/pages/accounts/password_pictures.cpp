/*
 * Computes two 64x64 RGBA pictures pixel by pixel from an ellipse outline and a round pupil, one
 * of them with a diagonal bar.
 */
#include "pages/accounts/password_pictures.h"

#include <cmath>
#include <cstdint>

namespace habitaro {
namespace {

constexpr int kSize = 64;

std::shared_ptr<const Texture> drawEye(bool struckThrough) {
  auto picture = std::make_shared<Texture>();
  picture->width = kSize;
  picture->height = kSize;
  picture->name = struckThrough ? "hidePassword" : "showPassword";
  // Zero alpha everywhere first, so pixels without ink can be skipped below.
  picture->rgba.assign(std::size_t{kSize} * kSize * 4, 0);
  const float centre = (kSize - 1) * 0.5f;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float dx = (static_cast<float>(x) - centre) / 28.0f;
      const float dy = (static_cast<float>(y) - centre) / 16.0f;
      const float lid = dx * dx + dy * dy;  // 1 on the outline of the eye
      const float pupil =
          std::hypot(static_cast<float>(x) - centre, static_cast<float>(y) - centre);
      // On row 31, lid is about 0.77 at column 56, 0.83 at 57, 0.97 at 59 and 1.04 at 60, so
      // columns 57 to 59 form the right edge.
      bool ink = (lid > 0.78f && lid < 1.0f) || pupil < 7.0f;
      // Differences of 0, 1 and 2 pass, making a bar up to five pixels wide in each row.
      if (struckThrough && std::abs(static_cast<float>(x) - static_cast<float>(y)) < 3.0f) {
        ink = true;
      }
      if (!ink) continue;
      std::uint8_t* pixel = &picture->rgba[(static_cast<std::size_t>(y) * kSize + x) * 4];
      pixel[0] = 70;
      pixel[1] = 72;
      pixel[2] = 78;
      pixel[3] = 255;
    }
  }
  return picture;
}

}  // namespace

std::shared_ptr<const Texture> makeShowPasswordPicture() {
  return drawEye(false);
}

std::shared_ptr<const Texture> makeHidePasswordPicture() {
  return drawEye(true);
}

}  // namespace habitaro
