#pragma once

#include <string>

#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/toggle.h"
#include "scene/ui_builder.h"

namespace habitaro {

// The widgets of the seller's forms, on the page's 1000-unit column below its title. `top` is the
// distance of a widget's upper edge from the page's top edge, in canvas units.
namespace form_widgets {

inline constexpr float kColumnWidth = 1000.0f;
// A label above its field: the height of one such pair and the gap to the next.
inline constexpr float kFieldStep = 184.0f;

// The page's title on the left of its top.
void title(UiBuilder& ui, GameObject& page, const std::string& text);
// A caption line at `top`, named `name`.
Text& caption(UiBuilder& ui, GameObject& page, const std::string& name, const std::string& text,
              float top, float left = 0.0f, float width = kColumnWidth);
// A caption and under it an input field named after the field it is wired to.
InputField& labelledField(UiBuilder& ui, GameObject& page, const std::string& name,
                          const std::string& label, const std::string& placeholder, float top);
// A caption and under it a drop-down showing its choice and a chevron. Its list opens under it
// on `page` (built last, so that it is drawn over the rest of the form): rows on a white card and,
// around them, a clear layer whose tap closes the list. Call after every other widget of the page.
Dropdown& labelledDropdown(UiBuilder& ui, GameObject& page, const std::string& name,
                           const std::string& label, float top);
// A picture slot: a tinted tile with "+" and `hint`, a button named `name`; its preview, the raw
// image "uiImage" over the whole tile, stays hidden until the form shows a picture in it.
Button& pictureTile(UiBuilder& ui, GameObject& page, const std::string& name,
                    const std::string& hint, glm::vec2 centre, glm::vec2 size);
// A row on a white card with `text` and a switch at its end; the whole row is the toggle.
Toggle& switchRow(UiBuilder& ui, GameObject& page, const std::string& name, const std::string& text,
                  glm::vec2 centre, glm::vec2 size);
// The error line: one line of red text, empty until a check fails.
Text& errorLine(UiBuilder& ui, GameObject& page, float top);
// The page's main action across the column.
Button& saveButton(UiBuilder& ui, GameObject& page, const std::string& name,
                   const std::string& caption, float top);

}  // namespace form_widgets
}  // namespace habitaro
