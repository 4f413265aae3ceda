#pragma once

#include <memory>

#include "platform/game_object.h"
#include "platform/ref.h"
#include "platform/ui/input_field.h"
#include "platform/ui/texture.h"

namespace habitaro {

// A small button beside a password field that shows its text plainly or masks it again. The
// button's own Image shows `showImg` (white) while the text is masked and `hideImage` (red) while
// it is plain.
class PasswordShowHideButton : public Component {
 public:
  Ref<InputField> userPassword;
  std::shared_ptr<const Texture> showImg;
  std::shared_ptr<const Texture> hideImage;

  void ShowUserPassword();

  // Builds the button inside the right end of `field` (a new child object named
  // "ShowUserPassword" with its picture, tap and this component) and keeps the field's text and
  // placeholder clear of it. The two pictures are shared by every button.
  static PasswordShowHideButton& attachTo(InputField& field);

  void remapRefs(const EntityRemap& remap) override { userPassword.remap(remap); }
};

}  // namespace habitaro
