#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pages/catalogue/inifinit_scroll_content_manager.h"
#include "pages/catalogue/room_types.h"
#include "platform/game_object.h"
#include "platform/json/json_value.h"
#include "platform/ref.h"
#include "shell/home_pages.h"

namespace habitaro {

class MyApi;
class UIManager;

// The home feed: a grid of article items, a random selection or one room type's articles. The
// page keeps the whole result array; the recycling list on ContentHolderUI builds only the items
// near the visible part through AddArticleByIndex.
class MainArticlesPageScript : public Component, public FeedHomePage {
 public:
  Ref<UIManager> uim;
  Ref<MyApi> api;
  Ref<GameObject> ArticleButton;
  Ref<GameObject> ContentHolderUI;
  JsonValue MainArticles;
  Ref<GameObject> resetSearchButton;
  std::array<std::string, kRoomTypeCount> RoomTypes = roomTypeKeys();
  Ref<InifinitScrollContentManager> Scroll;
  // Shown over the empty grid when a reply could not be read, with a button that asks again.
  Ref<GameObject> LoadFailedUI;

  // Finds the shell and the backend client by their tags, then InitViewScroll().
  void awake() override;
  void InitViewScroll();

  void getMainArticles() override;
  void getMainArticles(const std::string& f);
  void WhenGotMainArticlesResults(const std::string& jsonString);
  void WhenGotMainArticlesFiltred(const std::string& jsonString);
  void Click_FilterButton(int v);
  void Click_Reset_Search();
  // Sends the last request again: the random selection, or the same room type.
  void Click_TryAgain();

  // Builds the item of record `idx` under `parent`; null when no item can be made (no template,
  // no such record). A record with missing texts still gets its item, and the failure is kept
  // for the result handler.
  GameObject* AddArticleByIndex(std::int32_t idx, GameObject& parent);
  void ClearAllArticles();
  void ActivateSearchUI();
  void DeActivateSearchUI();

  // Builders the feed's own flow does not use; they fill items as AddArticleByIndex does.
  void SetArticleButtonData(std::int32_t index, GameObject& item);
  GameObject* AddArticle(const JsonValue& article);
  void AddArticles(const JsonValue& articles);

  void remapRefs(const EntityRemap& remap) override;

 private:
  void whenGotArticles(const std::string& jsonString, const char* member);
  GameObject* buildItem(GameObject& parent);
  // Fills the item's widgets and ArticleObject from `record`; false when a member it needs is
  // missing (the item then shows what could be read).
  bool fill(GameObject& item, const JsonValue& record);
  void warnAndToast(const std::string& message, const std::string& description);

  std::vector<std::string> fillFailures_;
  // The room type of the last request; empty for the random selection.
  std::optional<std::string> lastFilter_;
};

}  // namespace habitaro
