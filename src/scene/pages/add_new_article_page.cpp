#include "pages/seller/add_new_article_page_script.h"
#include "scene/pages/form_widgets.h"
#include "scene/pages/page_context.h"
#include "scene/theme.h"

namespace habitaro {

// The new-article form: name, price, room type and description, three picture tiles in a row, the
// error line and the save button; the room type's list opens over the rest.
void buildAddNewArticlePage(PageContext& context, GameObject& page) {
  using namespace form_widgets;
  UiBuilder& ui = context.ui;
  auto& script = page.addComponent<AddNewArticlePageScript>();
  title(ui, page, "New article");

  float top = 200.0f;
  script.articleName = labelledField(ui, page, "articleName", "Name", "At least 2 characters", top);
  top += kFieldStep;
  script.articlePrice =
      labelledField(ui, page, "articlePrice", "Price", "As buyers should see it", top);
  top += kFieldStep;
  const float roomTypeTop = top;
  top += kFieldStep;
  script.articleDescription =
      labelledField(ui, page, "articleDescription", "Description", "Size, material, colour", top);
  top += kFieldStep;

  caption(ui, page, "PicturesLabel", "Pictures (1 to 3)", top);
  top += 56.0f;
  constexpr float kTile = 300.0f;
  constexpr float kTileGap = (kColumnWidth - 3.0f * kTile) / 2.0f;
  for (int slot = 0; slot < static_cast<int>(AddNewArticlePageScript::kSlots); ++slot) {
    const float x = (static_cast<float>(slot) - 1.0f) * (kTile + kTileGap);
    Button& tile = pictureTile(ui, page, "Click_AddImage:" + std::to_string(slot),
                               slot == 0 ? "Main picture" : "Add a picture",
                               glm::vec2(x, -(top + kTile * 0.5f)), glm::vec2(kTile));
    tile.onClick.addListener([form = Ref<AddNewArticlePageScript>(script), slot] {
      if (form) form->Click_AddImage(slot);
    });
    script.uiImage[static_cast<std::size_t>(slot)] =
        tile.gameObject().getComponentInChildren<RawImage>(true);
  }
  top += kTile + theme::space(2);

  script.errorMessageField = errorLine(ui, page, top);
  top += 64.0f + theme::space(2);
  saveButton(ui, page, "Click_SaveArticle", "Publish article", top)
      .onClick.addListener(script, &AddNewArticlePageScript::Click_SaveArticle);

  // Last, so that its list is drawn over the fields and tiles below it.
  script.collection = labelledDropdown(ui, page, "collection", "Room type", roomTypeTop);
}

}  // namespace habitaro
