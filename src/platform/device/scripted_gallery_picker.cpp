/*
 * Pairs one open request with one scripted answer in poll().
 */
#include "platform/device/scripted_gallery_picker.h"

#include <utility>

namespace habitaro {

PickerPermission ScriptedGalleryPicker::pickImage(std::string_view, std::string_view,
                                                  Answer answer) {
  ++requests_;
  if (open_) std::exchange(open_, nullptr)(std::nullopt);
  open_ = std::move(answer);
  return PickerPermission::Granted;
}

void ScriptedGalleryPicker::poll() {
  if (!open_ || !next_) return;
  // Both slots are emptied before the callback runs, so it can make a new request or script
  // another answer.
  Answer answer = std::exchange(open_, nullptr);
  std::optional<std::string> path = std::move(*next_);
  next_.reset();
  if (answer) answer(std::move(path));
}

}  // namespace habitaro
