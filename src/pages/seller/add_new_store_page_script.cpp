/*
 * Creates a store from the form in a chain of steps, some of which finish later through callbacks.
 * Click_SaveNewStore checks the inputs and calls handleGpsLocation, which goes on to
 * ExecuteQueryToServer either directly or by way of WhenGpsUpdated when a position must first be
 * read. The server's answer ends in WhenNewStoreQueryReturns, where creationFailure decides
 * between the failure toast and the way home. The steps share gpsLat, gpsLong and the picture's
 * Base64 text as members, so these must be set before the query is sent.
 */
#include "pages/seller/add_new_store_page_script.h"

#include "backend/coordinate_text.h"
#include "backend/my_api.h"
#include "pages/accounts/email_check.h"
#include "pages/catalogue/gps_script.h"
#include "pages/catalogue/stores_page_script.h"
#include "pages/seller/form_picture.h"
#include "pages/seller/seller_form_checks.h"
#include "platform/json/json_value.h"
#include "platform/scene.h"
#include "shell/ui_manager.h"

namespace habitaro {
namespace {

constexpr const char* kNoLocation = "Can't get current location, it will be ignored.";
constexpr const char* kNotLoaded = "Error loading image!";
constexpr const char* kNotCreated = "Error creating new store: ";

std::string textOf(const Ref<InputField>& field) {
  return field ? field->text() : std::string();
}

// The first message the backend gave about the store, general ones first, then by field in the
// order of the form.
std::optional<std::string> firstErrorMessage(const JsonValue& errors) {
  // With messages under both phone and name, the one under name is returned, as it stands earlier
  // in this list. Empty messages are skipped, so a later field can still supply the text.
  for (const char* field : {"nonFieldErrors", "name", "emailStore", "phone", "location",
                            "description", "image", "latStore", "lonStore"}) {
    for (const JsonValue& problem : errors[field].elements()) {
      if (auto message = problem["message"].text(); message && !message->empty()) return message;
    }
  }
  return std::nullopt;
}

}  // namespace

void AddNewStorePageScript::awake() {
  uim = scene().findComponentWithTag<UIManager>(UIManager::kTag);
  api = scene().findComponentWithTag<MyApi>(MyApi::kTag);
  gps = scene().findComponentWithTag<GPSScript>(GPSScript::kTag);
}

void AddNewStorePageScript::Click_SaveNewStore() {
  if (!CheckNewStoreInputs()) return;
  if (!uim || !api) {
    scene().log().error("The new-store form is not wired to the shell and the backend client.");
    return;
  }
  // Covers both waits, the one for a position and the one for the server; WhenNewStoreQueryReturns
  // turns it off.
  uim->LoadingOn();
  handleGpsLocation();
}

bool AddNewStorePageScript::CheckNewStoreInputs() {
  const std::string name = textOf(storeName);
  const std::string email = textOf(storeEmail);
  const std::string phone = textOf(storePhone);
  const std::string address = textOf(storeAddress);
  const std::string description = textOf(storeDescription);
  const std::optional<std::string_view> problem =
      firstNewStoreProblem({name, email, phone, address, description, ImagePicked});
  if (!problem) return true;
  if (errorMessageField) errorMessageField->text = std::string(*problem);
  return false;
}

bool AddNewStorePageScript::IsValidEmail(const std::string& email) const {
  return isValidEmail(email);
}

void AddNewStorePageScript::handleGpsLocation() {
  const bool wanted = gpsToggle && gpsToggle->isOn();
  if (wanted && gps) {
    // With no reading held yet, one is asked for and this method stops: WhenGpsUpdated sends the
    // store when the reading ends. Without the return the store would be sent here as well, before
    // its position is known.
    if (!gps->gpsDataReady) {
      gps->UpdateGpsLocation([form = Ref<AddNewStorePageScript>(this)](bool successed) {
        if (form) form->WhenGpsUpdated(successed);
      });
      return;
    }
    gpsLat = coordinateText(gps->UserLat);
    gpsLong = coordinateText(gps->UserLong);
  } else if (wanted) {
    scene().log().error("The new-store form has no location service; the store goes without.");
  }
  ExecuteQueryToServer();
}

void AddNewStorePageScript::WhenGpsUpdated(bool successed) {
  if (successed && gps) {
    gpsLat = coordinateText(gps->UserLat);
    gpsLong = coordinateText(gps->UserLong);
  } else {
    // A failed reading does not stop the creation. The coordinates are set to "0", replacing those
    // an earlier submission may have left, and the store is still sent.
    if (uim) uim->ToastMessage(kNoLocation, 2.0f);
    gpsLat = "0";
    gpsLong = "0";
  }
  ExecuteQueryToServer();
}

void AddNewStorePageScript::ExecuteQueryToServer() {
  if (!api) return;
  // The store's texts and coordinates are all strings, so the compiler cannot catch a swapped
  // pair: the description goes before the address here, unlike in the input check, and longitude
  // before latitude.
  api->CreateNewStore(textOf(storeName), textOf(storeEmail), textOf(storePhone),
                      textOf(storeDescription), textOf(storeAddress), gpsLong, gpsLat,
                      base64ImageRepresentation,
                      [form = Ref<AddNewStorePageScript>(this)](const std::string& response) {
                        if (form) form->WhenNewStoreQueryReturns(response);
                      });
}

std::optional<std::string> AddNewStorePageScript::creationFailure(
    const std::string& jsonString) const {
  if (jsonString.empty()) return "the server could not be reached.";
  const JsonValue result = JsonValue::parse(jsonString)["data"]["addStore"];
  // Also the outcome for a text that is not JSON and for a reply whose data.addStore is missing or
  // null.
  if (!result.isObject()) return "the server's answer could not be read.";
  // The id text alone decides: with it present, the errors are not looked at.
  if (result["store"]["id"].text()) return std::nullopt;
  // A reply without a store id but with the message Too short under errors.phone gives Too short,
  // and the toast reads: Error creating new store: Too short.
  return firstErrorMessage(result["errors"]).value_or("the server did not create it.");
}

void AddNewStorePageScript::WhenNewStoreQueryReturns(const std::string& jsonString) {
  scene().log().info("add store results: " + jsonString + "#");
  // Has to come before getStores below, whose query turns the loading state on again for its own
  // request; done afterwards, it would end that state while the directory is still being fetched.
  if (uim) uim->LoadingOff();
  if (const std::optional<std::string> failure = creationFailure(jsonString)) {
    scene().log().warning("The store was not created: " + *failure);
    if (uim) uim->ToastMessage(kNotCreated + *failure, 3.0f);
    return;
  }
  if (!uim) return;
  uim->GreenToastMessage(kCreated, 3.0f);
  if (auto* stores =
          uim->StoresPageUI ? uim->StoresPageUI->getComponent<StoresPageScript>() : nullptr) {
    stores->getStores();
  }
  uim->GoHome();
}

void AddNewStorePageScript::Click_AddImage() {
  PickImage();
}

void AddNewStorePageScript::PickImage() {
  openGalleryFor(*this, [form = Ref<AddNewStorePageScript>(this)](std::optional<std::string> path) {
    if (form) form->WhenImagePicked(path);
  });
}

void AddNewStorePageScript::WhenImagePicked(const std::optional<std::string>& path) {
  scene().log().info("Image path: " + path.value_or(""));
  // Leaves before the reset below, so cancelling the picker keeps the picture chosen earlier.
  if (!path) return;
  ImgTexture.reset();
  std::optional<FormPicture> picture = loadFormPicture(*this, *path, ImageSize);
  if (!picture) {
    if (uim) uim->ToastMessage(kNotLoaded, 3.0f);
    return;
  }
  ImgTexture = picture->texture;
  if (uiImage) {
    uiImage->texture = ImgTexture;
    uiImage->gameObject().setActive(true);
  }
  if (uiImageFitter) uiImageFitter->aspectRatio = kPreviewAspect;
  base64ImageRepresentation = std::move(picture->base64Png);
  // CheckNewStoreInputs reads this flag, so it is set only once the Base64 text to send is in
  // place. A failed load returns before this point and changes neither, so an earlier picture's
  // text is still what gets sent.
  ImagePicked = true;
}

std::shared_ptr<const Texture> AddNewStorePageScript::Resize(const Texture& texture2D, int targetX,
                                                             int targetY) {
  return resizeFormPicture(*this, texture2D, targetX, targetY);
}

void AddNewStorePageScript::remapRefs(const EntityRemap& remap) {
  uim.remap(remap);
  api.remap(remap);
  gps.remap(remap);
  storeName.remap(remap);
  storeEmail.remap(remap);
  storePhone.remap(remap);
  storeAddress.remap(remap);
  storeDescription.remap(remap);
  gpsToggle.remap(remap);
  uiImage.remap(remap);
  uiImageFitter.remap(remap);
  errorMessageField.remap(remap);
}

}  // namespace habitaro
