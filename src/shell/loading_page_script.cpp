/*
 * Shows the progress bar with each reported value and hides it on reset; without a wired bar both
 * calls do nothing.
 */
#include "shell/loading_page_script.h"

namespace habitaro {

void LoadingPageScript::ShowLoading(float value) {
  if (!loadingBar) return;
  loadingBar->gameObject().setActive(true);
  loadingBar->setValue(value);
}

void LoadingPageScript::resetLoadingSlider() {
  if (loadingBar) loadingBar->gameObject().setActive(false);
}

}  // namespace habitaro
