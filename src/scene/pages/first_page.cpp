#include "pages/accounts/first_page_ui_script.h"
#include "scene/pages/page_context.h"
#include "scene/theme.h"
#include "scene/turntable_objects.h"

namespace habitaro {

// The entry page: the app's mark and name, a piece of our furniture turning on a turntable, and
// the three ways in.
void buildFirstPage(PageContext& context, GameObject& page) {
  UiBuilder& ui = context.ui;
  auto& script = page.addComponent<FirstPageUIScript>();
  script.guestEmail = context.settings.guestEmail;
  script.guestPassword = context.settings.guestPassword;

  ui.text("Title", page, "Habitaro", glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -360.0f),
          glm::vec2(960.0f, 140.0f), theme::kDisplaySize, theme::kPrimary, TextAlign::MiddleCenter);
  ui.text("Tagline", page, "Furniture in your room before it is in your room",
          glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -460.0f), glm::vec2(960.0f, 90.0f),
          theme::kBodySize, theme::kMutedText, TextAlign::MiddleCenter);

  const glm::vec2 size(840.0f, 140.0f);
  ui.button("Click_Login", page, "Sign in", glm::vec2(0.5f, 0.0f), glm::vec2(0.0f, 490.0f), size,
            ButtonStyle::Primary)
      .onClick.addListener(script, &FirstPageUIScript::Click_Login);
  ui.button("Click_Register", page, "Create an account", glm::vec2(0.5f, 0.0f),
            glm::vec2(0.0f, 320.0f), size, ButtonStyle::Secondary)
      .onClick.addListener(script, &FirstPageUIScript::Click_Register);
  ui.button("Click_Log_as_a_Guest", page, "Continue as a guest", glm::vec2(0.5f, 0.0f),
            glm::vec2(0.0f, 150.0f), size, theme::kSurface, theme::kText)
      .onClick.addListener(script, &FirstPageUIScript::Click_Log_as_a_Guest);

  // The turntable fills the room between the tagline and the buttons.
  GameObject& showroom = ui.box("TurntableImage", page, glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -920.0f),
                                glm::vec2(1000.0f, 820.0f));
  buildTurntable(context.scene, context.settings, showroom.addComponent<RawImage>());

  // The mark above the name, after the page's widgets so that their order stays as it is.
  ui.appMark("Mark", page, glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -190.0f));
}

}  // namespace habitaro
