#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/ui/canvas.h"
#include "platform/ui/color.h"
#include "platform/ui/rect.h"
#include "platform/ui/texture.h"
#include "platform/world/gpu_slot.h"

namespace habitaro {

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

// A picture that a camera draws into instead of the screen, shown by a RawImage (its `texture`
// field takes `asTexture()`). The renderer owns the GL side through `gpu`.
class RenderTexture {
 public:
  RenderTexture(int width, int height)
      : width_(width),
        height_(height),
        picture_(std::make_shared<const Texture>(Texture{width, height, {}, "render texture"})) {}
  int width() const { return width_; }
  int height() const { return height_; }
  // A stand-in with the size and no pixels (those are on the GPU only): the UI pass shows what
  // the cameras drew into this render texture wherever it is given as a picture.
  const std::shared_ptr<const Texture>& asTexture() const { return picture_; }
  mutable GpuSlot gpu;

 private:
  int width_;
  int height_;
  std::shared_ptr<const Texture> picture_;
};

// A perspective camera looking along its object's forward axis (+z), up along +y. Cameras draw
// in ascending `depth` order; each draws the renderers on its culling mask's layers into the
// screen or its target, after clearing as `clear` says.
class Camera : public Component {
 public:
  enum class Clear { Color, DepthOnly, Nothing };

  float fieldOfView = 60.0f;  // vertical, degrees
  float nearPlane = 0.05f;
  float farPlane = 100.0f;
  // Width over height; when unset, the target's (the screen's or the render texture's).
  std::optional<float> aspect;
  std::uint32_t cullingMask = 0xffffffffu;
  Clear clear = Clear::Color;
  Color clearColor{0.0f, 0.0f, 0.0f, 1.0f};
  float depth = 0.0f;
  std::shared_ptr<RenderTexture> targetTexture;  // null: the screen
  // The part of the screen it draws into, by the rule the canvas uses: a camera that shows what
  // the app's column frames takes that column in a wide window, with the column's aspect.
  // A render texture is always drawn whole.
  ScreenFit screenFit = ScreenFit::WholeScreen;
  glm::vec2 screenFitReference{1080.0f, 1920.0f};

  // The pixels of a target of that size that it draws into (origin bottom-left).
  Rect viewportFor(int targetWidth, int targetHeight) const;
  // The same over its target texture or the scene's screen.
  Rect viewport() const;
  // The aspect in force for a target of that size in pixels.
  float aspectFor(int targetWidth, int targetHeight) const;
  glm::mat4 viewMatrix() const;
  glm::mat4 projectionMatrix(int targetWidth, int targetHeight) const;
  // Screen pixels, origin bottom-left, y up, over a target of that size.
  Ray screenPointToRay(glm::vec2 screenPoint, int targetWidth, int targetHeight) const;
  // A point of the scene's screen (or of the target texture) through viewport().
  Ray screenPointToRay(glm::vec2 screenPoint) const;
};

}  // namespace habitaro
