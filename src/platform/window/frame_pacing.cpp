#include "platform/window/frame_pacing.h"

namespace habitaro {

std::optional<double> framePeriod(const Screen& screen, bool displayPaces) {
  if (screen.vSyncCount > 0 && displayPaces) return std::nullopt;
  constexpr int kFallbackRate = 60;
  int rate = screen.targetFrameRate;
  if (screen.vSyncCount > 0 || rate <= 0) {
    rate = (screen.refreshRate > 0 ? screen.refreshRate : kFallbackRate) /
           (screen.vSyncCount > 1 ? screen.vSyncCount : 1);
  }
  return 1.0 / (rate > 0 ? rate : 1);
}

}  // namespace habitaro
