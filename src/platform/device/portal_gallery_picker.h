#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/device/gallery_picker.h"

namespace habitaro {

class Log;

// The desktop's own file chooser, reached through the desktop portal's FileChooser interface on
// the session bus: OpenFile with a filter for the MIME type, then the Response signal of the
// request it opened (the picked file's URI, or a cancel). The bus is read without blocking once a
// frame in poll(), on a main context of the picker's own, so nothing waits on the desktop.
//
// Only local files count: an answer that is not a file: URI is taken as a cancel and logged.
class PortalGalleryPicker final : public GalleryPicker {
 public:
  // The picker on the bus at `busAddress` (empty: the session bus), or null when there is no bus
  // or no portal with a file chooser on it; `log` says which.
  static std::unique_ptr<PortalGalleryPicker> connect(Log& log, const std::string& busAddress = {});
  ~PortalGalleryPicker() override;
  PortalGalleryPicker(const PortalGalleryPicker&) = delete;
  PortalGalleryPicker& operator=(const PortalGalleryPicker&) = delete;

  PickerPermission pickImage(std::string_view mimeFilter, std::string_view title,
                             Answer answer) override;
  void poll() override;

  struct Bus;

 private:
  PortalGalleryPicker(Log& log, std::unique_ptr<Bus> bus);
  void finish(std::optional<std::string> path);

  Log* log_;
  std::unique_ptr<Bus> bus_;
  Answer answer_;
  std::optional<std::optional<std::string>> due_;
  unsigned requests_ = 0;
};

}  // namespace habitaro
