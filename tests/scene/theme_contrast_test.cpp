#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "scene/theme.h"
#include "support/app_fixture.h"

namespace habitaro {
namespace {

TEST(ContrastRatio, MatchesTheKnownFigures) {
  struct Case {
    Color a, b;
    float ratio;
  };
  const std::vector<Case> cases = {
      {kColorBlack, kColorWhite, 21.0f},
      {kColorWhite, kColorBlack, 21.0f},  // order does not matter
      {theme::kPrimary, theme::kPrimary, 1.0f},
      // #767676 is the lightest grey that passes on white; #777777 fails.
      {{0x76 / 255.0f, 0x76 / 255.0f, 0x76 / 255.0f, 1.0f}, kColorWhite, 4.54f},
      {{0x77 / 255.0f, 0x77 / 255.0f, 0x77 / 255.0f, 1.0f}, kColorWhite, 4.48f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(contrastRatio(c.a, c.b), c.ratio, 0.01f);
}

// What a text is drawn on: the last opaque graphic drawn before it (hierarchy order) that is not
// a text and covers the middle of its rect, and the control that graphic belongs to, if any.
// Hidden objects count only where the text itself is hidden with them, so a text of a closed
// dialog is judged on the dialog and the page's other texts are not judged on a hidden dialog.
struct Backdrop {
  const Graphic* graphic = nullptr;
  const Control* control = nullptr;
};

// Depth first in draw order; returns true once `text` is reached. `hidden` is hidden whatever its
// flag says.
bool findBackdrop(const GameObject& object, const Text& text, glm::vec2 middle,
                  const GameObject* hidden, Backdrop& found) {
  const GameObject& target = text.gameObject();
  const bool holdsText = &object == &target || target.isDescendantOf(object);
  if ((!object.activeSelf() || &object == hidden) && !holdsText) return false;
  for (const Graphic* graphic : object.getComponents<Graphic>()) {
    if (graphic == &text) return true;
    if (dynamic_cast<const Text*>(graphic) || graphic->color.a < 0.5f) continue;
    if (graphic->rectTransform() && graphic->rect().contains(middle)) {
      found = {graphic, object.getComponent<Control>()};
    }
  }
  for (std::size_t i = 0; i < object.childCount(); ++i) {
    if (findBackdrop(object.child(i), text, middle, hidden, found)) return true;
  }
  return false;
}

// The pages are hidden while the camera view or the viewer shows, with their tools pages.
Backdrop backdropOf(Scene& scene, UIManager& shell, const Text& text) {
  const GameObject& target = text.gameObject();
  const bool overTheView = target.isDescendantOf(*shell.SelectionToolsPageUI) ||
                           target.isDescendantOf(*shell.VrSceneToolsPageUI);
  const GameObject* hidden = overTheView ? shell.UIPagesHolder.get() : nullptr;
  Backdrop found;
  const glm::vec2 middle = text.rect().center();
  for (std::size_t i = 0; i < scene.rootCount(); ++i) {
    if (findBackdrop(scene.root(i), text, middle, hidden, found)) break;
  }
  return found;
}

std::string pathOf(const GameObject& object) {
  std::string path = object.name();
  for (const GameObject* up = object.parent(); up; up = up->parent())
    path = up->name() + "/" + path;
  return path;
}

void collectTexts(const GameObject& object, std::vector<const Text*>& texts) {
  for (const Text* text : object.getComponents<Text>())
    texts.push_back(text);
  for (std::size_t i = 0; i < object.childCount(); ++i)
    collectTexts(object.child(i), texts);
}

class ThemeContrastTest : public testing::AppFixture {};

const std::set<std::string> kOverThe3dView = {
    "Canvas/SelectionToolsPageUI/fpsCounter",
    "Canvas/VrSceneToolsPageUI/Hint",
    "Canvas/VrSceneToolsPageUI/Click_back/Text",
    "Canvas/VrSceneToolsPageUI/Click_back/Icon",
};

// Every text the app builds, placeholders, hidden messages, highlighted tabs and chips and held
// buttons included, is at least 4.5:1 against what it is drawn on.
TEST_F(ThemeContrastTest, EveryTextOfTheAppReadsAtFourAndAHalfToOne) {
  launch();
  std::vector<const Text*> texts;
  for (std::size_t i = 0; i < scene().rootCount(); ++i)
    collectTexts(scene().root(i), texts);
  ASSERT_GT(texts.size(), 50u);

  int placeholders = 0;
  for (const Text* text : texts) {
    const std::string path = pathOf(text->gameObject());
    if (text->gameObject().name() == "Placeholder") ++placeholders;
    const Backdrop backdrop = backdropOf(scene(), ui(), *text);
    if (!backdrop.graphic) {
      // Straight on the camera picture or the viewer's studio, which no colour here describes.
      if (!kOverThe3dView.contains(path)) ADD_FAILURE() << path << " is drawn on nothing opaque";
      continue;
    }
    EXPECT_GE(contrastRatio(text->color, backdrop.graphic->color), 4.5f) << path;
    if (backdrop.control) {
      EXPECT_GE(contrastRatio(text->color, Control::pressedColor(backdrop.graphic->color)), 4.5f)
          << path << " while held";
    }
  }
  EXPECT_GT(placeholders, 5);
}

// The looks the highlights paint at run time, which the built scene does not show yet.
TEST(ThemeContrast, ChosenLooksReadAtFourAndAHalfToOne) {
  struct Pair {
    const char* name;
    Color text, background;
  };
  const std::vector<Pair> pairs = {
      {"chosen chip", theme::kOnPrimary, theme::kPrimary},
      {"chosen room tab", theme::kPrimary, theme::kPrimaryTint},
      {"chosen menu tab", theme::kPrimary, theme::kMenu},
  };
  for (const Pair& pair : pairs) {
    EXPECT_GE(contrastRatio(pair.text, pair.background), 4.5f) << pair.name;
    EXPECT_GE(contrastRatio(pair.text, Control::pressedColor(pair.background)), 4.5f)
        << pair.name << " while held";
  }
}

}  // namespace
}  // namespace habitaro
