#include "platform/render/frame_renderer.h"

#include <GLES3/gl3.h>

#include <cassert>

#include "platform/render/framebuffer_readback.h"

namespace habitaro {

FrameRenderer::FrameRenderer(const FrameRendererSettings& settings)
    : clear_(settings.clear), world_(settings.world), ui_(settings.ui) {
  // The list and the UI hold pointers to this object's own members, so the renderer must stay at
  // one address.
  passes_ = {&world_, &ui_};
  ui_.setGpuPictures(&world_);
}

void FrameRenderer::beginFrame(const FrameTarget& target) {
  assert(!current_ && "beginFrame called twice without endFrame");
  current_ = target;
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glViewport(0, 0, target.width, target.height);
  if (!clear_.enabled) return;
  const Color& c = clear_.color;
  // glClear obeys the scissor test and the write masks, so state left by an earlier pass could
  // keep parts of the target from being cleared.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  // Premultiplied: red at alpha 0.5 is cleared as (0.5, 0, 0, 0.5).
  glClearColor(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
  glClearDepthf(1.0f);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void FrameRenderer::render(Scene& scene) {
  assert(current_ && "render called outside beginFrame/endFrame");
  for (RenderPass* pass : passes_) {
    // Bound again for every pass, since the one before may have left another framebuffer or
    // viewport in place.
    glBindFramebuffer(GL_FRAMEBUFFER, current_->framebuffer);
    glViewport(0, 0, current_->width, current_->height);
    pass->render(scene, *current_);
  }
}

void FrameRenderer::endFrame() {
  assert(current_ && "endFrame called without beginFrame");
  last_ = current_;
  current_.reset();
  // Recorded here rather than in renderFrameIfChanged, so frames drawn through the other calls
  // count as the last one too.
  lastClear_ = clear_.color;
  lastClearEnabled_ = clear_.enabled;
  invalidated_ = false;
}

void FrameRenderer::renderFrame(Scene& scene, const FrameTarget& target) {
  beginFrame(target);
  render(scene);
  endFrame();
}

bool FrameRenderer::renderFrameIfChanged(Scene& scene, const FrameTarget& target,
                                         WorldOnlyChange worldOnly) {
  const bool defaultPasses = passes_.size() == 2 && passes_[0] == &world_ && passes_[1] == &ui_;
  const bool sameTarget = last_ && last_->framebuffer == target.framebuffer &&
                          last_->width == target.width && last_->height == target.height;
  const bool sameClear =
      clear_.enabled == lastClearEnabled_ && (!clear_.enabled || clear_.color == lastClear_);
  // A frame with cameras is drawn, and so is the first one after it: what they drew must go.
  const bool cameras = WorldRenderer::hasCameras(scene);
  const bool camerasBefore = lastHadCameras_;
  lastHadCameras_ = cameras;
  if (invalidated_ || !defaultPasses || !sameTarget || !sameClear || cameras != camerasBefore) {
    renderFrame(scene, target);
    return true;
  }
  // Without cameras the 3D pass draws nothing, and with them it may show its last pictures
  // again: then the UI can be built before the target is touched and judged on its own.
  if (cameras && !world_.prepareFrame(scene, target)) {
    if (worldOnly == WorldOnlyChange::Hold) {
      ui_.build(scene);
      if (ui_.sameAsLastSubmitted()) {
        world_.discardPrepared();
        return false;
      }
    }
    // The 3D pass goes first: a render texture it makes now is what the UI's pictures show.
    renderFrame(scene, target);
    return true;
  }
  ui_.build(scene);
  if (ui_.sameAsLastSubmitted()) {
    world_.discardPrepared();
    return false;
  }
  beginFrame(target);
  world_.render(scene, target);
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glViewport(0, 0, target.width, target.height);
  ui_.submit();
  endFrame();
  return true;
}

std::optional<Texture> FrameRenderer::readPixels() const {
  if (!last_) return std::nullopt;
  return readFramebuffer(last_->width, last_->height);
}

bool FrameRenderer::writeScreenshot(const std::filesystem::path& file, std::string* error) const {
  const std::optional<Texture> pixels = readPixels();
  if (!pixels) {
    if (error) *error = "no frame to read back";
    return false;
  }
  return writePngFile(*pixels, file, error);
}

}  // namespace habitaro
