#include "ar/model_dimensions_label.h"

#include <algorithm>
#include <array>
#include <optional>

#include "ar/model_dimensions.h"
#include "ar/object_select_and_move.h"
#include "ar/selection_tools_script.h"
#include "platform/scene.h"
#include "platform/ui/canvas.h"

namespace habitaro {
namespace {

// The canvas rect covered by the corners of `box` in front of `camera`; none when every corner
// is behind it.
std::optional<Rect> canvasRectOf(const Bounds& box, const Camera& camera, const Canvas& canvas) {
  const Rect viewport = camera.viewport();
  const glm::mat4 worldToClip = camera.projectionMatrix(static_cast<int>(viewport.width()),
                                                        static_cast<int>(viewport.height())) *
                                camera.viewMatrix();
  std::optional<Rect> covered;
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec3 point((corner & 1) ? box.max.x : box.min.x,
                          (corner & 2) ? box.max.y : box.min.y,
                          (corner & 4) ? box.max.z : box.min.z);
    const glm::vec4 clip = worldToClip * glm::vec4(point, 1.0f);
    if (clip.w <= camera.nearPlane) continue;
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    const glm::vec2 screen = viewport.min + (ndc * 0.5f + 0.5f) * viewport.size();
    const glm::vec2 onCanvas = canvas.screenToCanvas(screen);
    if (!covered) {
      covered = Rect{onCanvas, onCanvas};
    } else {
      covered->min = glm::min(covered->min, onCanvas);
      covered->max = glm::max(covered->max, onCanvas);
    }
  }
  return covered;
}

}  // namespace

void ModelDimensionsLabel::lateUpdate() {
  const GameObject* model = tools && tools->osam ? tools->osam->selectedObj.get() : nullptr;
  if (!model || !model->activeInHierarchy() || !arCamera || !chip || !label) {
    hide();
    return;
  }
  const std::optional<glm::vec3> size = modelSizeMetres(*model);
  const Canvas* canvas = chip->canvas();
  if (!size || !canvas) {
    hide();
    return;
  }
  const std::optional<Rect> onScreen = canvasRectOf(modelWorldBounds(*model), *arCamera, *canvas);
  if (!onScreen) {
    hide();
    return;
  }
  label->text = dimensionsText(*size);
  chip->gameObject().setActive(true);

  // Step 1: beside the model at the height of its middle, to the right where the chip fits,
  // else to the left; a model too wide for either gets it above.
  const glm::vec2 extent = chip->size();
  const glm::vec2 area = canvas->size();
  glm::vec2 centre(onScreen->max.x + gap + extent.x * 0.5f, onScreen->center().y);
  if (centre.x + extent.x * 0.5f > area.x - margin) {
    centre.x = onScreen->min.x - gap - extent.x * 0.5f;
    if (centre.x - extent.x * 0.5f < margin) {
      centre = glm::vec2(onScreen->center().x, onScreen->max.y + gap + extent.y * 0.5f);
    }
  }
  // Step 2: kept on the screen and clear of the tool buttons, whatever the model covers.
  const glm::vec2 low(margin + extent.x * 0.5f, bottomReserve + extent.y * 0.5f);
  const glm::vec2 high(area.x - margin - extent.x * 0.5f, area.y - topReserve - extent.y * 0.5f);
  centre = glm::clamp(centre, low, glm::max(low, high));

  chip->anchorMin = chip->anchorMax = glm::vec2(0.0f);
  chip->pivot = glm::vec2(0.5f);
  chip->anchoredPosition = centre;
}

void ModelDimensionsLabel::hide() {
  if (chip && chip->gameObject().activeSelf()) chip->gameObject().setActive(false);
}

void ModelDimensionsLabel::remapRefs(const EntityRemap& remap) {
  tools.remap(remap);
  arCamera.remap(remap);
  chip.remap(remap);
  label.remap(remap);
}

}  // namespace habitaro
