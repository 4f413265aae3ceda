#pragma once

#include <memory>
#include <vector>

#include "platform/render/atlas_pages.h"
#include "platform/render/field_text_drawer.h"
#include "platform/render/font_set.h"
#include "platform/render/frame_stats.h"
#include "platform/render/gpu_pictures.h"
#include "platform/render/quad_batch.h"
#include "platform/render/render_pass.h"
#include "platform/render/rigid_transform_2d.h"
#include "platform/render/text_drawer.h"
#include "platform/render/texture_cache.h"
#include "platform/render/ui_pipeline.h"
#include "platform/ui/canvas_mapping.h"
#include "platform/ui/color.h"
#include "platform/ui/rect.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_clips.h"
#include "platform/ui/texture.h"
#include "platform/ui/widget_kind.h"

namespace habitaro {

class Canvas;
class GameObject;
class Graphic;
class InputField;
class Scene;

struct UiRendererSettings {
  FontSettings fonts;
  // The shared atlas of glyphs and small pictures: side of a page in texels, pages before it
  // starts afresh, and the largest picture side that goes into it.
  int atlasPageSize = 2048;
  int atlasPages = 3;
  int atlasPictureSide = 512;
};

// The UI pass of a frame (see FrameRenderer): draws a Scene's screen-space UI over whatever the
// passes before it left in the target, at the scene's screen size. Destroy it before its context.
//
// What is drawn: every enabled Canvas among the objects active in the hierarchy, and under it, in
// hierarchy order (parents before children, siblings in order, a later root over an earlier one),
// each enabled Image, RawImage and Text, in component order on one object. A disabled canvas
// hides its subtree. Graphics outside any canvas are not drawn. The viewports of ScrollRects clip
// their subtree (nested ones intersected), as they clip the pointer in EventSystem: pixels whose
// centres lie inside the viewport's rect. The items of a scroll view's content that lie wholly
// outside its viewport are skipped without a walk (see ScrollClips): a list costs what its
// visible items cost.
//
// Batching: glyphs and pictures up to settings.atlasPictureSide share atlas pages, so a page of
// cards is drawn with one call per scroll view (its scissor) plus one for what is around it; a
// larger picture or another atlas page opens a new call.
//
// - Image without a sprite: a rectangle of its colour, with rounded corners of cornerRadius
//   (canvas units) and anti-aliased edges. With a sprite: the picture tinted by the colour, cut
//   to the same rounded shape, fitted inside the rect keeping its proportions when preserveAspect.
// - RawImage: the uvRect part of its texture stretched over the rect, tinted, cut to rounded
//   corners of cornerRadius like Image; without a usable texture, a rectangle of its colour.
// - Text: see TextDrawer; the font size is in canvas units (pixels = fontSize * canvas scale).
//   The textComponent of an InputField on an object above it is drawn by FieldTextDrawer instead:
//   on one line, and with the blinking caret while the field is focused.
// Colours carry their alpha; a graphic of alpha 0 draws nothing.
//
// Rotation: an object's local rotation about z turns everything it draws and everything below it
// about its rect's pivot point, the turns of the objects above adding up (other axes and the
// canvas object's own rotation play no part). Rounded corners and glyphs turn with their quads;
// rotation costs no draw calls. Clipping stays axis-aligned: a rotated viewport clips to the
// box around it.
class UiRenderer : public RenderPass {
 public:
  // Needs a current GLES 3 context. Throws GlesError (shader, GL) or FontError (no main font).
  explicit UiRenderer(const UiRendererSettings& settings = {});
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;
  ~UiRenderer() override;

  // Draws the UI into `target` (bound) over what is there, blending: build() and submit().
  void render(Scene& scene, const FrameTarget& target) override;
  // The two halves of render(). build() walks the scene into this frame's quads (pictures and
  // glyphs it meets for the first time are uploaded on the way, drawing nothing); submit() draws
  // them into the bound target.
  void build(Scene& scene);
  void submit();
  // Whether the frame build() made would put on the screen exactly what the last submitted one
  // did: the same quads in the same draw commands, nothing uploaded on the way (an upload can
  // put new pixels under the same texture coordinates), the atlas not started afresh, the same
  // screen size.
  bool sameAsLastSubmitted() const;

  const FrameStats& stats() const { return stats_; }
  // Where pictures without pixels of their own are found (a render texture's stand-in, see
  // RenderTexture::asTexture); null: nowhere. Must outlive the frames drawn with it.
  void setGpuPictures(const GpuPictures* pictures) { gpuPictures_ = pictures; }

  TextDrawer& text() { return text_; }
  TextureCache& textures() { return textures_; }
  AtlasPages& atlas() { return atlas_; }

 private:
  struct DrawState {
    const Canvas* canvas = nullptr;
    CanvasMapping mapping;
    RectFrame frame;  // of the nearest rect on the way down (this object's, once known)
    ScissorBox scissor;
    RigidTransform2D transform;         // the rotations of the objects on the way down, in pixels
    const InputField* field = nullptr;  // the nearest input field on the way down
  };

  // An object still to be drawn, with the state its parent left.
  struct PendingDraw {
    const GameObject* object;
    DrawState state;
  };

  // Depth first in child order (the draw order), with a stack of its own: a tree can be deeper
  // than the call stack.
  void drawTree(const GameObject& top, const DrawState& outside);
  // Draws the object itself; false when nothing below it can draw. `state` becomes the state its
  // children are drawn in.
  bool drawObject(const GameObject& object, DrawState& state);
  // Queues the children that may draw, last first, so that they come off the stack in order.
  void queueChildren(const GameObject& object, const DrawState& state,
                     std::vector<PendingDraw>& pending);
  void drawGraphic(const Graphic& graphic, WidgetKind kind, const DrawState& state);
  // The `uv` part of `texture` tinted by `color` over `rect` (fitted inside it in the picture's
  // proportions when `preserveAspect`), its corners rounded by `cornerRadius` canvas units at
  // `scale`; a solid `rect` of `color` with those corners when the texture cannot be shown.
  void drawPicture(const std::shared_ptr<const Texture>& texture, const Rect& uv,
                   bool preserveAspect, const Rect& rect, const Color& color, float cornerRadius,
                   glm::vec2 scale);

  UiRendererSettings settings_;
  UiPipeline pipeline_;
  QuadBatch batch_;
  QuadBatch submitted_;  // the last frame submit() drew
  std::uint64_t submittedAtlasGeneration_ = 0;
  bool submittedAny_ = false;
  AtlasPages atlas_;
  TextureCache textures_;
  const GpuPictures* gpuPictures_ = nullptr;
  TextDrawer text_;
  FieldTextDrawer fields_;
  ScrollClips clips_;
  FrameStats stats_;
  int width_ = 0;
  int height_ = 0;
  double frameTime_ = 0.0;  // the scene's, for the caret's blink
};

}  // namespace habitaro
