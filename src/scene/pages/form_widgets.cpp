/*
 * Assembles the form widgets from UiBuilder's basic boxes, texts and icons. Callers give most
 * widgets the distance of their upper edge from the page's top, and centreAt turns it into the
 * centre offset that UiBuilder places things by. Composite widgets come back already wired inside:
 * a drop-down knows its list, row template and row holder, and a switch knows the graphic of its
 * on state. Parts that must not show at first are built and then set inactive, and the caller is
 * left to add listeners and keep the returned reference.
 */
#include "scene/pages/form_widgets.h"

#include "platform/scene.h"
#include "platform/ui/aspect_ratio_fitter.h"
#include "scene/icons.h"
#include "scene/theme.h"

namespace habitaro::form_widgets {
namespace {

constexpr glm::vec2 kTop(0.5f, 1.0f);
constexpr float kCaptionHeight = 48.0f;
constexpr float kFieldHeight = 112.0f;
// Caption, gap and field take 48 + kCaptionGap + 112, so the gap must stay under 24 for a pair to
// fit in the header's kFieldStep of 184.
constexpr float kCaptionGap = theme::space(1);
constexpr float kRowHeight = 100.0f;

// The centre of a widget `height` tall whose upper edge is `top` below the page's top, `x` from
// the middle.
glm::vec2 centreAt(float top, float height, float x = 0.0f) {
  // Offsets count upwards from the anchor, hence the minus: a caption 48 tall with its top at 300
  // gets y = -324.
  return glm::vec2(x, -(top + height * 0.5f));
}

// The drop-down's list: a clear layer over the page (a tap on it closes the list) holding a card
// with one row a choice, under the drop-down's field.
void buildDropdownList(UiBuilder& ui, GameObject& page, Dropdown& dropdown, float top) {
  GameObject& layer = ui.panel(dropdown.gameObject().name() + "List", page);
  ui.fill(layer, theme::kClear);
  layer.addComponent<Button>().onClick.addListener(dropdown, &Dropdown::hide);
  // The card's height is fixed here from the options present at this moment. With none yet, it
  // gets room for five rows: 5 * 100 = 500 plus the padding.
  const auto rows = static_cast<float>(dropdown.options.empty() ? 5 : dropdown.options.size());
  const float height = rows * kRowHeight + theme::space(2);
  GameObject& card =
      ui.box("Options", layer, kTop, centreAt(top, height), glm::vec2(kColumnWidth, height));
  ui.fill(card, theme::kSurface, theme::kRadiusMedium);
  GameObject& holder = ui.panel("Items", card);
  // These top and bottom insets use up the space(2) added to the card's height, so the rows keep
  // their full height.
  holder.getComponent<RectTransform>()->setInsetFromEdges(0.0f, 0.0f, theme::space(1),
                                                          theme::space(1));
  auto& grid = holder.addComponent<GridLayoutGroup>();
  grid.cellSize = glm::vec2(kColumnWidth, kRowHeight);
  grid.constraintCount = 1;

  // One row: the option's text, and a check mark on the chosen one.
  GameObject& row = ui.box("Option", card, kTop, glm::vec2(0.0f), grid.cellSize);
  ui.fill(row, theme::kClear);
  Text& text = ui.label("Text", row, "", theme::kBodySize, theme::kText);
  text.alignment = TextAlign::MiddleLeft;
  text.gameObject().getComponent<RectTransform>()->setInsetFromEdges(theme::space(4), 120.0f, 0.0f,
                                                                     0.0f);
  // The template carries its links to the drop-down and to its own check mark, and stays inactive
  // because it is a pattern for rows, not a choice.
  auto& item = row.addComponent<DropdownItem>();
  item.owner = dropdown;
  item.checkmark = ui.icon("Checkmark", row, icons::kCheck, glm::vec2(1.0f, 0.5f),
                           glm::vec2(-64.0f, 0.0f), theme::kIconSize * 0.75f, theme::kPrimary)
                       .gameObject();
  row.setActive(false);

  // The drop-down gets the whole layer as its popup, not just the card, so the surface that
  // catches outside taps appears and disappears together with the list.
  dropdown.popup = layer;
  dropdown.itemTemplate = row;
  dropdown.itemHolder = holder;
  layer.setActive(false);
}

}  // namespace

// Anchored to the page's left edge, unlike the other widgets: a centre at 540 and a width of 1000
// make it span 40 to 1040.
void title(UiBuilder& ui, GameObject& page, const std::string& text) {
  ui.text("Title", page, text, glm::vec2(0.0f, 1.0f), glm::vec2(540.0f, -110.0f),
          glm::vec2(kColumnWidth, 120.0f), theme::kTitleSize, theme::kText);
}

Text& caption(UiBuilder& ui, GameObject& page, const std::string& name, const std::string& text,
              float top, float left, float width) {
  // Turns a left edge within the column into an offset from the column's middle. A caption with
  // left 520 and width 480 gets 520 + 240 - 500 = 260; the default full width gets 0.
  const float x = left + width * 0.5f - kColumnWidth * 0.5f;
  return ui.text(name, page, text, kTop, centreAt(top, kCaptionHeight, x),
                 glm::vec2(width, kCaptionHeight), theme::kCaptionSize, theme::kMutedText);
}

InputField& labelledField(UiBuilder& ui, GameObject& page, const std::string& name,
                          const std::string& label, const std::string& placeholder, float top) {
  // The caption's object takes the suffix "Label", which leaves the plain name to the field
  // itself.
  caption(ui, page, name + "Label", label, top);
  return ui.inputField(name, page, placeholder, kTop,
                       centreAt(top + kCaptionHeight + kCaptionGap, kFieldHeight),
                       glm::vec2(kColumnWidth, kFieldHeight));
}

Dropdown& labelledDropdown(UiBuilder& ui, GameObject& page, const std::string& name,
                           const std::string& label, float top) {
  caption(ui, page, name + "Label", label, top);
  const float fieldTop = top + kCaptionHeight + kCaptionGap;
  GameObject& field = ui.box(name, page, kTop, centreAt(fieldTop, kFieldHeight),
                             glm::vec2(kColumnWidth, kFieldHeight));
  ui.fill(field, theme::kFieldSurface, theme::kRadiusMedium);
  Text& shown = ui.label("Caption", field, "", theme::kBodySize, theme::kText);
  shown.alignment = TextAlign::MiddleLeft;
  // The right inset of 120 keeps a long choice clear of the chevron, whose centre is 64 from the
  // field's right edge.
  shown.gameObject().getComponent<RectTransform>()->setInsetFromEdges(theme::space(4), 120.0f, 0.0f,
                                                                      0.0f);
  ui.icon("Chevron", field, icons::kExpandMore, glm::vec2(1.0f, 0.5f), glm::vec2(-64.0f, 0.0f),
          theme::kIconSize, theme::kMutedText);
  auto& dropdown = field.addComponent<Dropdown>();
  dropdown.captionText = shown;
  buildDropdownList(ui, page, dropdown, fieldTop + kFieldHeight + theme::space(1));
  return dropdown;
}

// `centre` is used directly as the offset from the page's top middle, so callers pass a negative y
// here instead of a `top` distance.
Button& pictureTile(UiBuilder& ui, GameObject& page, const std::string& name,
                    const std::string& hint, glm::vec2 centre, glm::vec2 size) {
  Button& tile = ui.button(name, page, "", kTop, centre, size, ButtonStyle::Secondary);
  GameObject& object = tile.gameObject();
  Text& plus = ui.label("Plus", object, "+", theme::kDisplaySize, theme::kPrimary);
  plus.alignment = TextAlign::MiddleCenter;
  // The bottom inset of 56 lifts the centre of the "+" by 28, leaving room for the hint at the
  // tile's lower edge.
  plus.gameObject().getComponent<RectTransform>()->setInsetFromEdges(0.0f, 0.0f, 0.0f, 56.0f);
  Text& text = ui.label("Hint", object, hint, theme::kCaptionSize, theme::kPrimary);
  text.alignment = TextAlign::LowerCenter;
  text.gameObject().getComponent<RectTransform>()->setInsetFromEdges(
      theme::space(1), theme::space(1), 0.0f, theme::space(3));
  // Created after the two labels, so that once active it is drawn over them and hides both.
  RawImage& preview = ui.rawImage("uiImage", object, glm::vec2(0.5f), glm::vec2(0.0f), size);
  preview.cornerRadius = theme::kRadiusMedium;
  preview.gameObject().setActive(false);
  return tile;
}

Toggle& switchRow(UiBuilder& ui, GameObject& page, const std::string& name, const std::string& text,
                  glm::vec2 centre, glm::vec2 size) {
  GameObject& row = ui.box(name, page, kTop, centre, size);
  ui.fill(row, theme::kSurface, theme::kRadiusMedium);
  Text& label = ui.label("Text", row, text, theme::kCaptionSize, theme::kText);
  label.alignment = TextAlign::MiddleLeft;
  label.gameObject().getComponent<RectTransform>()->setInsetFromEdges(theme::space(4), 200.0f, 0.0f,
                                                                      0.0f);
  // The switch: a grey track with its knob on the left; on, the accent track with the knob on the
  // right covers it.
  constexpr glm::vec2 kTrack(128.0f, 72.0f);
  constexpr float kKnob = 56.0f;
  // Half the track's width is included, so the track's right edge ends space(4) inside the row.
  const glm::vec2 at(-theme::space(4) - kTrack.x * 0.5f, 0.0f);
  GameObject& off = ui.box("Switch", row, glm::vec2(1.0f, 0.5f), at, kTrack);
  ui.fill(off, theme::kDivider, kTrack.y * 0.5f, false);
  // The knob's centre is 36 from the track's end and its radius is 28, which leaves a margin of 8
  // all round.
  ui.fill(ui.box("Knob", off, glm::vec2(0.0f, 0.5f), glm::vec2(kTrack.y * 0.5f, 0.0f),
                 glm::vec2(kKnob)),
          theme::kSurface, kKnob * 0.5f, false);
  GameObject& on = ui.box("Checkmark", row, glm::vec2(1.0f, 0.5f), at, kTrack);
  ui.fill(on, theme::kPrimary, kTrack.y * 0.5f, false);
  ui.fill(ui.box("Knob", on, glm::vec2(1.0f, 0.5f), glm::vec2(-kTrack.y * 0.5f, 0.0f),
                 glm::vec2(kKnob)),
          theme::kSurface, kKnob * 0.5f, false);
  // The toggle's graphic is the whole "on" track with its knob. The "off" track is never hidden
  // here; it is just covered, so both must share the same position and size.
  auto& toggle = row.addComponent<Toggle>();
  toggle.graphic = on;
  on.setActive(false);
  return toggle;
}

Text& errorLine(UiBuilder& ui, GameObject& page, float top) {
  return ui.text("errorMessageField", page, "", kTop, centreAt(top, 64.0f),
                 glm::vec2(kColumnWidth, 64.0f), theme::kCaptionSize, theme::kDanger);
}

// Being 124 tall, the button has its centre 62 below `top`; whatever follows it must start at
// least 124 further down.
Button& saveButton(UiBuilder& ui, GameObject& page, const std::string& name,
                   const std::string& caption, float top) {
  return ui.button(name, page, caption, kTop, centreAt(top, 124.0f),
                   glm::vec2(kColumnWidth, 124.0f), ButtonStyle::Primary);
}

}  // namespace habitaro::form_widgets
