#include "scene/ui_builder.h"

#include "platform/scene.h"

namespace habitaro {

GameObject& UiBuilder::panel(const std::string& name, GameObject& parent) {
  GameObject& object = scene_->createObject(name, &parent);
  object.addComponent<RectTransform>().stretch();
  return object;
}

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
  fill(object, background, size.y * 0.25f);
  auto& button = object.addComponent<Button>();
  if (!caption.empty()) label("Text", object, caption, 40.0f, textColor);
  return button;
}

Slider& UiBuilder::slider(const std::string& name, GameObject& parent, glm::vec2 anchor,
                          glm::vec2 offset, glm::vec2 size, Color track, Color fillColor) {
  GameObject& object = box(name, parent, anchor, offset, size);
  fill(object, track, size.y * 0.5f, false);
  GameObject& fillObject = panel("Fill", object);
  fill(fillObject, fillColor, size.y * 0.5f, false);
  auto& slider = object.addComponent<Slider>();
  slider.fillRect = fillObject.getComponent<RectTransform>();
  return slider;
}

}  // namespace habitaro
