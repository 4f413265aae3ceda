#pragma once

#include "platform/render/gl_handle.h"

namespace habitaro {

// A framebuffer object of the screen's size with an RGBA8 colour buffer and a depth-stencil buffer
// (for the 3D pass), for a context without a window. Needs a current GLES 3 context; destroy it
// before that context.
class OffscreenTarget {
 public:
  // Throws GlesError when the framebuffer cannot be completed (a size the GPU does not take).
  OffscreenTarget(int width, int height);

  // Reallocates the buffers for a new size; nothing happens when the size is the same.
  void resize(int width, int height);
  // Binds the framebuffer for drawing and reading.
  void bind() const;

  int width() const { return width_; }
  int height() const { return height_; }
  GLuint framebuffer() const { return framebuffer_.get(); }

 private:
  void allocate();

  int width_;
  int height_;
  GlFramebuffer framebuffer_ = makeGlFramebuffer();
  GlRenderbuffer color_ = makeGlRenderbuffer();
  GlRenderbuffer depthStencil_ = makeGlRenderbuffer();
};

}  // namespace habitaro
