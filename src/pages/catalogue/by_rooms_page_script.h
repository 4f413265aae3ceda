#pragma once

#include <array>
#include <string>

#include "pages/catalogue/room_types.h"
#include "platform/game_object.h"
#include "platform/json/json_value.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"

namespace habitaro {

class MyApi;
class StoreObject;
class UIManager;

// One store's page: its picture and contact data, the mail and phone links, and a tab for each
// of the five room types. A tab lists the store's articles of that room on the articles page.
//
// A visit starts with setActiveStore, which forgets every room reply. Within a visit each room is
// asked for once; later taps on its tab show the kept reply again. A reply that cannot be read
// (no connection, no data.Articles) is not kept: the store page stays, the failure toast is
// shown, and the next tap on that tab asks again.
class ByRoomsPageScript : public Component {
 public:
  static constexpr std::size_t kRoomCount = kRoomTypeCount;
  static constexpr const char* kFailureToast = "Please check your internet connection";
  static constexpr float kFailureToastSeconds = 3.0f;
  // Followed by the address or the number.
  static constexpr const char* kNoMailApp = "No mail app could be opened. The store's e-mail: ";
  static constexpr const char* kNoPhoneApp = "No phone app could be opened. The store's number: ";
  static constexpr float kUnopenedToastSeconds = 6.0f;

  Ref<UIManager> uim;
  Ref<MyApi> api;
  Ref<Text> storeName;
  Ref<Text> storeDescription;
  Ref<Text> storePhone;
  Ref<Text> storeAddress;
  Ref<Text> storeEmail;
  Ref<RawImage> storeImage;
  Ref<StoreObject> activeStore;
  int activeRoomTypeN = 0;
  std::array<std::string, kRoomCount> RoomTypes = roomTypeKeys();
  // Per room index, the reply of its article query; empty: not asked for in this visit.
  std::array<std::string, kRoomCount> RoomData;

  // Finds the shell and the backend client by their tags; the room keys are set again here so
  // that the scene cannot change them.
  void awake() override;

  // Shows `store` and forgets the room replies; the caller has opened the page.
  void setActiveStore(StoreObject& store);
  void renderByRoomsPage();
  // `typeN` is the room index 0 to 4; other values are refused with a warning.
  void Click_Room_Type(int typeN);
  void WhenGotRoomArticlesResult(const std::string& jsonString);
  // Opens the articles page with the data.Articles of a room reply; false when the reply holds
  // none (nothing is opened then).
  bool renderArticles(const std::string& jsonString);
  // Hand the store's mailto: or tel:// link to the device; when it cannot open it, a toast
  // shows the address or the number instead.
  void SendEmail_click();
  void CallPhone_click();

  void remapRefs(const EntityRemap& remap) override;

 private:
  // Opens the articles page with a room's data.Articles array, read once from its reply.
  bool openArticles(const JsonValue& articles);
  // True for an empty array and for one with at least one record whose "id", "name" and "price"
  // are texts.
  static bool holdsAShowableArticle(const JsonValue& articles);
  void showRoomFailure(const std::string& description);
  void openLink(const std::string& url, const std::string& unopenedToast);
  Routine toastUnlessOpened(std::string url, std::string unopenedToast);
};

}  // namespace habitaro
