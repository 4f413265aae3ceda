/*
 * Puts the profile page together in code and ties it to one ProfilePageScript. The script is added
 * first because the text lines are stored in its fields and the rows' taps are bound to its
 * methods. Both lines start out empty, so the page shows no name or address until something writes
 * to them.
 */
#include "pages/accounts/profile_page_script.h"
#include "scene/icons.h"
#include "scene/pages/page_context.h"
#include "scene/theme.h"

namespace habitaro {

// The profile page: who is signed in, the seller's stores and the settings.
void buildProfilePage(PageContext& context, GameObject& page) {
  UiBuilder& ui = context.ui;
  auto& script = page.addComponent<ProfilePageScript>();
  const glm::vec2 top(0.5f, 1.0f);
  ui.titleBar(page, "Profile", 48.0f);

  // Who is signed in: a round badge beside the name and the address.
  GameObject& badge = ui.box("Avatar", page, glm::vec2(0.0f, 1.0f), glm::vec2(128.0f, -340.0f),
                             glm::vec2(160.0f, 160.0f));
  // The radius of 80 is half the 160 box, which is what makes the badge a circle.
  ui.fill(badge, theme::kPrimaryTint, 80.0f, false);
  ui.icon("Icon", badge, icons::kPerson, glm::vec2(0.5f), glm::vec2(0.0f), theme::kIconSize * 1.5f,
          theme::kPrimary);
  // Positions are box centres: 820 wide around x 640 starts at 230, just clear of the badge, which
  // ends at 208.
  const auto line = [&](const char* name, float y, float size, Color color) -> Text& {
    return ui.text(name, page, "", glm::vec2(0.0f, 1.0f), glm::vec2(640.0f, y),
                   glm::vec2(820.0f, 80.0f), size, color);
  };
  script.fullNameText = line("fullNameText", -300.0f, theme::kHeadlineSize, theme::kText);
  script.emailText = line("emailText", -380.0f, theme::kBodySize, theme::kMutedText);

  const glm::vec2 rowSize(1000.0f, theme::kRowHeight);
  ui.listRow("Click_YourStores_Button", page, icons::kStore, "Your stores", top,
             glm::vec2(0.0f, -560.0f), rowSize)
      .onClick.addListener(script, &ProfilePageScript::Click_YourStores_Button);
  ui.listRow("Click_SettingeButton", page, icons::kSettings, "Settings", top,
             glm::vec2(0.0f, -560.0f - theme::kRowHeight - 16.0f), rowSize)
      .onClick.addListener(script, &ProfilePageScript::Click_SettingeButton);
}

}  // namespace habitaro
