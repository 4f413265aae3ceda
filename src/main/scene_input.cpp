/*
 * Turns an object's screen rectangle into a press and a release on the scene's input, each
 * followed by a frame.
 */
#include "main/scene_input.h"

#include "platform/scene.h"
#include "platform/ui/rect_transform.h"

namespace habitaro {

bool tapObject(Scene& scene, GameObject& object) {
  auto* rect = object.getComponent<RectTransform>();
  if (!rect) return false;
  const glm::vec2 point = rect->screenRect().center();
  Input& input = scene.input();
  if (scene.platform() == PlatformFlavour::Editor) {
    input.setMousePosition(point);
    input.setMouseButton(true);
    // The app sees the press only when a frame runs before the release.
    scene.runFrame();
    input.setMouseButton(false);
  } else {
    input.touchDown(0, point);
    scene.runFrame();
    input.touchUp(0);
  }
  scene.runFrame();
  return true;
}

}  // namespace habitaro
