#include <string>

#include "pages/catalogue/article_page_script.h"
#include "pages/catalogue/store_object.h"
#include "scene/icons.h"
#include "scene/pages/page_context.h"
#include "scene/picture_row_pager.h"
#include "scene/theme.h"

namespace habitaro {
namespace {

constexpr glm::vec2 kPictureSize(880.0f, 760.0f);
constexpr float kPicturesTop = 220.0f;

Text& pageText(UiBuilder& ui, GameObject& page, const std::string& name, float top, float height,
               float fontSize, Color color) {
  return ui.text(name, page, "", glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -top - height * 0.5f),
                 glm::vec2(1000.0f, height), fontSize, color, TextAlign::UpperLeft);
}

// The pictures side by side in a row that scrolls sideways, the next one peeking in at the right
// edge, a lone one in the middle, and dots under several; returns the row's content, which holds
// the picture items.
GameObject& buildPictureRow(UiBuilder& ui, GameObject& page) {
  GameObject& view = ui.box("Pictures", page, glm::vec2(0.5f, 1.0f),
                            glm::vec2(0.0f, -kPicturesTop - kPictureSize.y * 0.5f),
                            glm::vec2(1080.0f, kPictureSize.y));
  RectTransform& contentRect = ui.scrollContent(view.addComponent<ScrollRect>(), false);
  contentRect.sizeDelta.y = kPictureSize.y;
  GameObject& content = contentRect.gameObject();
  content.setName("ContentHolderUI");
  GridLayoutGroup& row = content.addComponent<GridLayoutGroup>();
  row.cellSize = kPictureSize;
  row.spacing = glm::vec2(24.0f, 0.0f);
  row.paddingLeft = row.paddingRight = 40.0f;
  row.constraintCount = 3;
  row.fitContentHeight = false;
  row.fitContentWidth = true;

  GameObject& dots =
      ui.box("PictureDots", page, glm::vec2(0.5f, 1.0f),
             glm::vec2(0.0f, -kPicturesTop - kPictureSize.y - 20.0f), glm::vec2(1080.0f, 24.0f));
  auto& pager = view.addComponent<PictureRowPager>();
  pager.row = view.getComponent<ScrollRect>();
  pager.grid = row;
  pager.dots = dots.getComponent<RectTransform>();
  pager.current = theme::kPrimary;
  pager.other = Color{theme::kMutedText.r, theme::kMutedText.g, theme::kMutedText.b, 0.45f};
  return content;
}

}  // namespace

// The article page: a row of pictures, the texts, the two ways to see the model and the link to
// the store that sells it. The bottom menu is off here, so the page has its own way back.
void buildArticlePage(PageContext& context, GameObject& page) {
  UiBuilder& ui = context.ui;
  auto& script = page.addComponent<ArticlePageScript>();

  ui.backButton("Click_back", page).onClick.addListener(context.shell, &UIManager::Click_back);
  script.ContentHolderUI = buildPictureRow(ui, page);

  GameObject& holder =
      ui.box("ImageHolder", page, glm::vec2(0.0f, 1.0f), glm::vec2(0.0f), kPictureSize);
  ui.fill(holder, theme::kFieldSurface, theme::kRadiusLarge, false);
  ui.rawImage("image", holder, glm::vec2(0.5f), glm::vec2(0.0f), kPictureSize).cornerRadius =
      theme::kRadiusLarge;
  holder.setActive(false);
  script.ImageHolder = holder;

  const float textTop = kPicturesTop + kPictureSize.y + 40.0f;
  script.nameText =
      pageText(ui, page, "nameText", textTop, 100.0f, theme::kTitleSize, theme::kText);
  script.priceText = pageText(ui, page, "priceText", textTop + 100.0f, 80.0f, theme::kHeadlineSize,
                              theme::kPrimary);
  script.descriptionText = pageText(ui, page, "descriptionText", textTop + 200.0f, 300.0f,
                                    theme::kBodySize, theme::kMutedText);

  const glm::vec2 size(480.0f, 140.0f);
  ui.button("Click_addArticleToScene:1", page, "View in your room", glm::vec2(0.5f, 0.0f),
            glm::vec2(-255.0f, 300.0f), size, ButtonStyle::Primary)
      .onClick.addListener([page = Ref<ArticlePageScript>(script)] {
        if (page) page->Click_addArticleToScene(1);
      });
  ui.button("Click_addArticleToScene:2", page, "3D view", glm::vec2(0.5f, 0.0f),
            glm::vec2(255.0f, 300.0f), size, ButtonStyle::Secondary)
      .onClick.addListener([page = Ref<ArticlePageScript>(script)] {
        if (page) page->Click_addArticleToScene(2);
      });
  ui.listRow("Click_GoToOwnerStore", page, icons::kStore, "Visit the store", glm::vec2(0.5f, 0.0f),
             glm::vec2(0.0f, 130.0f), glm::vec2(1000.0f, 140.0f))
      .onClick.addListener(script, &ArticlePageScript::Click_GoToOwnerStore);

  // The store item that carries the owner store to the store page; it shows nothing itself.
  GameObject& owner = context.scene.createObject("ownerStore", &page);
  script.ownerStore = owner.addComponent<StoreObject>();
}

}  // namespace habitaro
