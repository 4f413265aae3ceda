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
  void resolveInto(GLuint destination) const;
};

}  // namespace habitaro
