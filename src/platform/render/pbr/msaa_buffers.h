#pragma once

#include <GLES3/gl3.h>

#include "platform/render/pbr/gpu_garbage.h"

namespace habitaro {

// A multisampled colour (RGBA8) and depth buffer that cameras draw into, resolved into the
// destination afterwards. Plain names: the owner gives them back (release) to its garbage.
struct MsaaBuffers {
  GLuint framebuffer = 0;
  GLuint color = 0;
  GLuint depth = 0;
  int width = 0;
  int height = 0;
  int samples = 0;

  // (Re)allocates for the size and sample count unless they are already so; throws GlesError
  // when the framebuffer cannot be completed.
  void ensure(int width, int height, int samples, GpuGarbage& garbage);
  void release(GpuGarbage& garbage);
  // Copies the resolved colour into `destination` (same size), leaving it bound for drawing.
  // Only into a framebuffer that canResolveInto() accepts: GLES refuses any other.
  void resolveInto(GLuint destination) const;
  // Whether `destination` can take the resolve: a single-sampled, linear RGBA8 colour buffer, the
  // format of ours, as GLES asks of a multisample resolve. A window's surface (framebuffer 0) is
  // never taken to be one: it may have no alpha, 16 bits, or RGBA8 in an order of its own, and
  // its sizes do not say which.
  static bool canResolveInto(GLuint destination);
};

}  // namespace habitaro
