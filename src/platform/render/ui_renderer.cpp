#include "platform/render/ui_renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include <glm/common.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/pixel_rect.h"
#include "platform/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/grid_layout_group.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_kind.h"

namespace habitaro {

namespace {

using WallClock = std::chrono::steady_clock;

double millisecondsSince(WallClock::time_point start) {
  return std::chrono::duration<double, std::milli>(WallClock::now() - start).count();
}

// The pixels whose centres lie in `rect` (min inclusive, max exclusive), cut to `outer`.
ScissorBox clipTo(const ScissorBox& outer, const Rect& rect, int width, int height) {
  int x0 = static_cast<int>(std::ceil(rect.min.x - 0.5f));
  int y0 = static_cast<int>(std::ceil(rect.min.y - 0.5f));
  int x1 = static_cast<int>(std::ceil(rect.max.x - 0.5f));
  int y1 = static_cast<int>(std::ceil(rect.max.y - 0.5f));
  if (outer.enabled) {
    x0 = std::max(x0, outer.x);
    y0 = std::max(y0, outer.y);
    x1 = std::min(x1, outer.x + outer.width);
    y1 = std::min(y1, outer.y + outer.height);
  } else {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width);
    y1 = std::min(y1, height);
  }
  return {true, x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

// The angle of `rotation` about the z axis (its twist about z), counter-clockwise in radians.
float zAngle(const glm::quat& rotation) {
  return 2.0f * std::atan2(rotation.z, rotation.w);
}

// The largest rect of width:height proportions inside `outer`, centred in it.
Rect fitted(const Rect& outer, int width, int height) {
  const glm::vec2 size = outer.size();
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  glm::vec2 fit = size;
  if (size.x / std::max(size.y, 1e-6f) > aspect) {
    fit.x = size.y * aspect;
  } else {
    fit.y = size.x / aspect;
  }
  const glm::vec2 min = outer.center() - fit * 0.5f;
  return {min, min + fit};
}

// A corner radius in canvas units as pixels of `rect`, at most half its shorter side.
float cornerRadiusIn(const Rect& rect, float canvasRadius, glm::vec2 scale) {
  const float limit = std::min(rect.width(), rect.height()) * 0.5f;
  return std::clamp(canvasRadius * std::min(scale.x, scale.y), 0.0f, limit);
}

// The whole of a picture, in picture coordinates.
constexpr Rect kWholeUv{{0.0f, 0.0f}, {1.0f, 1.0f}};

// Picture coordinates (corners at the rect's min and max) to the texture the picture is in.
Rect inTexture(const PictureTexture& picture, const Rect& uv) {
  return {picture.uvOffset + uv.min * picture.uvScale, picture.uvOffset + uv.max * picture.uvScale};
}

}  // namespace

UiRenderer::UiRenderer(const UiRendererSettings& settings)
    : settings_(settings),
      atlas_(settings.atlasPageSize, settings.atlasPages),
      textures_(atlas_, settings.atlasPictureSide),
      text_(settings.fonts, atlas_) {}

UiRenderer::~UiRenderer() = default;

void UiRenderer::render(Scene& scene, const FrameTarget&) {
  build(scene);
  submit();
}

void UiRenderer::build(Scene& scene) {
  stats_ = {};
  width_ = std::max(scene.screen().width, 1);
  height_ = std::max(scene.screen().height, 1);
  frameTime_ = scene.time().time;
  textures_.collectGarbage();
  atlas_.beginFrame();

  const WallClock::time_point build = WallClock::now();
  batch_.clear(width_, height_);
  clips_ = {};
  DrawState outside;
  outside.frame.local = {glm::vec2(0.0f),
                         glm::vec2(static_cast<float>(width_), static_cast<float>(height_))};
  for (std::size_t i = 0; i < scene.rootCount(); ++i)
    drawTree(scene.root(i), outside);
  text_.endFrame();
  stats_.buildMilliseconds = millisecondsSince(build);
}

void UiRenderer::submit() {
  const WallClock::time_point submit = WallClock::now();
  pipeline_.draw(batch_, width_, height_, stats_);
  stats_.submitMilliseconds = millisecondsSince(submit);
  // The next build() starts by clearing batch_, so the two can trade places.
  std::swap(batch_, submitted_);
  submittedAtlasGeneration_ = atlas_.generation();
  submittedAny_ = true;
}

bool UiRenderer::sameAsLastSubmitted() const {
  if (!submittedAny_ || stats_.textureUploads > 0 || stats_.glyphUploads > 0 ||
      atlas_.generation() != submittedAtlasGeneration_) {
    return false;
  }
  return batch_ == submitted_;
}

void UiRenderer::drawTree(const GameObject& top, const DrawState& outside) {
  std::vector<PendingDraw> pending{{&top, outside}};
  while (!pending.empty()) {
    PendingDraw next = std::move(pending.back());
    pending.pop_back();
    if (drawObject(*next.object, next.state)) queueChildren(*next.object, next.state, pending);
  }
}

bool UiRenderer::drawObject(const GameObject& object, DrawState& state) {
  if (!object.activeInHierarchy()) return false;
  ++stats_.objectsWalked;
  // One look at the components for what changes the walk below: a rect or a graphic is none of
  // these (see WidgetKind), anything else is asked.
  const Canvas* ownCanvas = nullptr;
  const InputField* ownField = nullptr;
  for (std::size_t i = 0; i < object.componentCount(); ++i) {
    const Component& component = object.component(i);
    if (component.isDestroyed()) continue;
    const WidgetTraits traits = widgetTraits(component);
    if (traits.kind != WidgetKind::Other) continue;
    if (traits.scrollRect) {
      clips_.add(static_cast<const ScrollRect&>(component));
    } else if (traits.canvas) {
      if (!ownCanvas) ownCanvas = &static_cast<const Canvas&>(component);
    } else if (traits.inputField) {
      if (!ownField) ownField = &static_cast<const InputField&>(component);
    }
  }
  if (ownCanvas) {
    if (!ownCanvas->enabled()) return false;
    state.canvas = ownCanvas;
    state.mapping = CanvasMapping::of(*ownCanvas);
    state.frame = canvasFrame(*ownCanvas);
  }
  if (ownField) state.field = ownField;
  const RectTransform* rect = state.canvas ? rectTransformOf(object) : nullptr;
  if (rect && !ownCanvas) {
    state.frame = rect->frameIn(state.frame);
    const glm::quat& rotation = object.transform().localRotation();
    if (rotation.z != 0.0f) {
      const glm::vec2 pivot = state.mapping.toScreen(state.frame.origin);
      state.transform =
          state.transform.after(RigidTransform2D::rotationAbout(pivot, zAngle(rotation)));
    }
  }
  if (rect && clips_.clips(object)) {
    const Rect onScreen = state.mapping.toScreen(state.frame.canvasRect());
    state.scissor = clipTo(state.scissor, state.transform.bounds(onScreen), width_, height_);
    // Nested viewports only cut it further: nothing in this subtree can draw.
    if (state.scissor.width == 0 || state.scissor.height == 0) return false;
  }
  if (state.canvas) {
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
      const Component& component = object.component(i);
      if (component.isDestroyed() || !component.enabled()) continue;
      const WidgetTraits traits = widgetTraits(component);
      if (traits.graphic) drawGraphic(static_cast<const Graphic&>(component), traits.kind, state);
    }
  }
  return true;
}

// For the items of a grid, the rows that can meet `clip` (screen pixels) are told by the grid
// itself instead of a rect test for each item; nullopt where it cannot tell or the content is
// turned.
static std::optional<GridLayoutGroup::ChildRange> gridRowsMeeting(const GameObject& content,
                                                                  const Rect& clip,
                                                                  const RigidTransform2D& turn,
                                                                  const CanvasMapping& mapping,
                                                                  const RectFrame& frame) {
  if (turn.xAxis != glm::vec2(1.0f, 0.0f) || turn.yAxis != glm::vec2(0.0f, 1.0f)) {
    return std::nullopt;
  }
  const auto* grid = content.getComponent<GridLayoutGroup>();
  if (!grid || !grid->enabled() || grid->isDestroyed()) return std::nullopt;
  const auto toLocal = [&](glm::vec2 screen) {
    const glm::vec2 canvas = (screen - turn.offset - mapping.origin) / mapping.scale;
    return (canvas - frame.origin) / frame.scale;
  };
  const glm::vec2 a = toLocal(clip.min);
  const glm::vec2 b = toLocal(clip.max);
  return grid->childrenMeeting(Rect{glm::min(a, b), glm::max(a, b)}, frame.local);
}

void UiRenderer::queueChildren(const GameObject& object, const DrawState& state,
                               std::vector<PendingDraw>& pending) {
  if (!state.canvas || !state.scissor.enabled || !clips_.holdsItems(object)) {
    for (std::size_t i = object.childCount(); i-- > 0;)
      pending.push_back({&object.child(i), state});
    return;
  }
  // The items of a scroll view: those wholly outside the clip are skipped unwalked. Their quads
  // would reach a pixel further for the anti-aliased edge (QuadBatch::addShape), so the clip
  // does too.
  const Rect scissor =
      PixelRect{state.scissor.x, state.scissor.y, state.scissor.width, state.scissor.height}
          .toRect();
  const Rect clip{scissor.min - 1.0f, scissor.max + 1.0f};
  std::size_t first = 0;
  std::size_t last = object.childCount();
  if (const auto range =
          gridRowsMeeting(object, clip, state.transform, state.mapping, state.frame)) {
    stats_.itemsSkipped += last - (range->last - range->first);
    first = range->first;
    last = range->last;
  }
  for (std::size_t i = last; i-- > first;) {
    const GameObject& child = object.child(i);
    if (const std::optional<Rect> item = itemRect(child, state.frame)) {
      const Rect onScreen = state.mapping.toScreen(*item);
      if (!state.transform.bounds(onScreen).overlaps(clip)) {
        ++stats_.itemsSkipped;
        continue;
      }
    }
    pending.push_back({&child, state});
  }
}

void UiRenderer::drawGraphic(const Graphic& graphic, WidgetKind kind, const DrawState& state) {
  if (graphic.color.a <= 0.0f || !rectTransformOf(graphic.gameObject())) return;
  const RectFrame& frame = state.frame;
  const float canvasScale = state.mapping.scale;
  const Rect rect = state.mapping.toScreen(frame.canvasRect());
  batch_.setScissor(state.scissor);
  batch_.setTransform(state.transform);
  if (rect.width() <= 0.0f || rect.height() <= 0.0f || !batch_.visible(rect)) return;
  const glm::vec2 scale = glm::abs(frame.scale) * canvasScale;

  // The three graphics by their kind; subclasses of them (Other) by asking.
  const auto as = [&]<class T>(WidgetKind known) -> const T* {
    if (kind == known) return static_cast<const T*>(&graphic);
    return kind == WidgetKind::Other ? dynamic_cast<const T*>(&graphic) : nullptr;
  };
  if (const auto* text = as.template operator()<Text>(WidgetKind::Text)) {
    const int pixelSize = static_cast<int>(std::lround(text->fontSize * scale.y));
    if (state.field && state.field->textComponent.get() == text) {
      const int caretWidth =
          std::max(1, static_cast<int>(std::lround(FieldTextDrawer::kCaretWidth * scale.x)));
      fields_.draw(*text, *state.field, pixelSize, caretWidth, rect, frameTime_, text_, batch_,
                   stats_);
      return;
    }
    text_.draw(text->text, pixelSize, text->alignment, text->color, rect, batch_, stats_);
    return;
  }
  if (const auto* image = as.template operator()<Image>(WidgetKind::Image)) {
    drawPicture(image->sprite, kWholeUv, image->preserveAspect, rect, image->color,
                image->cornerRadius, scale);
    return;
  }
  if (const auto* raw = as.template operator()<RawImage>(WidgetKind::RawImage)) {
    drawPicture(raw->texture, raw->uvRect, false, rect, raw->color, raw->cornerRadius, scale);
  }
}

void UiRenderer::drawPicture(const std::shared_ptr<const Texture>& texture, const Rect& uv,
                             bool preserveAspect, const Rect& rect, const Color& color,
                             float cornerRadius, glm::vec2 scale) {
  float radius = cornerRadiusIn(rect, cornerRadius, scale);
  PictureTexture picture;
  if (const GLuint onGpu = texture && gpuPictures_ ? gpuPictures_->textureOf(*texture) : 0) {
    picture.texture = onGpu;
  } else {
    picture = textures_.textureFor(texture, stats_.textureUploads);
  }
  if (picture.texture == 0) {
    batch_.addShape(rect, kWholeUv, kWholeUv, color, radius, QuadKind::Solid, 0);
    return;
  }
  Rect shape = rect;
  if (preserveAspect) {
    // The cache only takes whole textures and render textures have a size, so both sides are
    // positive here.
    shape = fitted(rect, texture->width, texture->height);
    radius = std::min(radius, std::min(shape.width(), shape.height()) * 0.5f);
  }
  batch_.addShape(shape, inTexture(picture, uv), picture.bounds, color, radius, QuadKind::Picture,
                  picture.texture);
}

}  // namespace habitaro
