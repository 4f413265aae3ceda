#include "shell/toast_message.h"

#include <algorithm>

#include "platform/scene.h"

namespace habitaro {

void ToastMessage::showToast(const std::string& text, float duration) {
  if (currentCorotine) stopRoutine(currentCorotine);
  currentCorotine = startRoutine(toastRoutine(text, duration));
}

void ToastMessage::showToastPermanently(const std::string& text) {
  if (txt) txt->text = text;
  if (messageObj) messageObj->setActive(true);
}

void ToastMessage::hideToastInstantly() {
  // Hides whatever is shown, a permanent text or a timed toast in any of its fades. A stopped
  // toast leaves the text colour as it was at that moment, as an interrupted one does.
  if (currentCorotine) stopRoutine(currentCorotine);
  if (messageObj) messageObj->setActive(false);
}

Routine ToastMessage::toastRoutine(std::string text, float duration) {
  // The colour at this moment is what the text gets back at the end, even when an interrupted
  // toast left it half faded.
  const Color saved = txt ? txt->color : Color{};
  if (txt) txt->text = text;
  if (messageObj) messageObj->setActive(true);
  co_await fadeInAndOut(txt, true, kFadeSeconds);
  float counter = 0.0f;
  while (counter < duration) {
    counter += static_cast<float>(scene().time().deltaTime);
    co_await nextFrame();
  }
  co_await fadeInAndOut(txt, false, kFadeSeconds);
  if (messageObj) messageObj->setActive(false);
  if (txt) txt->color = saved;
}

Routine ToastMessage::fadeInAndOut(Ref<Text> targetText, bool fadeIn, float duration) {
  const float from = fadeIn ? 0.0f : 1.0f;
  const float to = fadeIn ? 1.0f : 0.0f;
  float counter = 0.0f;
  while (counter < duration) {
    counter += static_cast<float>(scene().time().deltaTime);
    const float alpha = std::clamp(from + (to - from) * (counter / duration), 0.0f, 1.0f);
    if (targetText) targetText->color = Color{0.0f, 0.0f, 0.0f, alpha};
    co_await nextFrame();
  }
}

void ToastMessage::remapRefs(const EntityRemap& remap) {
  txt.remap(remap);
  messageObj.remap(remap);
}

}  // namespace habitaro
