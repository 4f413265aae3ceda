#include "scene/tools/mode_tool_pages.h"

#include <array>
#include <string>

#include "ar/model_dimensions_label.h"
#include "ar/object_select_and_move.h"
#include "content/variant_chip_row.h"
#include "pages/catalogue/article_page_script.h"
#include "platform/ui/pointer_down_trigger.h"
#include "scene/icons.h"
#include "scene/theme.h"
#include "scene/tools/scanning_hint_sweep.h"

namespace habitaro {
namespace {

constexpr Color kOnCameraView{1.0f, 1.0f, 1.0f, 0.75f};
// Cards over the camera picture: dark and translucent, so white text reads over any room.
constexpr Color kOverCamera{0.059f, 0.071f, 0.090f, 0.62f};
constexpr Color kOnOverCamera{1.0f, 1.0f, 1.0f, 1.0f};

// The tool buttons: squares with an icon over a short caption, in one row above the menu and
// the toasts, so that a toast never hides them.
constexpr float kToolSize = 152.0f;
constexpr float kToastBandTop = theme::kMenuHeight + theme::space(3) + theme::kToastHeight;
constexpr float kToolRowY = kToastBandTop + theme::kGap + kToolSize * 0.5f;
constexpr float kToolPitch = kToolSize + theme::space(2);
// The frame-rate readout: the middle of its line below the top edge, and its height.
constexpr float kReadoutInset = 56.0f;
constexpr float kReadoutHeight = 64.0f;

Button& toolButton(UiBuilder& ui, GameObject& parent, const std::string& name, const char* glyph,
                   const std::string& caption, float x, ButtonStyle style) {
  Button& button = ui.button(name, parent, "", glm::vec2(0.5f, 0.0f), glm::vec2(x, kToolRowY),
                             glm::vec2(kToolSize), style);
  const Color ink = style == ButtonStyle::Danger ? theme::kOnPrimary : theme::kPrimary;
  GameObject& object = button.gameObject();
  ui.icon("Icon", object, glyph, glm::vec2(0.5f), glm::vec2(0.0f, 22.0f), theme::kIconSize, ink);
  ui.text("Caption", object, caption, glm::vec2(0.5f, 0.0f), glm::vec2(0.0f, 32.0f),
          glm::vec2(kToolSize, 40.0f), theme::kCaptionSize * 0.8f, ink, TextAlign::MiddleCenter);
  return button;
}

// A row of variant chips centred at `y` under `parent`, shaped like the feed's room chips: the
// VariantChipRow on `parent` fills it with the shown model's variants.
VariantChipRow& buildVariantChips(UiBuilder& ui, GameObject& parent, float y) {
  constexpr float kChipHeight = 88.0f;
  GameObject& row = ui.box("VariantChips", parent, glm::vec2(0.5f, 0.0f), glm::vec2(0.0f, y),
                           glm::vec2(0.0f, kChipHeight));
  Button& chip = ui.button("Click_Variant", row, "Variant", glm::vec2(0.5f), glm::vec2(0.0f),
                           glm::vec2(200.0f, kChipHeight), ButtonStyle::Surface);
  chip.gameObject().getComponent<Image>()->cornerRadius = kChipHeight * 0.5f;
  Text& caption = *chip.gameObject().getComponentInChildren<Text>();
  caption.fontSize = theme::kCaptionSize;
  // The chosen variant's chip carries a check mark before its name.
  caption.gameObject().getComponent<RectTransform>()->setInsetFromEdges(
      theme::space(1) + 40.0f, theme::space(1), 0.0f, 0.0f);
  Text& mark = ui.icon("Chosen", chip.gameObject(), icons::kCheck, glm::vec2(0.0f, 0.5f),
                       glm::vec2(44.0f, 0.0f), 40.0f, theme::kPrimary);
  mark.raycastTarget = false;
  mark.gameObject().setActive(false);
  chip.gameObject().setActive(false);
  row.setActive(false);

  auto& chips = parent.addComponent<VariantChipRow>();
  chips.chipTemplate = chip.gameObject();
  chips.row = row;
  chips.chosenBackground = theme::kPrimary;
  chips.chosenText = theme::kOnPrimary;
  chips.background = chip.gameObject().getComponent<Image>()->color;
  chips.text = caption.color;
  return chips;
}

// The row: reset at the left end, remove at the right, the turn and scale buttons between them.
void buildToolRow(UiBuilder& ui, GameObject& page, SelectionToolsScript& tools) {
  GameObject& row = ui.panel("SelectionToolsBar", page);
  // A press anywhere on the row remembers the selection for the click that ends it.
  row.addComponent<PointerDownTrigger>().onPointerDown.addListener(
      tools, &SelectionToolsScript::rememberSelectionAtPress);

  toolButton(ui, row, "OnResetScene_click", icons::kRestartAlt, "Reset", -2.5f * kToolPitch,
             ButtonStyle::Surface)
      .onClick.addListener(tools, &SelectionToolsScript::OnResetScene_click);

  GameObject& adjust = ui.panel("TurnAndScaleButtons", row);
  struct Adjustment {
    const char* name;
    const char* glyph;
    const char* caption;
    void (SelectionToolsScript::*handler)();
  };
  const std::array<Adjustment, 4> adjustments{{
      {"Click_RotateLeft", icons::kRotateLeft, "Turn left",
       &SelectionToolsScript::Click_RotateLeft},
      {"Click_RotateRight", icons::kRotateRight, "Turn right",
       &SelectionToolsScript::Click_RotateRight},
      {"Click_ScaleDown", icons::kMinus, "Smaller", &SelectionToolsScript::Click_ScaleDown},
      {"Click_ScaleUp", icons::kAdd, "Bigger", &SelectionToolsScript::Click_ScaleUp},
  }};
  float x = -1.5f * kToolPitch;
  for (const Adjustment& adjustment : adjustments) {
    toolButton(ui, adjust, adjustment.name, adjustment.glyph, adjustment.caption, x,
               ButtonStyle::Surface)
        .onClick.addListener(tools, adjustment.handler);
    x += kToolPitch;
  }
  adjust.setActive(false);
  tools.turnAndScaleButtons = adjust;

  Button& remove = toolButton(ui, row, "RemoveButton", icons::kDelete, "Remove", 2.5f * kToolPitch,
                              ButtonStyle::Danger);
  remove.onClick.addListener(tools, &SelectionToolsScript::OnRemoveObject_click);
  remove.gameObject().setActive(false);
  tools.RemoveButton = remove.gameObject();

  // The selected model's variants above the buttons; a chip acts on the model selected when
  // the finger came down, as the buttons do.
  VariantChipRow& chips =
      buildVariantChips(ui, row, kToolRowY + kToolSize * 0.5f + theme::kGap + 44.0f);
  chips.shownModel = [tools = Ref<SelectionToolsScript>(tools)]() -> GameObject* {
    return tools && tools->osam ? tools->osam->selectedObj.get() : nullptr;
  };
  chips.clickedModel = [tools = Ref<SelectionToolsScript>(tools)]() -> GameObject* {
    return tools ? tools->takeButtonSelection() : nullptr;
  };
}

// The plane-scanning hint: a phone sweeping over a dotted floor above a line of text. It takes no
// touches, so the room under it can still be tapped.
GameObject& buildScanningHint(UiBuilder& ui, GameObject& page) {
  GameObject& card = ui.box("scanninAnimation", page, glm::vec2(0.5f), glm::vec2(0.0f, 420.0f),
                            glm::vec2(840.0f, 400.0f));
  ui.fill(card, kOverCamera, theme::kRadiusLarge, false);

  GameObject& floor =
      ui.box("Floor", card, glm::vec2(0.5f), glm::vec2(0.0f, 10.0f), glm::vec2(560.0f, 72.0f));
  ui.fill(floor, Color{1.0f, 1.0f, 1.0f, 0.16f}, 36.0f, false);
  auto& sweep = card.addComponent<ScanningHintSweep>();
  constexpr int kDots = 9;
  constexpr float kDotPitch = 60.0f;
  for (int i = 0; i < kDots; ++i) {
    const float x = (static_cast<float>(i) - (kDots - 1) * 0.5f) * kDotPitch;
    GameObject& dot = ui.box("Dot", floor, glm::vec2(0.5f), glm::vec2(x, 0.0f), glm::vec2(14.0f));
    sweep.dots.emplace_back(ui.fill(dot, kOnOverCamera, 7.0f, false));
  }

  GameObject& phoneTrack =
      ui.box("PhoneTrack", card, glm::vec2(0.5f), glm::vec2(0.0f, 90.0f), glm::vec2(0.0f));
  Text& phone = ui.icon("Phone", phoneTrack, icons::kSmartphone, glm::vec2(0.5f), glm::vec2(0.0f),
                        112.0f, kOnOverCamera);
  phone.raycastTarget = false;
  sweep.phone = phone.gameObject().getComponent<RectTransform>();
  sweep.amplitude = 200.0f;

  Text& hint = ui.text("Hint", card, "Move your phone slowly to find the floor",
                       glm::vec2(0.5f, 0.0f), glm::vec2(0.0f, 70.0f), glm::vec2(800.0f, 64.0f),
                       theme::kCaptionSize * 1.1f, kOnOverCamera, TextAlign::MiddleCenter);
  hint.raycastTarget = false;
  card.setActive(false);
  return card;
}

// The selected model's size on a chip that the label component moves beside it.
void buildDimensionsLabel(UiBuilder& ui, GameObject& page, SelectionToolsScript& tools,
                          Camera& arCamera) {
  GameObject& chip =
      ui.box("ModelDimensions", page, glm::vec2(0.0f), glm::vec2(0.0f), glm::vec2(400.0f, 76.0f));
  ui.fill(chip, kOverCamera, 38.0f, false);
  Text& text = ui.label("txt", chip, "", theme::kCaptionSize * 1.1f, kOnOverCamera);
  text.alignment = TextAlign::MiddleCenter;
  chip.setActive(false);

  auto& label = page.addComponent<ModelDimensionsLabel>();
  label.tools = tools;
  label.arCamera = arCamera;
  label.chip = chip.getComponent<RectTransform>();
  label.label = text;
  // Clear of the tool row and of the frame-rate readout.
  label.bottomReserve = kToolRowY + kToolSize * 0.5f + theme::kGap;
  label.topReserve = kReadoutInset + kReadoutHeight * 0.5f + theme::kGap;
}

}  // namespace

SelectionToolsScript& buildSelectionToolsPage(UiBuilder& ui, GameObject& page, UIManager& shell,
                                              MyArApi& models, MyApi& api, Camera& arCamera) {
  auto& tools = page.addComponent<SelectionToolsScript>();
  tools.uim = shell;
  tools.api = api;
  tools.ArSceneHolder = models.ArSceneHolder;

  // The readout lives where frames cost the most, over the camera view, small in a corner that
  // the room's content rarely needs; the pages stay free of it.
  shell.fpsCounter = ui.text("fpsCounter", page, "", glm::vec2(1.0f, 1.0f),
                             glm::vec2(-170.0f, -kReadoutInset), glm::vec2(300.0f, kReadoutHeight),
                             theme::kCaptionSize * 0.75f, kOnCameraView, TextAlign::MiddleRight);

  tools.scanninAnimation = buildScanningHint(ui, page);
  buildDimensionsLabel(ui, page, tools, arCamera);
  buildToolRow(ui, page, tools);
  return tools;
}

void buildViewerToolsPage(UiBuilder& ui, GameObject& page, UIManager& shell,
                          GameObject& viewerRoot) {
  ui.backButton("Click_back", page).onClick.addListener(shell, &UIManager::Click_back);

  // The shown model's variants, above the hint and clear of the toasts.
  buildVariantChips(ui, page, 540.0f).shownModel = [root = Ref<GameObject>(viewerRoot)] {
    GameObject* shown = nullptr;
    for (std::size_t i = 0; root && i < root->childCount() && !shown; ++i)
      if (root->child(i).activeSelf()) shown = &root->child(i);
    return shown;
  };

  ui.text("Hint", page, "Drag sideways to turn it, up or down to resize it", glm::vec2(0.5f, 0.0f),
          glm::vec2(0.0f, 300.0f), glm::vec2(1000.0f, 64.0f), theme::kCaptionSize, theme::kText,
          TextAlign::MiddleCenter);

  // The same article in the room: out of the viewer onto its article page, then the page's own
  // AR button, so the mode switch, the toast and the model hand-off are the page's.
  ui.button("Click_addArticleToScene:1", page, "View in your room", glm::vec2(0.5f, 0.0f),
            glm::vec2(0.0f, 170.0f), glm::vec2(640.0f, 140.0f), ButtonStyle::Primary)
      .onClick.addListener([shell = Ref<UIManager>(shell)] {
        if (!shell) return;
        auto* article = shell->ArticlePageUI
                            ? shell->ArticlePageUI->getComponent<ArticlePageScript>()
                            : nullptr;
        shell->ExitVrScene();
        if (article) article->Click_addArticleToScene(1);
      });
}

}  // namespace habitaro
