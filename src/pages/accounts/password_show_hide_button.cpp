/*
 * Builds a toggle inside an input field and switches that field between masked and plain text.
 * attachTo assembles the child object and connects its Button to ShowUserPassword, which flips the
 * field's content type and changes the picture and tint to match. The content type is the only
 * record of the current state, so the button keeps no flag of its own.
 */
#include "pages/accounts/password_show_hide_button.h"

#include "pages/accounts/password_pictures.h"
#include "platform/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace habitaro {
namespace {

constexpr Color kPlainTextTint{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kMaskedTint{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

void PasswordShowHideButton::ShowUserPassword() {
  InputField* field = userPassword.get();
  if (!field) return;
  auto* image = gameObject().getComponent<Image>();
  // Any content type other than Password counts as plain, so the next tap masks the field;
  // unmasking always gives Standard, whatever type the field had before it was masked.
  if (field->contentType == InputField::ContentType::Password) {
    field->contentType = InputField::ContentType::Standard;
    if (image) {
      image->color = kPlainTextTint;
      image->sprite = hideImage;
    }
  } else {
    field->contentType = InputField::ContentType::Password;
    if (image) {
      image->color = kMaskedTint;
      image->sprite = showImg;
    }
  }
  // Needed even without an Image, because the content type changed while the text itself did not.
  field->forceLabelUpdate();
}

PasswordShowHideButton& PasswordShowHideButton::attachTo(InputField& field) {
  constexpr float kSide = 96.0f;
  constexpr float kMargin = 22.0f;
  GameObject& object =
      field.gameObject().scene().createObject("ShowUserPassword", &field.gameObject());
  auto& rect = object.addComponent<RectTransform>();
  // Anchors and pivot share the middle of the right edge, so the offset below is simply the gap
  // between button and field edge.
  rect.anchorMin = rect.anchorMax = glm::vec2(1.0f, 0.5f);
  rect.pivot = glm::vec2(1.0f, 0.5f);
  rect.anchoredPosition = glm::vec2(-kMargin, 0.0f);
  rect.sizeDelta = glm::vec2(kSide);
  auto& toggle = object.addComponent<PasswordShowHideButton>();
  toggle.userPassword = field;
  // Drawn once for every button of every scene: a Texture is never changed once made.
  static const std::shared_ptr<const Texture> kShow = makeShowPasswordPicture();
  static const std::shared_ptr<const Texture> kHide = makeHidePasswordPicture();
  toggle.showImg = kShow;
  toggle.hideImage = kHide;
  auto& image = object.addComponent<Image>();
  // The starting look is the masked one, so the field should already be of type Password when it
  // is passed in.
  image.color = kMaskedTint;
  image.sprite = toggle.showImg;
  image.preserveAspect = true;
  object.addComponent<Button>().onClick.addListener(toggle,
                                                    &PasswordShowHideButton::ShowUserPassword);
  // The text and the placeholder end where the button's margin begins.
  for (const Ref<Text>& line : {field.textComponent, field.placeholder}) {
    if (Text* text = line.get()) {
      if (auto* lineRect = text->gameObject().getComponent<RectTransform>()) {
        // The right inset is 96 + 2 * 22 = 140: the button with a margin on both sides.
        lineRect->setInsetFromEdges(32.0f, kSide + 2.0f * kMargin, 0.0f, 0.0f);
      }
    }
  }
  return toggle;
}

}  // namespace habitaro
