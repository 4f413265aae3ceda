/*
 * Collects a new article from the form and sends it to the backend. Click_SaveArticle checks the
 * inputs and then uploads; the reply comes back later in WhenUploadArticleFinishes. Pictures take
 * their own path before that: PickImage opens the gallery for a slot, and WhenImagePicked stores
 * the result under the same index in ImgTexture, base64ImageRepresentation and ImagePicked. The
 * check reads the flags and the upload sends the texts, so these arrays have to stay in step.
 */
#include "pages/seller/add_new_article_page_script.h"

#include <algorithm>

#include "backend/my_api.h"
#include "pages/catalogue/main_articles_page_script.h"
#include "pages/catalogue/store_object.h"
#include "pages/seller/form_picture.h"
#include "pages/seller/seller_form_checks.h"
#include "platform/json/json_value.h"
#include "platform/scene.h"
#include "shell/ui_manager.h"

namespace habitaro {
namespace {

constexpr const char* kCreated = "New article created successfully!";
constexpr const char* kNotCreated = "Error creating new article!";
constexpr const char* kNotLoaded = "Error loading image!";

std::string textOf(const Ref<InputField>& field) {
  return field ? field->text() : std::string();
}

// Accepts 0, 1 and 2. It has to run before a slot number is cast to std::size_t, where -1 would
// become a huge index.
bool isSlot(int imgNumber) {
  return imgNumber >= 0 && imgNumber < static_cast<int>(AddNewArticlePageScript::kSlots);
}

}  // namespace

void AddNewArticlePageScript::awake() {
  uim = scene().findComponentWithTag<UIManager>(UIManager::kTag);
  api = scene().findComponentWithTag<MyApi>(MyApi::kTag);
  // Cleared first so that a second awake does not list the room types twice. The options keep the
  // order of RoomTypes, which UploadArticle relies on to turn the chosen position back into a key.
  RoomTypesOptions.clear();
  for (const std::string& roomType : RoomTypes)
    RoomTypesOptions.push_back(roomType);
  if (collection) {
    collection->options = RoomTypesOptions;
    collection->refreshShownValue();
  }
}

void AddNewArticlePageScript::Click_SaveArticle() {
  if (CheckNewArticleInputs()) UploadArticle();
}

bool AddNewArticlePageScript::CheckNewArticleInputs() {
  const std::string name = textOf(articleName);
  const std::string description = textOf(articleDescription);
  const bool anyPicture =
      std::any_of(ImagePicked.begin(), ImagePicked.end(), [](bool p) { return p; });
  const std::optional<std::string_view> problem =
      firstNewArticleProblem({name, description, anyPicture});
  if (!problem) return true;
  if (errorMessageField) errorMessageField->text = std::string(*problem);
  return false;
}

void AddNewArticlePageScript::UploadArticle() {
  if (!uim || !api) {
    scene().log().error("The new-article form is not wired to the shell and the backend client.");
    return;
  }
  StoreObject* store = activeStoreObject.get();
  // The drop-down's position is the index into RoomTypes, so 3 sends Kitchen. A form without a
  // drop-down uses 0, LivingRoom, and a negative value turns into a huge unsigned number that the
  // range test below rejects.
  const std::size_t chosen = collection ? static_cast<std::size_t>(collection->value()) : 0;
  if (!store || chosen >= RoomTypes.size()) {
    // Nothing to send: the form was opened without a store, or the room types are not set.
    scene().log().error(!store ? "The new-article form has no store to add the article to."
                               : "The new-article form's room type has no key.");
    uim->ToastMessage(kNotCreated, 3.0f);
    return;
  }
  // Turned on only after the tests above, because their early returns bring no reply that would
  // turn it off again.
  uim->LoadingOn();
  // The picture texts go out as one list with an entry per slot: with a picture in slot 1 only,
  // entries 0 and 2 are empty texts.
  api->CreateNewArticle(store->id, textOf(articleName), RoomTypes[chosen], textOf(articlePrice),
                        textOf(articleDescription), base64ImageRepresentation,
                        [form = Ref<AddNewArticlePageScript>(this)](const std::string& response) {
                          if (form) form->WhenUploadArticleFinishes(response);
                        });
}

void AddNewArticlePageScript::WhenUploadArticleFinishes(const std::string& jsonString) {
  if (uim) uim->LoadingOff();
  scene().log().info(jsonString);
  const JsonValue created = JsonValue::parse(jsonString)["data"]["AddArticles"]["Articles"];
  // An empty answer, a text that is not JSON and a refusal all lack this id, so one test covers
  // them.
  if (!created["id"].present()) {
    scene().log().warning("The article was not created: " +
                          (jsonString.empty() ? std::string("no answer") : jsonString));
    if (uim) uim->ToastMessage(kNotCreated, 3.0f);
    return;
  }
  if (!uim) return;
  uim->GreenToastMessage(kCreated, 3.0f);
  if (auto* feed = uim->MainArticlesPageUI
                       ? uim->MainArticlesPageUI->getComponent<MainArticlesPageScript>()
                       : nullptr) {
    feed->getMainArticles();
  }
  uim->GoMainArticlesHome();
}

void AddNewArticlePageScript::Click_AddImage(int imgNumber) {
  PickImage(imgNumber);
}

void AddNewArticlePageScript::PickImage(int imgNumber) {
  if (!isSlot(imgNumber)) {
    scene().log().error("There is no picture slot " + std::to_string(imgNumber) + ".");
    return;
  }
  openGalleryFor(*this, [form = Ref<AddNewArticlePageScript>(this),
                         imgNumber](std::optional<std::string> path) {
    if (form) form->WhenImagePicked(imgNumber, path);
  });
}

void AddNewArticlePageScript::WhenImagePicked(int imgNumber,
                                              const std::optional<std::string>& path) {
  scene().log().info("Image path: " + path.value_or(""));
  // Tested before the reset below, so cancelling the picker keeps the slot's earlier picture.
  if (!path || !isSlot(imgNumber)) return;
  const auto slot = static_cast<std::size_t>(imgNumber);
  ImgTexture[slot].reset();
  std::optional<FormPicture> picture = loadFormPicture(*this, *path, ImageSize);
  if (!picture) {
    if (uim) uim->ToastMessage(kNotLoaded, 3.0f);
    return;
  }
  ImgTexture[slot] = picture->texture;
  if (RawImage* preview = uiImage[slot].get()) {
    preview->texture = ImgTexture[slot];
    preview->gameObject().setActive(true);
  }
  base64ImageRepresentation[slot] = std::move(picture->base64Png);
  // Set last, once the Base64 text is in place. A failed load returns earlier and leaves flag and
  // text as they were, so a picture picked before for this slot is still the one sent.
  ImagePicked[slot] = true;
}

std::shared_ptr<const Texture> AddNewArticlePageScript::Resize(const Texture& texture2D,
                                                               int targetX, int targetY) {
  return resizeFormPicture(*this, texture2D, targetX, targetY);
}

void AddNewArticlePageScript::remapRefs(const EntityRemap& remap) {
  uim.remap(remap);
  api.remap(remap);
  activeStoreObject.remap(remap);
  articleName.remap(remap);
  articlePrice.remap(remap);
  articleDescription.remap(remap);
  collection.remap(remap);
  for (Ref<RawImage>& preview : uiImage)
    preview.remap(remap);
  errorMessageField.remap(remap);
}

}  // namespace habitaro
