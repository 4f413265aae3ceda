/*
 * Shows and hides the loading overlay's bar on request, and polls a callback to switch its Cancel
 * button.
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

void LoadingPageScript::showCancelWhileModelRequestUnderWay() {
  if (!cancelButton) return;
  // The callback is tested first because calling an empty std::function throws.
  const bool underWay = modelRequestUnderWay && modelRequestUnderWay();
  if (cancelButton->activeSelf() != underWay) cancelButton->setActive(underWay);
}

}  // namespace habitaro
