/*
 * Keeps one framebuffer with colour and depth-stencil renderbuffers and gives them new storage
 * whenever the size changes. The GL names stay the same across resizes, so a framebuffer id taken
 * earlier remains usable, but the old pixels are lost. The constructor and resize() share
 * allocate(), which leaves the framebuffer bound.
 */
#include "platform/render/offscreen_target.h"

#include <string>

#include "platform/render/gles_error.h"

namespace habitaro {

OffscreenTarget::OffscreenTarget(int width, int height) : width_(width), height_(height) {
  allocate();
}

void OffscreenTarget::resize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  allocate();
}

void OffscreenTarget::bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
}

void OffscreenTarget::allocate() {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  // With a limit of 16384, a width of 16384 passes and 16385 throws before any storage is touched.
  if (width_ <= 0 || height_ <= 0 || width_ > maxSize || height_ > maxSize) {
    throw GlesError("offscreen framebuffer of " + std::to_string(width_) + "x" +
                    std::to_string(height_) + " pixels: each side must be 1.." +
                    std::to_string(maxSize));
  }
  glBindRenderbuffer(GL_RENDERBUFFER, color_.get());
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_.get());
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);

  // The attachments and the status check below act on the bound framebuffer.
  bind();
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_.get());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            depthStencil_.get());
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    throw GlesError("offscreen framebuffer incomplete: status " + glErrorName(status) +
                    ", last error " + glErrorName(glGetError()));
  }
}

}  // namespace habitaro
