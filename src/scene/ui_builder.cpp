/*
 * Builds widgets out of a few primitives: panel and box create an object with its rect, fill puts
 * a background on it, and label and text add a line of writing. The larger widgets call these and
 * then adjust what came back, often by finding the caption's rect and insetting it. New objects go
 * into the scene given to the constructor, which must outlive the builder's use. Order matters
 * wherever a step looks up a component that an earlier one added.
 */
#include "scene/ui_builder.h"

#include <algorithm>

#include "platform/scene.h"
#include "scene/icons.h"
#include "scene/picture_cover.h"
#include "scene/theme.h"

namespace habitaro {

GameObject& UiBuilder::panel(const std::string& name, GameObject& parent) {
  GameObject& object = scene_->createObject(name, &parent);
  object.addComponent<RectTransform>().stretch();
  return object;
}

// Both anchors sit on one point, so the size stays fixed whatever the parent's size, and the
// centred pivot makes `offset` run from that point to the box's middle, not to a corner.
GameObject& UiBuilder::box(const std::string& name, GameObject& parent, glm::vec2 anchor,
                           glm::vec2 offset, glm::vec2 size) {
  GameObject& object = scene_->createObject(name, &parent);
  auto& rect = object.addComponent<RectTransform>();
  rect.anchorMin = anchor;
  rect.anchorMax = anchor;
  rect.pivot = glm::vec2(0.5f);
  rect.anchoredPosition = offset;
  rect.sizeDelta = size;
  return object;
}

Image& UiBuilder::fill(GameObject& object, Color color, float cornerRadius, bool raycastTarget) {
  auto& image = object.addComponent<Image>();
  image.color = color;
  image.cornerRadius = cornerRadius;
  image.raycastTarget = raycastTarget;
  return image;
}

// The text fills its parent, so callers shape it by insetting its rect. It takes no hits, which
// leaves a press on a caption to the object beneath.
Text& UiBuilder::label(const std::string& name, GameObject& parent, const std::string& text,
                       float fontSize, Color color) {
  GameObject& object = panel(name, parent);
  auto& label = object.addComponent<Text>();
  label.text = text;
  label.fontSize = fontSize;
  label.color = color;
  label.raycastTarget = false;
  return label;
}

Button& UiBuilder::button(const std::string& name, GameObject& parent, const std::string& caption,
                          glm::vec2 anchor, glm::vec2 offset, glm::vec2 size, Color background,
                          Color textColor) {
  GameObject& object = box(name, parent, anchor, offset, size);
  // The radius is capped at half the height, so a low button becomes a pill: one 40 high gets 20
  // instead of 28.
  fill(object, background, std::min(theme::kRadiusMedium, size.y * 0.5f));
  auto& button = object.addComponent<Button>();
  // An empty caption creates no text child at all. Callers that add their own icon and caption
  // rely on this, and code that looks up the caption afterwards must pass a non-empty one.
  if (!caption.empty()) {
    Text& text = label("Text", object, caption, theme::kBodySize, textColor);
    text.alignment = TextAlign::MiddleCenter;
    text.gameObject().getComponent<RectTransform>()->setInsetFromEdges(theme::space(2),
                                                                       theme::space(2), 0.0f, 0.0f);
  }
  return button;
}

Button& UiBuilder::button(const std::string& name, GameObject& parent, const std::string& caption,
                          glm::vec2 anchor, glm::vec2 offset, glm::vec2 size, ButtonStyle style) {
  struct Look {
    Color background;
    Color text;
  };
  const Look look = [style]() -> Look {
    switch (style) {
      case ButtonStyle::Primary:
        return {theme::kPrimary, theme::kOnPrimary};
      case ButtonStyle::Secondary:
        return {theme::kPrimaryTint, theme::kPrimary};
      case ButtonStyle::Quiet:
        return {theme::kClear, theme::kPrimary};
      case ButtonStyle::Surface:
        return {theme::kSurface, theme::kText};
      case ButtonStyle::Danger:
        return {theme::kDanger, theme::kOnPrimary};
    }
    // Reached only by a value outside the enumerators, which then takes the primary colours.
    return {theme::kPrimary, theme::kOnPrimary};
  }();
  Button& made = button(name, parent, caption, anchor, offset, size, look.background, look.text);
  // The accent marks a page's main action, which Enter in the page's fields presses.
  made.isDefault = style == ButtonStyle::Primary;
  return made;
}

GameObject& UiBuilder::card(const std::string& name, GameObject& parent, glm::vec2 anchor,
                            glm::vec2 offset, glm::vec2 size) {
  GameObject& object = box(name, parent, anchor, offset, size);
  fill(object, theme::kSurface, theme::kRadiusLarge);
  return object;
}

GameObject& UiBuilder::titleBar(GameObject& page, const std::string& title, float rightInset) {
  // The middle lies 110 below the page's top, half the bar's height, so the bar's top edge meets
  // the page's. The width is the reference screen's 1080 and does not stretch with the page.
  GameObject& bar = box("TitleBar", page, glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -110.0f),
                        glm::vec2(1080.0f, 220.0f));
  Text& heading = label("Title", bar, title, theme::kTitleSize, theme::kText);
  heading.alignment = TextAlign::MiddleLeft;
  heading.gameObject().getComponent<RectTransform>()->setInsetFromEdges(48.0f, rightInset, 0.0f,
                                                                        0.0f);
  return bar;
}

GameObject& UiBuilder::gridList(const std::string& name, GameObject& page, glm::vec2 cell,
                                float top, int columns, glm::vec2 spacing) {
  // The insets run left, bottom, right, top. The bottom one is 180 + 20 = 200, which leaves the
  // list 20 units clear of the menu.
  ScrollRect& view =
      scrollView(name, page, glm::vec4(40.0f, theme::kMenuHeight + 20.0f, 40.0f, top));
  grid(view, columns, cell, spacing);
  GameObject& holder = view.content->gameObject();
  // scrollContent made this object as "Content"; only its name changes here, and the scroll view's
  // reference to it still holds.
  holder.setName("ContentHolderUI");
  return holder;
}

Button& UiBuilder::backButton(const std::string& name, GameObject& page) {
  Button& back = button(name, page, "Back", glm::vec2(0.0f, 1.0f), glm::vec2(150.0f, -110.0f),
                        glm::vec2(240.0f, 110.0f), ButtonStyle::Quiet);
  // Look the caption up before adding the icon: an icon is a Text in a child object too, so
  // afterwards there would be two candidates.
  Text& caption = *back.gameObject().getComponentInChildren<Text>();
  caption.alignment = TextAlign::MiddleLeft;
  // The inset clears the arrow: its size is 56, its square 56 * 1.25 = 70 wide around x = 48, so
  // it ends at 83.
  caption.gameObject().getComponent<RectTransform>()->setInsetFromEdges(88.0f, 0.0f, 0.0f, 0.0f);
  icon("Icon", back.gameObject(), icons::kArrowBack, glm::vec2(0.0f, 0.5f), glm::vec2(48.0f, 0.0f),
       theme::kIconSize * 0.875f, theme::kPrimary);
  return back;
}

// `caption` must not be empty, because the text child that button makes for it is dereferenced
// without a check.
Button& UiBuilder::listRow(const std::string& name, GameObject& parent, const char* glyph,
                           const std::string& caption, glm::vec2 anchor, glm::vec2 offset,
                           glm::vec2 size, Color textColor) {
  Button& row = button(name, parent, caption, anchor, offset, size, theme::kSurface, textColor);
  GameObject& object = row.gameObject();
  Text& text = *object.getComponentInChildren<Text>();
  text.alignment = TextAlign::MiddleLeft;
  // The left inset clears the icon, whose 80-unit square around x = 76 ends at 116. The right one
  // clears the chevron, whose square reaches 64 + 40 = 104 in from the edge.
  text.gameObject().getComponent<RectTransform>()->setInsetFromEdges(136.0f, 112.0f, 0.0f, 0.0f);
  // A row in the ordinary text colour gets an accent icon; any other colour is passed on, so a red
  // caption has a red icon.
  icon("Icon", object, glyph, glm::vec2(0.0f, 0.5f), glm::vec2(76.0f, 0.0f), theme::kIconSize,
       textColor == theme::kText ? theme::kPrimary : textColor);
  icon("Chevron", object, icons::kChevronRight, glm::vec2(1.0f, 0.5f), glm::vec2(-64.0f, 0.0f),
       theme::kIconSize, theme::kMutedText);
  return row;
}

GameObject& UiBuilder::appMark(const std::string& name, GameObject& parent, glm::vec2 anchor,
                               glm::vec2 offset) {
  GameObject& mark = box(name, parent, anchor, offset, glm::vec2(200.0f, 200.0f));
  fill(mark, theme::kPrimary, theme::kRadiusLarge * 1.5f, false);
  // The glyph sits on the mark's own object instead of going through icon, so that method's
  // lowering does not apply to it.
  Text& glyph = mark.addComponent<Text>();
  glyph.text = icons::kWeekend;
  glyph.fontSize = theme::kIconSize * 1.75f;
  glyph.color = theme::kOnPrimary;
  glyph.alignment = TextAlign::MiddleCenter;
  return mark;
}

Text& UiBuilder::icon(const std::string& name, GameObject& parent, const char* glyph,
                      glm::vec2 anchor, glm::vec2 offset, float size, Color color) {
  // The icon font draws its glyphs from the baseline up a whole em, higher than the middle of
  // the text line they are centred by: lowered by that difference they line up with captions.
  const glm::vec2 lowered = offset - glm::vec2(0.0f, size * 0.15f);
  // The square is a quarter larger than the font size. A 64-unit icon gets one of 80 units and is
  // lowered by 9.6.
  return text(name, parent, glyph, anchor, lowered, glm::vec2(size * 1.25f), size, color,
              TextAlign::MiddleCenter);
}

// Unlike label, this leaves raycastTarget at Text's own default, and so does icon, which is built
// on it. A caller that needs touches to pass through sets it to false itself.
Text& UiBuilder::text(const std::string& name, GameObject& parent, const std::string& text,
                      glm::vec2 anchor, glm::vec2 offset, glm::vec2 size, float fontSize,
                      Color color, TextAlign alignment) {
  auto& line = box(name, parent, anchor, offset, size).addComponent<Text>();
  line.text = text;
  line.fontSize = fontSize;
  line.color = color;
  line.alignment = alignment;
  return line;
}

Slider& UiBuilder::slider(const std::string& name, GameObject& parent, glm::vec2 anchor,
                          glm::vec2 offset, glm::vec2 size, Color track, Color fillColor) {
  GameObject& object = box(name, parent, anchor, offset, size);
  // Track and fill are both rounded by half the height, which gives semicircular ends, and neither
  // is a raycast target.
  fill(object, track, size.y * 0.5f, false);
  GameObject& fillObject = panel("Fill", object);
  fill(fillObject, fillColor, size.y * 0.5f, false);
  auto& slider = object.addComponent<Slider>();
  slider.fillRect = fillObject.getComponent<RectTransform>();
  return slider;
}

InputField& UiBuilder::inputField(const std::string& name, GameObject& parent,
                                  const std::string& placeholder, glm::vec2 anchor,
                                  glm::vec2 offset, glm::vec2 size, InputField::ContentType type) {
  GameObject& object = box(name, parent, anchor, offset, size);
  // The background keeps fill's default of taking hits while the two lines take none, so a press
  // on the writing lands on the field's own object.
  fill(object, theme::kFieldSurface, theme::kRadiusMedium);
  auto& field = object.addComponent<InputField>();
  field.contentType = type;
  Text& hint = label("Placeholder", object, placeholder, theme::kBodySize, theme::kMutedText);
  Text& text = label("Text", object, "", theme::kBodySize, theme::kText);
  // Typed text starts where the placeholder stood, 32 units in; change the two lines together or
  // the writing jumps at the first character.
  for (Text* line : {&hint, &text}) {
    line->alignment = TextAlign::MiddleLeft;
    line->gameObject().getComponent<RectTransform>()->setInsetFromEdges(
        theme::space(4), theme::space(4), 0.0f, 0.0f);
  }
  field.placeholder = hint;
  field.textComponent = text;
  return field;
}

RawImage& UiBuilder::rawImage(const std::string& name, GameObject& parent, glm::vec2 anchor,
                              glm::vec2 offset, glm::vec2 size) {
  GameObject& object = box(name, parent, anchor, offset, size);
  auto& image = object.addComponent<RawImage>();
  // The colour tints the picture too: white shows it as it is.
  image.color = theme::kSurface;
  image.cornerRadius = theme::kRadiusPicture;
  // Presses pass to whatever lies under the picture. A caller that wants them on the image itself
  // turns this on, as buildTurntable does.
  image.raycastTarget = false;
  object.addComponent<PictureCover>();
  return image;
}

ScrollRect& UiBuilder::scrollView(const std::string& name, GameObject& parent, glm::vec4 insets) {
  GameObject& view = panel(name, parent);
  // setInsetFromEdges takes left, right, top, bottom, while `insets` holds left, bottom, right,
  // top; hence the order x, z, w, y.
  view.getComponent<RectTransform>()->setInsetFromEdges(insets.x, insets.z, insets.w, insets.y);
  auto& scroll = view.addComponent<ScrollRect>();
  scrollContent(scroll, true);
  return scroll;
}

RectTransform& UiBuilder::scrollContent(ScrollRect& scroll, bool vertical) {
  GameObject& view = scroll.gameObject();
  fill(view, theme::kClear);
  auto& content = scene_->createObject("Content", &view).addComponent<RectTransform>();
  // For a vertical list the anchors span the view's width, so a zero sizeDelta means exactly as
  // wide as the view and no height yet. Sideways, both anchors are the top left corner and both
  // sizes start at zero. The pivot lies on the edge the content hangs from, so growth runs away
  // from that edge.
  content.anchorMin = glm::vec2(0.0f, 1.0f);
  content.anchorMax = vertical ? glm::vec2(1.0f, 1.0f) : glm::vec2(0.0f, 1.0f);
  content.pivot = vertical ? glm::vec2(0.5f, 1.0f) : glm::vec2(0.0f, 1.0f);
  content.sizeDelta = glm::vec2(0.0f);
  scroll.content = content;
  // The view must already have its rect transform: scrollView gets one from panel, and other
  // callers add it before calling.
  scroll.viewport = view.getComponent<RectTransform>();
  scroll.horizontal = !vertical;
  scroll.vertical = vertical;
  // Canvas units a wheel step moves the content: about a third of a list row.
  scroll.scrollSensitivity = 50.0f;
  return content;
}

// Needs `view.content`, so scrollContent must have run first. On a vertical view this replaces the
// scroll sensitivity of 50 set there: cells 300 high with a gap of 40 give 340 / 3, about 113
// units a notch. A sideways view keeps the 50.
GridLayoutGroup& UiBuilder::grid(ScrollRect& view, int columns, glm::vec2 cellSize,
                                 glm::vec2 spacing) {
  auto& layout = view.content->gameObject().addComponent<GridLayoutGroup>();
  layout.constraintCount = columns;
  layout.cellSize = cellSize;
  layout.spacing = spacing;
  // The content starts with no height, so without this the rows would not extend the range to
  // scroll.
  layout.fitContentHeight = true;
  // A wheel notch moves a grid by a third of a row of cards.
  if (view.vertical) view.scrollSensitivity = (cellSize.y + spacing.y) / 3.0f;
  return layout;
}

}  // namespace habitaro
