/*
 * Shows one store's details and opens its article lists room by room. After setActiveStore,
 * Click_Room_Type either gives a kept reply to renderArticles or sends a query answered in
 * WhenGotRoomArticlesResult; both ways lead to openArticles, which switches the page and fills the
 * list. activeRoomTypeN carries the tapped index from the click to the reply, and RoomData keeps
 * the replies as raw text, one slot a room. The mail and phone clicks go through openLink, whose
 * routine watches the device's opener over the following frames.
 */
#include "pages/catalogue/by_rooms_page_script.h"

#include "pages/list_items.h"

#include <optional>

#include "backend/my_api.h"
#include "pages/catalogue/articles_page_script.h"
#include "pages/catalogue/store_object.h"
#include "platform/device/url_opener.h"
#include "platform/scene.h"
#include "shell/ui_manager.h"

namespace habitaro {
namespace {

// A member that is absent or not a text gives an empty string, so a label is blanked instead of
// keeping the previous store's value.
std::string textOf(const JsonValue& record, const char* member) {
  return record[member].text().value_or(std::string());
}

}  // namespace

void ByRoomsPageScript::awake() {
  uim = scene().findComponentWithTag<UIManager>(UIManager::kTag);
  api = scene().findComponentWithTag<MyApi>(MyApi::kTag);
  RoomTypes = roomTypeKeys();
  RoomData = {};
}

void ByRoomsPageScript::setActiveStore(StoreObject& store) {
  activeStore = &store;
  // The kept replies belong to the store shown before; left in place, a tab would list that
  // store's articles under the new one.
  RoomData = {};
  renderByRoomsPage();
}

void ByRoomsPageScript::renderByRoomsPage() {
  StoreObject* store = activeStore.get();
  if (!store) return;
  // Everything shown comes from the record the store item already holds. No query is sent here, so
  // StoreProperties has to be filled before setActiveStore is called.
  const JsonValue& record = store->StoreProperties;
  scene().log().info(record.jsonText());
  if (storeImage && api) {
    showRecordPicture(*this, *api, *storeImage, record["image"].text());
  }
  if (storeName) storeName->text = textOf(record, "name");
  if (storeDescription) storeDescription->text = textOf(record, "description");
  if (storePhone) storePhone->text = textOf(record, "phone");
  if (storeAddress) storeAddress->text = textOf(record, "location");
  if (storeEmail) storeEmail->text = textOf(record, "emailStore");
}

void ByRoomsPageScript::Click_Room_Type(int typeN) {
  if (typeN < 0 || typeN >= static_cast<int>(kRoomCount)) {
    scene().log().warning("No room type has the index " + std::to_string(typeN));
    return;
  }
  // Stored only after the range test, because the reply handler indexes RoomData with it and makes
  // no test of its own.
  activeRoomTypeN = typeN;
  // With typeN 2, a text in RoomData[2] is shown again without a query; an empty slot goes on to
  // ask for RoomTypes[2].
  const std::string& kept = RoomData[static_cast<std::size_t>(typeN)];
  if (!kept.empty()) {
    renderArticles(kept);
    return;
  }
  StoreObject* store = activeStore.get();
  if (!store || !api) {
    scene().log().warning("The store page shows no store to ask for its articles");
    return;
  }
  if (uim) uim->LoadingOn();
  api->GetRoomArticles(RoomTypes[static_cast<std::size_t>(typeN)], store->id,
                       [page = Ref<ByRoomsPageScript>(this)](const std::string& response) {
                         if (page) page->WhenGotRoomArticlesResult(response);
                       });
}

void ByRoomsPageScript::WhenGotRoomArticlesResult(const std::string& jsonString) {
  if (uim) uim->LoadingOff();
  // The slot is the tab tapped last, as the reply arrives.
  const std::size_t slot = static_cast<std::size_t>(activeRoomTypeN);
  std::string parseError;
  const JsonValue reply = parseAnswer(api.get(), jsonString, &parseError);
  const JsonValue articles = reply["data"]["Articles"];
  // Records of which not one can be shown would open a blank list: that reply is a failure too,
  // and like an unreadable one it is not kept for the tab.
  if (!articles.isArray() || !holdsAShowableArticle(articles)) {
    // Logs the parsed reply when there is one, otherwise the parser's message, or "empty reply"
    // when the parser gave none.
    showRoomFailure(reply.present() ? reply.jsonText()
                                    : (parseError.empty() ? "empty reply" : parseError));
    return;
  }
  // Kept only after both tests above, so a failed reply leaves the slot empty and the next tap
  // asks again. An empty room is kept too: {"data":{"Articles":[]}} passes, and its text is not
  // empty.
  RoomData[slot] = jsonString;
  openArticles(articles);
}

// Tests the same three texts that ArticlesPageScript::AddArticle needs, so the two have to change
// together. One complete record among several is enough, since AddArticle leaves out the others.
bool ByRoomsPageScript::holdsAShowableArticle(const JsonValue& articles) {
  if (articles.size() == 0) return true;  // an empty room: the list says so
  for (const JsonValue& article : articles.elements()) {
    if (article["id"].text() && article["name"].text() && article["price"].text()) return true;
  }
  return false;
}

bool ByRoomsPageScript::renderArticles(const std::string& jsonString) {
  // The kept text is parsed anew at each tap.
  const JsonValue articles = parseAnswer(api.get(), jsonString)["data"]["Articles"];
  if (!articles.isArray()) {
    showRoomFailure(jsonString);
    return false;
  }
  return openArticles(articles);
}

// The page is switched before its list is filled. False means that the shell or the list component
// is absent and nothing was rendered.
bool ByRoomsPageScript::openArticles(const JsonValue& articles) {
  scene().log().info("articles: " + articles.jsonText());
  if (!uim) return false;
  uim->SetActivePageTo(uim->ArticlesPageUI.get(), true, true, true);
  auto* list =
      uim->ArticlesPageUI ? uim->ArticlesPageUI->getComponent<ArticlesPageScript>() : nullptr;
  if (!list) return false;
  list->renderArticles(articles);
  return true;
}

void ByRoomsPageScript::showRoomFailure(const std::string& description) {
  scene().log().warning("The room reply holds no data.Articles array with an article to show\n" +
                        description);
  if (uim) uim->ToastMessage(kFailureToast, kFailureToastSeconds);
}

void ByRoomsPageScript::SendEmail_click() {
  if (StoreObject* store = activeStore.get()) {
    const std::string email = textOf(store->StoreProperties, "emailStore");
    openLink("mailto:" + email, kNoMailApp + email);
  }
}

void ByRoomsPageScript::CallPhone_click() {
  if (StoreObject* store = activeStore.get()) {
    const std::string phone = textOf(store->StoreProperties, "phone");
    openLink("tel://" + phone, kNoPhoneApp + phone);
  }
}

void ByRoomsPageScript::openLink(const std::string& url, const std::string& unopenedToast) {
  // The link is handed over before the routine starts, because the routine recognises it by
  // lastUrl; looking earlier, it would find another link there and end without a toast.
  scene().urlOpener().open(url);
  startRoutine(toastUnlessOpened(url, unopenedToast));
}

// A desktop learns only when its opener program ends whether the link was opened.
Routine ByRoomsPageScript::toastUnlessOpened(std::string url, std::string unopenedToast) {
  // Both strings are parameters by value because the routine resumes in later frames, when the
  // click handler's own strings are gone.
  UrlOpener& opener = scene().urlOpener();
  // Waits a frame at a time while this link is the opener's latest and still undecided; a newer
  // link ends the wait as well.
  while (opener.lastUrl() == url && opener.lastState() == UrlOpenState::Opening) {
    co_await nextFrame();
  }
  // A later link handed over since is that link's to report.
  if (opener.lastUrl() == url && opener.lastState() == UrlOpenState::Failed && uim) {
    uim->ToastMessage(unopenedToast, kUnopenedToastSeconds);
  }
}

// Covers every Ref field, activeStore included; a new one has to be added here.
void ByRoomsPageScript::remapRefs(const EntityRemap& remap) {
  uim.remap(remap);
  api.remap(remap);
  storeName.remap(remap);
  storeDescription.remap(remap);
  storePhone.remap(remap);
  storeAddress.remap(remap);
  storeEmail.remap(remap);
  storeImage.remap(remap);
  activeStore.remap(remap);
}

}  // namespace habitaro
