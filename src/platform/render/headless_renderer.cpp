/*
 * Draws each scene frame into an offscreen framebuffer instead of a window.
 */
#include "platform/render/headless_renderer.h"

#include <algorithm>

#include "platform/scene.h"

namespace habitaro {

HeadlessRenderer::HeadlessRenderer(const FrameRendererSettings& settings) : frame_(settings) {}

void HeadlessRenderer::attach(Scene& scene) {
  scene.setRenderer([this](Scene& drawn) { render(drawn); });
}

void HeadlessRenderer::render(Scene& scene) {
  // A side of 0 is raised to 1, because OffscreenTarget throws for sizes below 1.
  target_.resize(std::max(scene.screen().width, 1), std::max(scene.screen().height, 1));
  frame_.renderFrame(scene, {target_.framebuffer(), target_.width(), target_.height()});
}

}  // namespace habitaro
