#pragma once

#include <GLES3/gl3.h>

namespace habitaro {

class Scene;

// Where a frame is drawn: a framebuffer (0 for a window's own) and its size in pixels.
struct FrameTarget {
  GLuint framebuffer = 0;
  int width = 1;
  int height = 1;
};

// One step of a frame (the cameras' 3D view, the UI). FrameRenderer calls each pass in its order
// with `target` bound and the viewport over it. A pass may change any GL state and bind other
// framebuffers on the way, but leaves `target` bound when it returns; the next pass sets every
// other state it relies on itself.
class RenderPass {
 public:
  virtual ~RenderPass() = default;
  virtual void render(Scene& scene, const FrameTarget& target) = 0;
};

}  // namespace habitaro
