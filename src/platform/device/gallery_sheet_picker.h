#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/gallery_picker.h"
#include "platform/ref.h"
#include "platform/ui/texture.h"

namespace habitaro {

class GameObject;
class RawImage;
class Scene;

// The gallery of a desktop run without a desktop file chooser: a sheet over the app's canvas with
// the pictures of one folder (PNG and JPEG files by their names, in name order, at most
// kMostPictures) as thumbnails. A tap on a thumbnail picks that file; Cancel, or a tap above the
// sheet, cancels. Thumbnails are decoded a few a frame, so the sheet opens at once whatever the
// size of the photos. Access is granted when the folder can be read, denied otherwise (the
// request is then answered with none in the next frame).
class GallerySheetPicker final : public GalleryPicker {
 public:
  static constexpr std::size_t kMostPictures = 60;
  static constexpr int kThumbnailSide = 256;

  GallerySheetPicker(Scene& scene, std::filesystem::path folder);
  ~GallerySheetPicker() override;

  PickerPermission pickImage(std::string_view mimeFilter, std::string_view title,
                             Answer answer) override;
  void poll() override;

  // The sheet while it is open (for tests and dumps), else null.
  GameObject* sheet() const { return sheet_.get(); }
  const std::vector<std::filesystem::path>& pictures() const { return pictures_; }

  // The user's pictures folder: $XDG_PICTURES_DIR, else ~/Pictures, else the current folder.
  static std::filesystem::path defaultFolder();

 private:
  void open(std::string_view title);
  void close(std::optional<std::string> path);

  Scene* scene_;
  std::filesystem::path folder_;
  Answer answer_;
  bool answerNoneNextFrame_ = false;
  Ref<GameObject> sheet_;
  std::vector<std::filesystem::path> pictures_;
  std::vector<Ref<RawImage>> thumbnails_;
  std::size_t nextThumbnail_ = 0;
};

}  // namespace habitaro
