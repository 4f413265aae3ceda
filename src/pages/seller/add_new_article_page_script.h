#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/game_object.h"
#include "platform/ref.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"
#include "platform/ui/texture.h"

namespace habitaro {

class MyApi;
class StoreObject;
class UIManager;

// The new-article form of one of the seller's stores (handed over in activeStoreObject each time
// the form is opened): name, price, room type, description and up to three pictures, one a slot.
// Saving checks the inputs in a fixed order (the first problem goes to the error line) and sends
// the article with the pictures as Base64 PNG texts; a reply holding the created article refreshes
// the feed and returns to it, any other reply says so in a toast and keeps the form as it is. The
// form is never cleared, and a slot's picture can be replaced but not removed.
class AddNewArticlePageScript : public Component {
 public:
  static constexpr std::size_t kSlots = 3;

  Ref<UIManager> uim;
  Ref<MyApi> api;
  Ref<StoreObject> activeStoreObject;
  Ref<InputField> articleName;
  Ref<InputField> articlePrice;
  Ref<InputField> articleDescription;
  Ref<Dropdown> collection;
  std::vector<std::string> RoomTypes{"LivingRoom", "Bedroom", "Kids", "Kitchen", "other"};
  std::vector<std::string> RoomTypesOptions;
  std::array<Ref<RawImage>, kSlots> uiImage;
  std::array<std::shared_ptr<const Texture>, kSlots> ImgTexture;
  std::array<bool, kSlots> ImagePicked{};
  std::vector<std::string> base64ImageRepresentation = std::vector<std::string>(kSlots);
  glm::vec2 ImageSize{200.0f, 200.0f};
  Ref<Text> errorMessageField;

  // Finds the shell and the backend client by their tags and gives the drop-down one option per
  // room type.
  void awake() override;

  void Click_SaveArticle();
  bool CheckNewArticleInputs();
  void UploadArticle();
  void WhenUploadArticleFinishes(const std::string& jsonString);

  // The buttons of the picture slots, 0 to 2.
  void Click_AddImage(int imgNumber);
  void PickImage(int imgNumber);
  // The picker's answer for slot `imgNumber`: a path, or none when the seller cancelled.
  void WhenImagePicked(int imgNumber, const std::optional<std::string>& path);
  std::shared_ptr<const Texture> Resize(const Texture& texture2D, int targetX, int targetY);

  void remapRefs(const EntityRemap& remap) override;
};

}  // namespace habitaro
