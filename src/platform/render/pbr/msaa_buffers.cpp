/*
 * Keeps a multisampled colour and depth target and copies its resolved colour into an ordinary
 * framebuffer. ensure() comes before drawing and resolveInto() after it, with canResolveInto()
 * asked about the destination first. Replaced names go to the garbage rather than being deleted on
 * the spot. ensure(), when it allocates, and resolveInto() change the framebuffer binding, so
 * callers must not count on the one they had.
 */
#include "platform/render/pbr/msaa_buffers.h"

#include <string>

#include "platform/render/gles_error.h"

namespace habitaro {

void MsaaBuffers::ensure(int newWidth, int newHeight, int newSamples, GpuGarbage& garbage) {
  if (framebuffer && width == newWidth && height == newHeight && samples == newSamples) return;
  release(garbage);
  width = newWidth;
  height = newHeight;
  samples = newSamples;
  glGenFramebuffers(1, &framebuffer);
  glGenRenderbuffers(1, &color);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    throw GlesError("multisampled 3D framebuffer of " + std::to_string(width) + "x" +
                    std::to_string(height) + " with " + std::to_string(samples) +
                    " samples incomplete: status " + glErrorName(status));
  }
}

void MsaaBuffers::release(GpuGarbage& garbage) {
  if (framebuffer) garbage.framebuffers.push_back(framebuffer);
  if (color) garbage.renderbuffers.push_back(color);
  if (depth) garbage.renderbuffers.push_back(depth);
  // Zeroed names make a second release() add nothing and the next ensure() allocate again.
  framebuffer = color = depth = 0;
}

bool MsaaBuffers::canResolveInto(GLuint destination) {
  if (destination == 0) return false;
  GLint previous = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination);
  const auto attachment = [](GLenum name) {
    GLint value = 0;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, name, &value);
    return value;
  };
  GLint sampleBuffers = 0;
  // GL_SAMPLE_BUFFERS describes the bound draw framebuffer, so it is read before the old binding
  // returns.
  glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
  // The object type is tested first and && stops there: asking for the sizes of a missing
  // attachment is a GL error.
  const bool rgba8 =
      attachment(GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) != GL_NONE &&
      attachment(GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE) == 8 &&
      attachment(GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE) == 8 &&
      attachment(GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE) == 8 &&
      attachment(GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE) == 8 &&
      attachment(GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE) == GL_UNSIGNED_NORMALIZED &&
      attachment(GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING) == GL_LINEAR;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous));
  return rgba8 && sampleBuffers == 0;
}

void MsaaBuffers::resolveInto(GLuint destination) const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination);
  // The scissor box would clip the blit; the test stays off afterwards.
  glDisable(GL_SCISSOR_TEST);
  // Source and destination rectangles match exactly, as GLES 3 demands when resolving samples.
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, destination);
}

}  // namespace habitaro
