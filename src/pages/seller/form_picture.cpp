/*
 * Gets a picture out of the device gallery and into the shape a seller form sends. openGalleryFor
 * only yields a path; loadFormPicture takes such a path, loads the file, scales it through
 * resizeFormPicture and encodes the result. Each step runs only if the one before it succeeded,
 * and a failure ends in one warning and no picture.
 */
#include "pages/seller/form_picture.h"

#include "platform/device/picture_loader.h"
#include "platform/image/picture_codec.h"
#include "platform/render/picture_resizer.h"
#include "platform/scene.h"
#include "platform/text/base64.h"

namespace habitaro {

void openGalleryFor(Component& form, GalleryPicker::Answer answer) {
  Scene& scene = form.scene();
  const PickerPermission permission = scene.galleryPicker().pickImage(
      "image/*", "",
      [form = Ref<Component>(&form), answer = std::move(answer)](std::optional<std::string> path) {
        // The Ref is tested when the answer arrives, since the form may have been destroyed while
        // the gallery was open.
        if (form) answer(std::move(path));
      });
  scene.log().info("Permission result: " + std::string(pickerPermissionName(permission)));
}

std::shared_ptr<const Texture> resizeFormPicture(Component& form, const Texture& picture, int width,
                                                 int height) {
  std::optional<Texture> resized =
      form.scene().pictureResizer().resize(picture, width, height, ResizeFit::CentreCrop);
  if (!resized) return nullptr;
  return std::make_shared<const Texture>(std::move(*resized));
}

std::optional<FormPicture> loadFormPicture(Component& form, const std::string& path,
                                           glm::vec2 imageSize) {
  Log& log = form.scene().log();
  // The casts drop fractions: a size of 512.9 x 300.5 is loaded and resized as 512 x 300.
  const int width = static_cast<int>(imageSize.x);
  const int height = static_cast<int>(imageSize.y);
  PictureLoadOptions options;
  options.maxSize = width;
  options.readable = true;
  options.mipmaps = true;
  options.linear = false;
  std::string why;
  std::optional<Texture> loaded = loadPictureAtPath(path, options, &why);
  FormPicture picture;
  if (loaded) {
    picture.texture = resizeFormPicture(form, *loaded, width, height);
    if (!picture.texture)
      why = "it could not be scaled to " + std::to_string(width) + "x" + std::to_string(height) +
            " pixels";
  }
  if (picture.texture) {
    const std::vector<std::uint8_t> png = encodePng(*picture.texture);
    picture.base64Png = base64Encode(png);
    if (png.empty()) why = "it could not be encoded as PNG";
  }
  // Empty text counts as a failure like a null texture, so a returned picture has both.
  if (!picture.texture || picture.base64Png.empty()) {
    log.warning("Couldn't load image from: " + path + " (" + why + ")");
    return std::nullopt;
  }
  return picture;
}

}  // namespace habitaro
