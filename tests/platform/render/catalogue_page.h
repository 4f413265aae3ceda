/*
 * Builds a fixed interface tree in the caller's scene, so that test and benchmark measure the same
 * page. buildCataloguePage sets the screen size, creates the canvas and then, in this order, the
 * background, header, scroll view and menu beneath it, with pageText adding the texts. Coordinates
 * run upwards from the parent's lower left corner: the menu fills 0 to 200, the scroll view 200 to
 * 1760 and the header 1760 to 1920. The returned struct gives the caller the pictures, card titles
 * and menu labels.
 */
#pragma once

// The page the renderer's budget is set for, shared by its test and its benchmark: a 1080x1920
// canvas with a header, a scroll view of 16 article cards (rounded card, picture, title, price)
// in two columns, and a bottom menu of 5 buttons with labels.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "platform/ui/texture.h"
#include "support/corner_box.h"

namespace habitaro::render_test {

// The vectors are filled in card and button order, so pictures[i] and titles[i] belong to the same
// card. The Text pointers refer to components in the scene and do not keep them alive, so the
// scene must outlive their use.
struct CataloguePage {
  std::vector<std::shared_ptr<const Texture>> pictures;  // one per card
  std::vector<Text*> titles;
  std::vector<Text*> labels;  // of the menu
};

using test_support::cornerBox;

inline Text& pageText(Scene& scene, GameObject& parent, const std::string& name, glm::vec2 min,
                      glm::vec2 size, std::string text, float fontSize, TextAlign alignment) {
  auto& label = cornerBox(scene, parent, name, min, size).gameObject().addComponent<Text>();
  label.text = std::move(text);
  label.fontSize = fontSize;
  label.alignment = alignment;
  label.color = {0.1f, 0.1f, 0.12f, 1.0f};
  return label;
}

inline CataloguePage buildCataloguePage(Scene& scene) {
  CataloguePage page;
  scene.screen().width = 1080;
  scene.screen().height = 1920;
  GameObject& canvasObject = scene.createObject("Canvas");
  canvasObject.addComponent<RectTransform>();
  canvasObject.addComponent<Canvas>();

  cornerBox(scene, canvasObject, "Background", {0, 0}, {1080, 1920})
      .gameObject()
      .addComponent<Image>()
      .color = {0.95f, 0.95f, 0.96f, 1.0f};
  GameObject& header =
      cornerBox(scene, canvasObject, "Header", {0, 1760}, {1080, 160}).gameObject();
  header.addComponent<Image>().color = {1.0f, 1.0f, 1.0f, 1.0f};
  pageText(scene, header, "Title", {40, 0}, {1000, 160}, "Living room", 56, TextAlign::MiddleLeft);

  GameObject& view =
      cornerBox(scene, canvasObject, "Scroll View", {0, 200}, {1080, 1560}).gameObject();
  auto& scroll = view.addComponent<ScrollRect>();
  scroll.viewport = Ref<RectTransform>(view.getComponent<RectTransform>());
  auto& content = cornerBox(scene, view, "Content", {0, 0}, {1080, 1560});
  scroll.content = Ref<RectTransform>(&content);

  for (int i = 0; i < 16; ++i) {
    const int column = i % 2;
    const int row = i / 2;
    // Row 0 is at the top. Card 0 starts at (20, 1370) and ends 10 below the content's top edge;
    // card 15, in column 1 and row 7, starts at (550, 40), so all eight rows fit the content's
    // height of 1560.
    const glm::vec2 min{20.0f + column * 530.0f, 1560.0f - 190.0f * (row + 1)};
    GameObject& card =
        cornerBox(scene, content.gameObject(), "Card " + std::to_string(i), min, {510, 180})
            .gameObject();
    auto& back = card.addComponent<Image>();
    back.cornerRadius = 24.0f;

    auto picture = std::make_shared<Texture>();
    picture->width = picture->height = 64;
    for (int p = 0; p < 64 * 64; ++p) {
      // Red and green depend on the card, so no two pictures have the same pixels. At card 15 they
      // are 225 and 30, still within a byte.
      for (const int channel : {i * 15, 255 - i * 15, (p * 7) % 256, 255})
        picture->rgba.push_back(static_cast<std::uint8_t>(channel));
    }
    page.pictures.push_back(picture);
    cornerBox(scene, card, "Picture", {10, 10}, {160, 160})
        .gameObject()
        .addComponent<RawImage>()
        .texture = picture;
    page.titles.push_back(&pageText(scene, card, "Name", {190, 90}, {300, 70},
                                    "Armchair no. " + std::to_string(i + 1), 36,
                                    TextAlign::MiddleLeft));
    pageText(scene, card, "Price", {190, 20}, {300, 60}, std::to_string(100 + i * 25) + ",00 €", 30,
             TextAlign::MiddleLeft);
  }

  GameObject& menu =
      cornerBox(scene, canvasObject, "Bottom Menu", {0, 0}, {1080, 200}).gameObject();
  menu.addComponent<Image>().color = {1.0f, 1.0f, 1.0f, 1.0f};
  const char* names[] = {"Home", "Search", "AR", "Cart", "Profile"};
  for (int i = 0; i < 5; ++i) {
    // The last button starts at 16 + 4 * 212 = 864 and ends at 1064, leaving the same margin of 16
    // as on the left.
    GameObject& button =
        cornerBox(scene, menu, names[i], {16.0f + i * 212.0f, 30}, {200, 140}).gameObject();
    auto& face = button.addComponent<Image>();
    face.color = {0.9f, 0.92f, 1.0f, 1.0f};
    face.cornerRadius = 20.0f;
    page.labels.push_back(&pageText(scene, button, "Label", {0, 0}, {200, 140}, names[i], 30,
                                    TextAlign::MiddleCenter));
  }
  return page;
}

}  // namespace habitaro::render_test
