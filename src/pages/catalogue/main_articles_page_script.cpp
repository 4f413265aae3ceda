/*
 * Asks the backend for articles, random or filtered, and hands the resulting array to a recycling
 * list that calls back for one item at a time. Each request empties the grid and remembers what
 * was asked; both replies end in whenGotArticles, which must store the array before it starts the
 * list, because AddArticleByIndex reads its records from there. Records with missing texts still
 * get an item, and their failures gather in fillFailures_ until the handler reports them together.
 * awake has to run before a request, as it finds the client and connects the list's callbacks.
 */
#include "pages/catalogue/main_articles_page_script.h"

#include "pages/list_items.h"

#include <utility>

#include "backend/my_api.h"
#include "pages/catalogue/article_object.h"
#include "pages/catalogue/main_article_obj_ui.h"
#include "platform/scene.h"
#include "platform/ui/text.h"
#include "shell/ui_manager.h"

namespace habitaro {
namespace {

// The same text is shown for every failure passed to warnAndToast, whatever its cause; the cause
// itself goes only to the log.
constexpr const char* kConnectionToast = "Please check your internet connection";

}  // namespace

void MainArticlesPageScript::awake() {
  uim = scene().findComponentWithTag<UIManager>(UIManager::kTag);
  api = scene().findComponentWithTag<MyApi>(MyApi::kTag);
  InitViewScroll();
}

void MainArticlesPageScript::InitViewScroll() {
  Scroll =
      ContentHolderUI ? ContentHolderUI->getComponent<InifinitScrollContentManager>() : nullptr;
  if (!Scroll) return;
  Scroll->OnFill = [page = Ref<MainArticlesPageScript>(this)](std::int32_t idx,
                                                              GameObject& parent) -> GameObject* {
    return page ? page->AddArticleByIndex(idx, parent) : nullptr;
  };
  // Both loading callbacks copy uim as it is now, which is why awake looks the shell up before it
  // calls InitViewScroll.
  Scroll->OnLoadingOn = [shell = uim] {
    if (shell) shell->LoadingOn();
  };
  Scroll->OnLoadingOff = [shell = uim] {
    if (shell) shell->LoadingOff();
  };
}

void MainArticlesPageScript::getMainArticles() {
  if (uim) uim->LoadingOn();
  ClearAllArticles();
  DeActivateSearchUI();
  // With no filter held, Click_TryAgain repeats the random selection.
  lastFilter_.reset();
  if (LoadFailedUI) LoadFailedUI->setActive(false);
  if (!api) return;
  api->GetMainArticles([page = Ref<MainArticlesPageScript>(this)](const std::string& response) {
    if (page) page->WhenGotMainArticlesResults(response);
  });
}

void MainArticlesPageScript::getMainArticles(const std::string& f) {
  if (uim) uim->LoadingOn();
  ClearAllArticles();
  ActivateSearchUI();
  // An empty `f` is still stored as a value, so Click_TryAgain repeats the filtered request and
  // not the random one.
  lastFilter_ = f;
  if (LoadFailedUI) LoadFailedUI->setActive(false);
  if (!api) return;
  api->GetMainArticles(f, [page = Ref<MainArticlesPageScript>(this)](const std::string& response) {
    if (page) page->WhenGotMainArticlesFiltred(response);
  });
}

void MainArticlesPageScript::WhenGotMainArticlesResults(const std::string& jsonString) {
  whenGotArticles(jsonString, "ArticlesRand");
}

void MainArticlesPageScript::WhenGotMainArticlesFiltred(const std::string& jsonString) {
  whenGotArticles(jsonString, "FilterAricle");
}

void MainArticlesPageScript::whenGotArticles(const std::string& jsonString, const char* member) {
  // Comes before the checks, so that each early return below leaves the loading state switched
  // off.
  if (uim) uim->LoadingOff();
  std::string parseError;
  const JsonValue response = parseAnswer(api.get(), jsonString, &parseError);
  // A reply that cannot be read leaves the grid empty: the page offers to ask again.
  const bool readable = response.present() && response["data"][member].isArray() && Scroll;
  // Set on success as well as failure, which hides the panel of an earlier bad reply. An array of
  // zero articles counts as readable and does not bring it up.
  if (LoadFailedUI) LoadFailedUI->setActive(!readable);
  if (!response.present()) {
    warnAndToast("The articles response is not JSON", parseError);
    return;
  }
  // From here the conditions behind `readable` are tested one by one, so that each failure logs
  // its own cause.
  const JsonValue articles = response["data"][member];
  if (!articles.isArray()) {
    warnAndToast(std::string("The articles response has no data.") + member + " array",
                 "response: " + jsonString);
    return;
  }
  if (!Scroll) {
    warnAndToast("The feed has no recycling list", "ContentHolderUI carries no list component");
    return;
  }
  MainArticles = articles;
  // AddArticleByIndex adds to this list whenever it runs, so older entries are dropped first and
  // the toast below covers only the items built during this InitView.
  fillFailures_.clear();
  Scroll->InitView(static_cast<std::int32_t>(articles.size()));
  if (!fillFailures_.empty()) {
    std::string description;
    // Failures are joined one per line: three bad records give one warning and one toast, not
    // three.
    for (const std::string& failure : fillFailures_) {
      if (!description.empty()) description += "\n";
      description += failure;
    }
    fillFailures_.clear();
    warnAndToast("A feed item could not be filled", description);
  }
}

void MainArticlesPageScript::warnAndToast(const std::string& message,
                                          const std::string& description) {
  scene().log().warning(message + "\n" + description);
  if (uim) uim->ToastMessage(kConnectionToast, 3.0f);
}

void MainArticlesPageScript::Click_FilterButton(int v) {
  // With the five default room types, 0 to 4 are accepted; -1 or 5 sends nothing and leaves the
  // feed as it is.
  if (v < 0 || v >= static_cast<int>(RoomTypes.size())) return;
  getMainArticles(RoomTypes[static_cast<std::size_t>(v)]);
}

void MainArticlesPageScript::Click_Reset_Search() {
  DeActivateSearchUI();
  getMainArticles();
}

void MainArticlesPageScript::Click_TryAgain() {
  // The copy keeps the argument separate from lastFilter_, which getMainArticles assigns while it
  // still uses its reference parameter.
  lastFilter_ ? getMainArticles(std::string(*lastFilter_)) : getMainArticles();
}

GameObject* MainArticlesPageScript::buildItem(GameObject& parent) {
  if (!ArticleButton) return nullptr;
  GameObject& item = instantiateListItem(scene(), *ArticleButton, parent);
  return &item;
}

// Each widget is written separately, with an empty text where the record has none. The picture has
// no say in the result: only the widgets, name, price and id count.
bool MainArticlesPageScript::fill(GameObject& item, const JsonValue& record) {
  auto* widgets = item.getComponent<MainArticleObjUI>();
  // Viewed, not copied: a name can be megabytes long, and a label shows only its head.
  const std::optional<std::string_view> name = record["name"].textView();
  std::optional<std::string> price = record["price"].text();
  const std::optional<std::string> id = record["id"].text();
  if (widgets) {
    if (widgets->ArticleName) widgets->ArticleName->text = Text::shownPart(name.value_or(""));
    // The move takes the string out but leaves the optional engaged, so the test of `price` in the
    // return below still tells whether the record had one.
    if (widgets->price) widgets->price->text = std::move(price).value_or("");
    if (widgets->image) {
      if (api) showRecordPicture(*this, *api, *widgets->image, record["imageArticle"].at(0).text());
    }
    if (widgets->ArticleData) {
      widgets->ArticleData->ArticleProperties = record;
      widgets->ArticleData->id = id.value_or("");
    }
  }
  return widgets && name && price && id;
}

GameObject* MainArticlesPageScript::AddArticleByIndex(std::int32_t idx, GameObject& parent) {
  // A negative index becomes an absent record before the cast, which would turn -1 into the
  // largest std::size_t value.
  const JsonValue record = idx < 0 ? JsonValue() : MainArticles.at(static_cast<std::size_t>(idx));
  if (!record.present()) return nullptr;
  GameObject* item = buildItem(parent);
  if (!item) return nullptr;
  if (!fill(*item, record)) {
    // The item is returned in spite of the failure, which is logged here and also kept for
    // whenGotArticles to report.
    const std::string failure =
        "record " + std::to_string(idx) +
        " has no name, price or id text (or the item no widgets): " + record.jsonText();
    scene().log().warning("Feed item: " + failure);
    fillFailures_.push_back(failure);
  }
  return item;
}

void MainArticlesPageScript::SetArticleButtonData(std::int32_t index, GameObject& item) {
  // A negative index falls back to record 0 here, whereas AddArticleByIndex refuses it.
  fill(item, MainArticles.at(static_cast<std::size_t>(index < 0 ? 0 : index)));
}

GameObject* MainArticlesPageScript::AddArticle(const JsonValue& article) {
  if (!ContentHolderUI) return nullptr;
  GameObject* item = buildItem(*ContentHolderUI);
  // The result of fill is ignored: an article with missing texts still yields its item, and
  // nothing is added to fillFailures_.
  if (item) fill(*item, article);
  return item;
}

void MainArticlesPageScript::AddArticles(const JsonValue& articles) {
  for (const JsonValue& article : articles.elements()) {
    scene().log().info("MainArticle: " + article.jsonText());
    AddArticle(article);
  }
}

void MainArticlesPageScript::ClearAllArticles() {
  if (!ContentHolderUI) return;
  destroyAllChildren(scene(), *ContentHolderUI);
  // The list would otherwise rebuild items of the old array while the next request is on its way.
  if (Scroll) Scroll->forgetItems();
}

void MainArticlesPageScript::ActivateSearchUI() {
  if (resetSearchButton) resetSearchButton->setActive(true);
}

void MainArticlesPageScript::DeActivateSearchUI() {
  if (resetSearchButton) resetSearchButton->setActive(false);
}

// Covers each Ref member of the page; a new one needs its line here too.
void MainArticlesPageScript::remapRefs(const EntityRemap& remap) {
  uim.remap(remap);
  api.remap(remap);
  ArticleButton.remap(remap);
  ContentHolderUI.remap(remap);
  resetSearchButton.remap(remap);
  Scroll.remap(remap);
  LoadFailedUI.remap(remap);
}

}  // namespace habitaro
