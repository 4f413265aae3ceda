#include <string>

#include "pages/catalogue/article_page_script.h"
#include "pages/catalogue/store_object.h"
#include "scene/pages/page_context.h"
#include "scene/theme.h"

namespace habitaro {
namespace {

constexpr glm::vec2 kPictureSize(330.0f, 330.0f);

Text& pageText(UiBuilder& ui, GameObject& page, const std::string& name, float top, float height,
               float fontSize, Color color) {
  Text& text = ui.box(name, page, glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -top - height * 0.5f),
                      glm::vec2(1000.0f, height))
                   .addComponent<Text>();
  text.fontSize = fontSize;
  text.color = color;
  return text;
}

}  // namespace

// The article page: a row of pictures, the texts, the two ways to see the model and the link to
// the store that sells it.
void buildArticlePage(PageContext& context, GameObject& page) {
  UiBuilder& ui = context.ui;
  auto& script = page.addComponent<ArticlePageScript>();

  GameObject& pictures =
      ui.box("ContentHolderUI", page, glm::vec2(0.5f, 1.0f),
             glm::vec2(0.0f, -60.0f - kPictureSize.y * 0.5f), glm::vec2(1020.0f, kPictureSize.y));
  GridLayoutGroup& row = pictures.addComponent<GridLayoutGroup>();
  row.cellSize = kPictureSize;
  row.spacing = glm::vec2(15.0f, 0.0f);
  row.constraintCount = 3;
  row.fitContentHeight = false;
  script.ContentHolderUI = pictures;

  GameObject& holder =
      ui.box("ImageHolder", page, glm::vec2(0.0f, 1.0f), glm::vec2(0.0f), kPictureSize);
  ui.fill(holder, theme::kSurface, 24.0f, false);
  ui.rawImage("image", holder, glm::vec2(0.5f), glm::vec2(0.0f), kPictureSize - 20.0f);
  holder.setActive(false);
  script.ImageHolder = holder;

  script.nameText = pageText(ui, page, "nameText", 440.0f, 100.0f, theme::kTitleSize, theme::kText);
  script.priceText =
      pageText(ui, page, "priceText", 550.0f, 80.0f, theme::kTitleSize * 0.8f, theme::kPrimary);
  script.descriptionText =
      pageText(ui, page, "descriptionText", 650.0f, 560.0f, theme::kBodySize, theme::kMutedText);

  const glm::vec2 size(480.0f, 140.0f);
  ui.button("Click_addArticleToScene:1", page, "View in your room", glm::vec2(0.5f, 0.0f),
            glm::vec2(-255.0f, theme::kMenuHeight + 260.0f), size, ButtonStyle::Primary)
      .onClick.addListener([page = Ref<ArticlePageScript>(script)] {
        if (page) page->Click_addArticleToScene(1);
      });
  ui.button("Click_addArticleToScene:2", page, "3D view", glm::vec2(0.5f, 0.0f),
            glm::vec2(255.0f, theme::kMenuHeight + 260.0f), size, ButtonStyle::Secondary)
      .onClick.addListener([page = Ref<ArticlePageScript>(script)] {
        if (page) page->Click_addArticleToScene(2);
      });
  ui.button("Click_GoToOwnerStore", page, "Visit the store", glm::vec2(0.5f, 0.0f),
            glm::vec2(0.0f, theme::kMenuHeight + 90.0f), glm::vec2(1000.0f, 140.0f),
            theme::kSurface, theme::kText)
      .onClick.addListener(script, &ArticlePageScript::Click_GoToOwnerStore);

  // The store item that carries the owner store to the store page; it shows nothing itself.
  GameObject& owner = context.scene.createObject("ownerStore", &page);
  script.ownerStore = owner.addComponent<StoreObject>();
}

}  // namespace habitaro
