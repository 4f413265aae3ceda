#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/color.h"
#include "platform/ui/grid_layout_group.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "scene/theme.h"

namespace habitaro {

// How a button looks: filled with the accent for the main action of a page, tinted for the
// other actions, quiet (text only) for links, on the menu's surface, or red for destruction.
enum class ButtonStyle { Primary, Secondary, Quiet, Surface, Danger };

// Small helpers that build the widgets of the app's pages. Positions are in canvas units of
// the 1080x1920 reference screen, origin bottom-left.
class UiBuilder {
 public:
  explicit UiBuilder(Scene& scene) : scene_(&scene) {}

  // An object with a rect transform filling its parent.
  GameObject& panel(const std::string& name, GameObject& parent);
  // An object with a rect transform anchored at `anchor` (0..1 of the parent) with that size.
  GameObject& box(const std::string& name, GameObject& parent, glm::vec2 anchor, glm::vec2 offset,
                  glm::vec2 size);
  Image& fill(GameObject& object, Color color, float cornerRadius = 0.0f,
              bool raycastTarget = true);
  Text& label(const std::string& name, GameObject& parent, const std::string& text, float fontSize,
              Color color);
  // A button with a background and a centred label, named after what it does.
  Button& button(const std::string& name, GameObject& parent, const std::string& caption,
                 glm::vec2 anchor, glm::vec2 offset, glm::vec2 size, Color background,
                 Color textColor);
  Button& button(const std::string& name, GameObject& parent, const std::string& caption,
                 glm::vec2 anchor, glm::vec2 offset, glm::vec2 size, ButtonStyle style);
  // A full-width bar at the top of a page holding its title on the left; `rightInset` keeps room
  // for the bar's own buttons.
  GameObject& titleBar(GameObject& page, const std::string& title, float rightInset);
  // A grid of `cell`-sized items, `columns` a row, in a scroll view from `top` canvas units below
  // the page's top edge down to the bottom menu; returns the grid's content, named
  // "ContentHolderUI" as the list components expect.
  GameObject& gridList(const std::string& name, GameObject& page, glm::vec2 cell,
                       float top = 240.0f, int columns = 2,
                       glm::vec2 spacing = glm::vec2(40.0f, 40.0f));
  // A tappable row of a list of choices on a white surface: an icon, the caption and a chevron.
  Button& listRow(const std::string& name, GameObject& parent, const char* icon,
                  const std::string& caption, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size,
                  Color textColor = theme::kText);
  // One glyph of the icon font, centred in an anchored square.
  Text& icon(const std::string& name, GameObject& parent, const char* glyph, glm::vec2 anchor,
             glm::vec2 offset, float size, Color color);
  // The app's mark: the sofa icon on a rounded accent square, 200 units a side.
  GameObject& appMark(const std::string& name, GameObject& parent, glm::vec2 anchor,
                      glm::vec2 offset);
  // The quiet "Back" link in the top-left corner of the pages that have no bottom menu.
  Button& backButton(const std::string& name, GameObject& page);
  // A card: a white rounded surface in a rect anchored like `box`.
  GameObject& card(const std::string& name, GameObject& parent, glm::vec2 anchor, glm::vec2 offset,
                   glm::vec2 size);
  // A one-line label in an anchored rect, for headings and the texts of a page.
  Text& text(const std::string& name, GameObject& parent, const std::string& text, glm::vec2 anchor,
             glm::vec2 offset, glm::vec2 size, float fontSize, Color color,
             TextAlign alignment = TextAlign::MiddleLeft);
  Slider& slider(const std::string& name, GameObject& parent, glm::vec2 anchor, glm::vec2 offset,
                 glm::vec2 size, Color track, Color fillColor);
  // A one-line input field with its text and a muted placeholder, named after the field it is
  // wired to. Both lines keep the same margin at either end; whatever is later put inside the
  // field moves them clear of itself.
  InputField& inputField(const std::string& name, GameObject& parent,
                         const std::string& placeholder, glm::vec2 anchor, glm::vec2 offset,
                         glm::vec2 size,
                         InputField::ContentType type = InputField::ContentType::Standard);
  // A raw image for a remote picture, white until it arrives; the picture keeps its
  // proportions, cropped to the frame.
  RawImage& rawImage(const std::string& name, GameObject& parent, glm::vec2 anchor,
                     glm::vec2 offset, glm::vec2 size);
  // A vertical scroll view filling `parent` inside `insets` (left, bottom, right, top): the view
  // object (named `name`) clips, and its child "Content" is anchored to the top and grows with
  // what it holds.
  ScrollRect& scrollView(const std::string& name, GameObject& parent, glm::vec4 insets);
  // Makes `scroll`, a scroll view (or a kind of one) already on its view object, scroll a new
  // child "Content" of that object along one axis. The view clips and is hit, though clear, so a
  // drag that starts between items still scrolls; the content hangs from the view's top edge (and
  // its left edge when it scrolls sideways) and grows with what it holds.
  RectTransform& scrollContent(ScrollRect& scroll, bool vertical);
  // A grid on a scroll view's content: `columns` cells a row, the content as tall as its rows;
  // a wheel notch scrolls a third of a row.
  GridLayoutGroup& grid(ScrollRect& view, int columns, glm::vec2 cellSize, glm::vec2 spacing);

 private:
  Scene* scene_;
};

}  // namespace habitaro
