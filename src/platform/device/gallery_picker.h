#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace habitaro {

// What the device says about the app's access to the user's pictures when the picker is opened.
enum class PickerPermission { Denied, Granted, ShouldAsk };

// "Denied", "Granted" or "ShouldAsk".
std::string_view pickerPermissionName(PickerPermission permission);

// The device's gallery: the user picks one picture, or cancels.
class GalleryPicker {
 public:
  // The picked file's path, or none when the user cancelled (or access was denied).
  using Answer = std::function<void(std::optional<std::string> path)>;

  virtual ~GalleryPicker() = default;

  // Opens the picker for one file whose type matches `mimeFilter` ("image/*"), with `title` over
  // it (empty: the device's own). Returns at once with the permission state of this call; the
  // answer comes later, on the main thread during a frame, exactly once, unless a later request
  // replaced this one, which answers it with none first.
  virtual PickerPermission pickImage(std::string_view mimeFilter, std::string_view title,
                                     Answer answer) = 0;
  // Delivers the answers that are due; called once a frame.
  virtual void poll() = 0;
};

}  // namespace habitaro
