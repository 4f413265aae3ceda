#pragma once

#include <memory>
#include <optional>

#include "platform/ui/texture.h"

namespace habitaro {

class GlesContext;

// How a picture meets a target of other proportions: stretched over all of it, or scaled to
// cover it and cut to it around the centre (nothing is distorted; the overhanging edges go).
enum class ResizeFit { Stretch, CentreCrop };

// Scales pictures to an exact size on the GPU.
class PictureResizer {
 public:
  virtual ~PictureResizer() = default;
  // A new picture of exactly `width` x `height` pixels (rows bottom to top, straight alpha) made
  // from `source`; nullopt when the source has no whole pixel buffer, a size is not positive or
  // beyond the GPU's limits, or no GPU context can be had.
  virtual std::optional<Texture> resize(const Texture& source, int width, int height,
                                        ResizeFit fit) = 0;
};

// Resizes through an offscreen render target: the source is uploaded with a full mipmap chain and
// sampled trilinearly, so a large picture shrinks without aliasing, drawn once over a target of
// the wanted size with a 24-bit depth buffer, and its pixels are read back. Colours are filtered
// premultiplied, so transparent pixels do not darken their neighbours.
//
// The GPU state a frame relies on (the bound framebuffer, viewport, program, texture, vertex
// array, blending, scissor) is put back after each call, so it may run in the middle of the app's
// frame in the window's own context.
class GlPictureResizer final : public PictureResizer {
 public:
  // Where the drawing happens: in whatever GLES 3 context is current at each call (a window's),
  // or in one of the resizer's own, made on first use, for runs without a window; the context
  // that was current before is made current again after each call.
  enum class Context { Current, Own };

  explicit GlPictureResizer(Context context);
  GlPictureResizer(const GlPictureResizer&) = delete;
  GlPictureResizer& operator=(const GlPictureResizer&) = delete;
  ~GlPictureResizer() override;

  std::optional<Texture> resize(const Texture& source, int width, int height,
                                ResizeFit fit) override;

 private:
  struct GpuObjects;

  std::optional<Texture> draw(const Texture& source, int width, int height, ResizeFit fit);

  Context contextKind_;
  std::unique_ptr<GlesContext> ownContext_;
  // Made on first use in the context of the calls; only for Context::Own are they kept between
  // calls, as only that context is known to be the same at the next call.
  std::unique_ptr<GpuObjects> objects_;
};

}  // namespace habitaro
