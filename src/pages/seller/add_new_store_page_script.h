#pragma once

#include <memory>
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "platform/game_object.h"
#include "platform/ref.h"
#include "platform/ui/aspect_ratio_fitter.h"
#include "platform/ui/input_field.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"
#include "platform/ui/texture.h"
#include "platform/ui/toggle.h"

namespace habitaro {

class GPSScript;
class MyApi;
class UIManager;

// The new-store form: the store's texts, one picture from the gallery and, when the switch is on,
// the device's position. Saving checks the inputs in a fixed order (the first problem goes to the
// error line), gets the position if it is wanted and none is held yet, and sends the store. The
// form is never cleared: texts, picture and coordinates stay after a submission.
//
// Only a reply that holds the created store counts as success: then the stores directory is
// fetched again and the app goes home. A refused or failed creation says so in a toast and leaves
// the form open with everything the seller entered.
class AddNewStorePageScript : public Component {
 public:
  static constexpr const char* kCreated = "New store created successfully!";
  static constexpr float kPreviewAspect = 1.583333f;

  Ref<UIManager> uim;
  Ref<MyApi> api;
  Ref<GPSScript> gps;
  Ref<InputField> storeName;
  Ref<InputField> storeEmail;
  Ref<InputField> storePhone;
  Ref<InputField> storeAddress;
  Ref<InputField> storeDescription;
  Ref<Toggle> gpsToggle;
  std::string gpsLat = "0";
  std::string gpsLong = "0";
  Ref<RawImage> uiImage;
  Ref<AspectRatioFitter> uiImageFitter;
  std::string base64ImageRepresentation;
  std::shared_ptr<const Texture> ImgTexture;
  glm::vec2 ImageSize{200.0f, 200.0f};
  bool ImagePicked = false;
  Ref<Text> errorMessageField;

  // Finds the shell, the backend client and the location service by their tags.
  void awake() override;

  void Click_SaveNewStore();
  bool CheckNewStoreInputs();
  bool IsValidEmail(const std::string& email) const;
  void handleGpsLocation();
  void WhenGpsUpdated(bool successed);
  void ExecuteQueryToServer();
  void WhenNewStoreQueryReturns(const std::string& jsonString);

  void Click_AddImage();
  void PickImage();
  // The picker's answer: a path, or none when the seller cancelled.
  void WhenImagePicked(const std::optional<std::string>& path);
  // `texture2D` scaled to targetX x targetY; null when it cannot be.
  std::shared_ptr<const Texture> Resize(const Texture& texture2D, int targetX, int targetY);

  void remapRefs(const EntityRemap& remap) override;

 private:
  // Why a creation reply does not hold the created store, or nullopt when it does.
  std::optional<std::string> creationFailure(const std::string& jsonString) const;
};

}  // namespace habitaro
