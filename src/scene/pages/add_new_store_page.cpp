/*
 * Lays the form out from top to bottom: `top` is the running distance below the page's upper edge,
 * and each row is placed at it before it moves on. The script receives each input widget as it is
 * made, and the tile and save button call back into the script.
 */
#include "pages/seller/add_new_store_page_script.h"
#include "scene/pages/form_widgets.h"
#include "scene/pages/page_context.h"
#include "scene/theme.h"

namespace habitaro {

// The new-store form: the store's texts, its picture and the position switch side by side, the
// error line and the save button, all above the bottom menu.
void buildAddNewStorePage(PageContext& context, GameObject& page) {
  using namespace form_widgets;
  UiBuilder& ui = context.ui;
  auto& script = page.addComponent<AddNewStorePageScript>();
  title(ui, page, "New store");

  float top = 200.0f;
  // Captures `top` by reference, so each call also moves the next row down by kFieldStep; the
  // order of the calls below is the order on the page.
  const auto field = [&](const char* name, const char* label, const char* placeholder) {
    InputField& input = labelledField(ui, page, name, label, placeholder, top);
    top += kFieldStep;
    return Ref<InputField>(input);
  };
  script.storeName = field("storeName", "Store name", "At least 2 characters");
  script.storeEmail = field("storeEmail", "E-mail address", "store@example.com");
  script.storePhone = field("storePhone", "Phone number", "At least 10 digits");
  script.storeAddress = field("storeAddress", "Address", "Street, number, city");
  script.storeDescription = field("storeDescription", "Description", "What the store sells");

  // The picture tile in the preview's proportions, the position switch beside it.
  caption(ui, page, "PictureLabel", "Store picture", top, 0.0f, 380.0f);
  top += 56.0f;
  constexpr glm::vec2 kTile(380.0f, 240.0f);
  // Half a column left of the centre, then half a tile back, puts the tile's left edge on the
  // column's; y is negated because `top` grows downwards.
  Button& tile =
      pictureTile(ui, page, "Click_AddImage", "Add a picture",
                  glm::vec2(-kColumnWidth * 0.5f + kTile.x * 0.5f, -(top + kTile.y * 0.5f)), kTile);
  tile.onClick.addListener(script, &AddNewStorePageScript::Click_AddImage);
  // The result is dereferenced at once, so the tile must hold a RawImage.
  RawImage& previewImage = *tile.gameObject().getComponentInChildren<RawImage>(true);
  GameObject& preview = previewImage.gameObject();
  script.uiImage = previewImage;
  auto& fitter = preview.addComponent<AspectRatioFitter>();
  fitter.aspectMode = AspectRatioFitter::AspectMode::FitInParent;
  fitter.aspectRatio = AddNewStorePageScript::kPreviewAspect;
  script.uiImageFitter = fitter;
  // The switch takes the width that the tile and one gap leave, and ends at the column's right
  // edge.
  constexpr float kRowWidth = kColumnWidth - kTile.x - theme::kGap;
  script.gpsToggle =
      switchRow(ui, page, "gpsToggle", "Attach my position",
                glm::vec2(kColumnWidth * 0.5f - kRowWidth * 0.5f, -(top + kTile.y * 0.5f)),
                glm::vec2(kRowWidth, kTile.y));
  top += kTile.y + theme::space(2);

  script.errorMessageField = errorLine(ui, page, top);
  top += 64.0f + theme::space(2);
  saveButton(ui, page, "Click_SaveNewStore", "Create store", top)
      .onClick.addListener(script, &AddNewStorePageScript::Click_SaveNewStore);
}

}  // namespace habitaro
