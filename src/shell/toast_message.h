#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/ui/text.h"

namespace habitaro {

// A short message that fades in, stays for a given time and fades out. A new message on the
// same toast replaces the one shown, from wherever that one was in its fades.
class ToastMessage : public Component {
 public:
  static constexpr float kFadeSeconds = 0.5f;

  Ref<Text> txt;
  Ref<GameObject> messageObj;
  RoutineHandle currentCorotine;

  // Visible for `duration` seconds between a fade in and a fade out (duration + 1 s in all).
  void showToast(const std::string& text, float duration);
  void showToast(const std::string& text) { showToastPermanently(text); }
  // Shows the text until something hides it; a running timed toast still ends as planned.
  void showToastPermanently(const std::string& text);
  // Hides the toast at once, stopping a timed one.
  void hideToastInstantly();

  Routine fadeInAndOut(Ref<Text> targetText, bool fadeIn, float duration);

  void remapRefs(const EntityRemap& remap) override;

 private:
  Routine toastRoutine(std::string text, float duration);
};

}  // namespace habitaro
