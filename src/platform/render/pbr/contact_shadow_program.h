#pragma once

#include "platform/render/gl_handle.h"

namespace habitaro {

// The shaders of the contact shadow (ContactShadows), in the order a shadow is made and shown.
// Each throws GlesError when it does not build.

// Draws a model's meshes from below into its shadow picture, in four bands of height over the
// floor (one a channel, the lowest in red): what lies at the floor writes 1, what lies a slab's
// height above it or higher nothing, linearly between; each band above a part's own holds it
// too, paler. `uModel` takes mesh coordinates to the
// picture's: x and z across it (-1..1), y the height over the floor in slabs. Drawn with GL_MAX
// blending, so the part nearest the floor in each band wins at every texel.
struct ShadowSlabProgram {
  ShadowSlabProgram();

  GlProgram program;
  GLint model;
};

// One direction of a separable blur of the four bands into a picture of the same size, each band
// by its own kernel: `uStep` is one texel along the direction, `uRadius` the taps on each side,
// `uWeights[i]` the weight of the taps i texels away, one a band (at most kMaxRadius). With
// `uCombine` the darkest band goes into red alone.
struct ShadowBlurProgram {
  static constexpr int kMaxRadius = 48;

  ShadowBlurProgram();

  GlProgram program;
  GLint step, radius, weights, combine;
};

// A shadow picture laid on the floor as a quad (position, picture coordinates), darkening what
// is under it by `uStrength` times the picture.
struct ShadowFloorProgram {
  ShadowFloorProgram();

  GlProgram program;
  GLint viewProjection, strength;
};

}  // namespace habitaro
