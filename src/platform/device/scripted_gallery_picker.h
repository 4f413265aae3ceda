#pragma once

#include <optional>
#include <string>

#include "platform/device/gallery_picker.h"

namespace habitaro {

// The gallery of a headless run: the script says what the user picks. An answer given before a
// request is kept for the next request; a request made before any answer stays open until one is
// given, as the picker stays on screen until the user chooses. Answers are delivered at the start
// of the frame after both are there. Access is always granted.
class ScriptedGalleryPicker final : public GalleryPicker {
 public:
  PickerPermission pickImage(std::string_view mimeFilter, std::string_view title,
                             Answer answer) override;
  void poll() override;

  // What the user picks next: a path, or none to cancel.
  void setNextAnswer(std::optional<std::string> path) { next_ = std::move(path); }

  int requests() const { return requests_; }
  bool requestOpen() const { return static_cast<bool>(open_); }

 private:
  Answer open_;
  // Outer: whether an answer is scripted; inner: the path, or none for a cancel.
  std::optional<std::optional<std::string>> next_;
  int requests_ = 0;
};

}  // namespace habitaro
