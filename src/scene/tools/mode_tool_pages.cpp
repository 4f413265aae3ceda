#include "scene/tools/mode_tool_pages.h"

#include "pages/catalogue/article_page_script.h"
#include "scene/theme.h"
#include "scene/tools/ar_placement_notice.h"

namespace habitaro {
namespace {

constexpr Color kOnCameraView{1.0f, 1.0f, 1.0f, 0.75f};

}  // namespace

void buildSelectionToolsPage(UiBuilder& ui, GameObject& page, UIManager& shell, MyArApi& models) {
  // The readout lives where frames cost the most, over the camera view, small in a corner that
  // the room's content rarely needs; the pages stay free of it.
  shell.fpsCounter = ui.text("fpsCounter", page, "", glm::vec2(1.0f, 1.0f),
                             glm::vec2(-170.0f, -56.0f), glm::vec2(300.0f, 64.0f),
                             theme::kCaptionSize * 0.75f, kOnCameraView, TextAlign::MiddleRight);

  GameObject& notice = ui.card("ArUnavailableNotice", page, glm::vec2(0.5f), glm::vec2(0.0f),
                               glm::vec2(1080.0f - 2.0f * theme::kPageMargin, 280.0f));
  Text& text = ui.label("txt", notice,
                        "Room placement is not available yet.\n"
                        "To see an article in 3D, open it and choose \"3D view\".",
                        theme::kBodySize, theme::kText);
  text.alignment = TextAlign::MiddleCenter;
  text.gameObject().getComponent<RectTransform>()->setInsetFromEdges(
      theme::space(5), theme::space(5), theme::space(3), theme::space(3));
  auto& rule = page.addComponent<ArPlacementNotice>();
  rule.models = models;
  rule.message = notice;
}

void buildViewerToolsPage(UiBuilder& ui, GameObject& page, UIManager& shell) {
  ui.backButton("Click_back", page).onClick.addListener(shell, &UIManager::Click_back);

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
