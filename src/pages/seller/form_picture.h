#pragma once

#include <memory>
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "platform/component.h"
#include "platform/device/gallery_picker.h"
#include "platform/ui/texture.h"

namespace habitaro {

// The steps the seller's forms share for a picture from the gallery.

// A picture as a form sends it: scaled to the form's size, and as Base64 text of its PNG file.
struct FormPicture {
  std::shared_ptr<const Texture> texture;
  std::string base64Png;
};

// Opens the gallery for one picture ("image/*", the device's own title) and logs
// "Permission result: " with the state the picker reports. The answer comes in a later frame; it
// is dropped when `form` is gone by then.
void openGalleryFor(Component& form, GalleryPicker::Answer answer);

// `picture` scaled to exactly `width` x `height` on the scene's picture resizer. The forms cut it
// to the target's proportions around its centre instead of stretching it, so a wide photo of a sofa
// keeps its shape; the size sent is the same either way. Null when it cannot be scaled.
std::shared_ptr<const Texture> resizeFormPicture(Component& form, const Texture& picture, int width,
                                                 int height);

// The picked file at `path` loaded with the picker's loader (longest side at most `imageSize.x`,
// readable, mipmapped, not linear), resized to `imageSize` and encoded. On failure it logs the
// warning "Couldn't load image from: " with the path and why, and returns nullopt.
std::optional<FormPicture> loadFormPicture(Component& form, const std::string& path,
                                           glm::vec2 imageSize);

}  // namespace habitaro
