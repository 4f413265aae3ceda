#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/rigid_transform_2d.h"
#include "platform/ui/color.h"
#include "platform/ui/rect.h"

namespace habitaro {

// One corner of a quad as the UI shader reads it.
struct UiVertex {
  float x, y;                    // framebuffer pixels, origin bottom-left
  float u, v;                    // texture coordinates
  std::uint8_t r, g, b, a;       // straight (not premultiplied) colour
  float shapeX, shapeY;          // position relative to the shape's centre, in its own pixels
                                 // (before any rotation)
  float halfWidth, halfHeight;   // half the shape's size, in pixels
  float radius;                  // corner radius in pixels
  float minU, minV, maxU, maxV;  // texture coordinates are clamped to these (an atlas entry)
  std::uint32_t kind;            // QuadKind
};

// How the fragment shader fills a quad.
enum class QuadKind : std::uint32_t {
  Solid = 0,    // the colour, cut to the (rounded) shape with an anti-aliased edge
  Picture = 1,  // an RGBA texture tinted by the colour, cut to the shape like Solid
  Glyph = 2,    // the colour times a glyph's texels (white with its coverage as alpha), unshaped
};

// Pixels a draw call may touch; `enabled` false means the whole framebuffer.
struct ScissorBox {
  bool enabled = false;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  friend bool operator==(const ScissorBox&, const ScissorBox&) = default;
};

// A run of quads drawn with one call: the same scissor and the same texture.
struct DrawCommand {
  std::uint32_t firstQuad = 0;
  std::uint32_t quadCount = 0;
  ScissorBox scissor;
  unsigned texture = 0;  // 0 while only solid quads are in it

  friend bool operator==(const DrawCommand&, const DrawCommand&) = default;
};

// The quads of one frame on the CPU, in draw order, cut into draw commands. A new command begins
// only when the scissor changes or a quad needs another texture than the command's (solid quads
// need none and join any command); GL submission is UiPipeline's part.
//
// Quads are given as axis-aligned rects and placed by the current transform (setTransform): it
// moves their corners only, while the shape coordinates stay in the unrotated rect, so rounded
// corners turn with the quad. Changing the transform never opens a command.
class QuadBatch {
 public:
  void clear(int framebufferWidth, int framebufferHeight);
  void setScissor(const ScissorBox& scissor);
  // Where the quads added from now on go: the identity after clear().
  void setTransform(const RigidTransform2D& transform);
  // The area quads are drawn in now (the scissor, or the framebuffer): anything outside is culled.
  const Rect& visibleArea() const { return visible_; }
  // Whether `rect`, placed by the current transform, reaches into the visible area.
  bool visible(const Rect& rect) const {
    return (rotated_ ? transform_.bounds(rect) : rect).overlaps(visible_);
  }

  // A solid or picture quad filling `shape` (pixels) with rounded corners of `radius`. The quad
  // is grown by a pixel on each side so the anti-aliased edge has room; `uv` (texture
  // coordinates at shape.min and shape.max) is stretched with it and clamped to `bounds` when
  // sampled. `texture` is the GL texture of a picture (0 for Solid).
  void addShape(const Rect& shape, const Rect& uv, const Rect& bounds, const Color& color,
                float radius, QuadKind kind, unsigned texture);
  // A glyph quad exactly as given: `uv` at quad.min and quad.max, in the atlas page `texture`.
  void addGlyph(const Rect& quad, const Rect& uv, const Color& color, unsigned texture);

  const std::vector<UiVertex>& vertices() const { return vertices_; }
  const std::vector<DrawCommand>& commands() const { return commands_; }
  std::uint32_t quadCount() const { return static_cast<std::uint32_t>(vertices_.size() / 4); }

  // The same framebuffer size, quads and draw commands: the same pixels drawn from the same
  // textures.
  friend bool operator==(const QuadBatch& a, const QuadBatch& b);

 private:
  DrawCommand& commandFor(unsigned texture);
  void push(DrawCommand& command, const Rect& quad, const Rect& uv, const Rect& bounds,
            const Color& color, const Rect& shape, float radius, QuadKind kind);

  Rect screen_;
  Rect visible_;
  ScissorBox scissor_;
  RigidTransform2D transform_;
  bool rotated_ = false;  // transform_ is not the identity
  std::vector<UiVertex> vertices_;
  std::vector<DrawCommand> commands_;
};

}  // namespace habitaro
