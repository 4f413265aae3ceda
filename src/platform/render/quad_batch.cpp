/*
 * Collects one frame's quads as vertices and draw commands. After clear(), setScissor() and
 * setTransform() set the state that later quads take; addShape() and addGlyph() first cull against
 * the visible area, then get a command from commandFor() and append four vertices through push().
 * Each command covers a consecutive run of quads, so adding order is drawing order.
 */
#include "platform/render/quad_batch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/common.hpp>

#include "platform/render/pixel_rect.h"

namespace habitaro {

namespace {

std::uint8_t toByte(float channel) {
  // Clamping first keeps 1.2 at 255 instead of wrapping in the byte; 0.5 gives 127.5, which rounds
  // to 128.
  return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

Rect scissorArea(const ScissorBox& box) {
  return PixelRect{box.x, box.y, box.width, box.height}.toRect();
}

}  // namespace

bool operator==(const QuadBatch& a, const QuadBatch& b) {
  // UiVertex has no padding (every member is 4 bytes, the colour four bytes in one), so its
  // bytes are its value.
  static_assert(sizeof(UiVertex) == 15 * 4);
  return a.screen_ == b.screen_ && a.commands_ == b.commands_ &&
         a.vertices_.size() == b.vertices_.size() &&
         std::memcmp(a.vertices_.data(), b.vertices_.data(),
                     a.vertices_.size() * sizeof(UiVertex)) == 0;
}

void QuadBatch::clear(int framebufferWidth, int framebufferHeight) {
  vertices_.clear();
  commands_.clear();
  screen_ = {{0.0f, 0.0f},
             {static_cast<float>(framebufferWidth), static_cast<float>(framebufferHeight)}};
  visible_ = screen_;
  // Reset together with visible_, because setScissor() returns early on an equal box and relies on
  // the two matching.
  scissor_ = {};
  setTransform({});
}

void QuadBatch::setTransform(const RigidTransform2D& transform) {
  transform_ = transform;
  rotated_ = !transform.isIdentity();
}

void QuadBatch::setScissor(const ScissorBox& scissor) {
  if (scissor == scissor_) return;
  scissor_ = scissor;
  visible_ = scissor.enabled ? scissorArea(scissor) : screen_;
}

DrawCommand& QuadBatch::commandFor(unsigned texture) {
  if (!commands_.empty()) {
    DrawCommand& last = commands_.back();
    // Only the last command may be joined, or quads would be drawn out of order. Solid, texture 5,
    // solid, texture 7 gives two commands: the first takes on 5 at the second quad, and 7 opens
    // another.
    if (last.scissor == scissor_ &&
        (texture == 0 || last.texture == 0 || last.texture == texture)) {
      if (texture != 0) last.texture = texture;
      return last;
    }
  }
  DrawCommand command;
  command.firstQuad = quadCount();
  command.scissor = scissor_;
  command.texture = texture;
  commands_.push_back(command);
  return commands_.back();
}

void QuadBatch::addShape(const Rect& shape, const Rect& uv, const Rect& bounds, const Color& color,
                         float radius, QuadKind kind, unsigned texture) {
  constexpr float kGrow = 1.0f;
  const Rect quad{shape.min - kGrow, shape.max + kGrow};
  if (!visible(quad)) return;
  // A shape 100 pixels wide with u from 0 to 1 has 0.01 per pixel, so the grown quad runs from
  // -0.01 to 1.01. The lower limit avoids dividing by zero for an empty shape.
  const glm::vec2 uvPerPixel = (uv.max - uv.min) / glm::max(shape.size(), glm::vec2(1e-6f));
  const Rect grownUv{uv.min - uvPerPixel * kGrow, uv.max + uvPerPixel * kGrow};
  DrawCommand& command = commandFor(kind == QuadKind::Solid ? 0 : texture);
  push(command, quad, grownUv, bounds, color, shape, radius, kind);
}

void QuadBatch::addGlyph(const Rect& quad, const Rect& uv, const Color& color, unsigned texture) {
  if (!visible(quad)) return;
  // Glyphs arrive with v flipped (uv.min.y above uv.max.y), while clamping needs ordered limits.
  const Rect bounds{glm::min(uv.min, uv.max), glm::max(uv.min, uv.max)};
  push(commandFor(texture), quad, uv, bounds, color, quad, 0.0f, QuadKind::Glyph);
}

void QuadBatch::push(DrawCommand& command, const Rect& quad, const Rect& uv, const Rect& bounds,
                     const Color& color, const Rect& shape, float radius, QuadKind kind) {
  const glm::vec2 centre = shape.center();
  const glm::vec2 half = shape.size() * 0.5f;
  const std::uint8_t r = toByte(color.r);
  const std::uint8_t g = toByte(color.g);
  const std::uint8_t b = toByte(color.b);
  const std::uint8_t a = toByte(color.a);
  const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (const auto& corner : corners) {
    const glm::vec2 local{corner[0] ? quad.max.x : quad.min.x, corner[1] ? quad.max.y : quad.min.y};
    const glm::vec2 placed = rotated_ ? transform_.apply(local) : local;
    // Shape coordinates come from the unplaced corner: for a shape 10 pixels wide, grown by one,
    // they run from -6 to 6 with a half width of 5.
    vertices_.push_back({placed.x, placed.y, corner[0] ? uv.max.x : uv.min.x,
                         corner[1] ? uv.max.y : uv.min.y, r, g, b, a, local.x - centre.x,
                         local.y - centre.y, half.x, half.y, radius, bounds.min.x, bounds.min.y,
                         bounds.max.x, bounds.max.y, static_cast<std::uint32_t>(kind)});
  }
  ++command.quadCount;
}

}  // namespace habitaro
