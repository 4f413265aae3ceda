/*
 * Holds the GLSL sources for making and showing a contact shadow, and builds each vertex and
 * fragment pair into a linked program. ContactShadows::render draws meshes with the slab program,
 * then runs the blur program twice, and ContactShadows::draw lays the result on the floor with the
 * third. Each constructor looks up its uniform locations once, so later code sets uniforms through
 * the stored members. A current GLES 3 context is needed before any of them is constructed.
 */
#include "platform/render/pbr/contact_shadow_program.h"

#include <string>

#include "platform/render/gl_program.h"

namespace habitaro {

namespace {

// The #version line must come first in the source, so the raw string opens with it directly. A
// vertex that uModel takes to (0.5, 0.25, -0.5) lands at clip position (0.5, -0.5) with height
// 0.25; the fragment shader then picks band sqrt(0.25) * 4 = 2 and writes nearness 0.75 there.
constexpr const char* kSlabVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
out float vHeight;
void main() {
  vec4 p = uModel * vec4(aPosition, 1.0);
  vHeight = p.y;
  // Seen straight from below: no depth, the blending keeps the nearest part.
  gl_Position = vec4(p.x, p.z, 0.0, 1.0);
}
)";

// Four bands of height, one a channel, each blurred by its own width later: a part's shadow
// softens the higher it is.
constexpr const char* kSlabFragment = R"(#version 300 es
precision highp float;
in float vHeight;
out vec4 fragColor;
void main() {
  if (vHeight >= 1.0) discard;
  float nearness = clamp(1.0 - vHeight, 0.0, 1.0);
  // Narrower bands near the floor, where the shadow changes most: band k holds the heights from
  // (k/4)^2 to ((k+1)/4)^2 of the slab.
  int band = int(clamp(sqrt(max(vHeight, 0.0)) * 4.0, 0.0, 3.0));
  vec4 bands = vec4(0.0);
  bands[band] = nearness;
  // The bands above hold it too, faintly and as near as their middles: besides its own shadow a
  // part casts a wider, paler one, as the light from low over the floor reaches under it less.
  for (int k = band + 1; k < 4; ++k) {
    float middle = (float(k) + 0.5) / 4.0;
    bands[k] = (1.0 - middle * middle) * 0.3;
  }
  fragColor = bands;
}
)";

// A triangle over the whole target.
constexpr const char* kFullTargetVertex = R"(#version 300 es
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Taps outside the picture read as nothing: its border is kept empty, so nothing is cut off.
// The last pass keeps, at each texel, the darkest of the four bands.
constexpr const char* kBlurFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uSource;
uniform ivec2 uStep;
uniform int uRadius;
uniform vec4 uWeights[MAX_RADIUS + 1];
uniform bool uCombine;
out vec4 fragColor;
void main() {
  ivec2 here = ivec2(gl_FragCoord.xy);
  ivec2 size = textureSize(uSource, 0);
  vec4 sum = vec4(0.0);
  for (int i = -uRadius; i <= uRadius; ++i) {
    ivec2 at = here + uStep * i;
    if (all(greaterThanEqual(at, ivec2(0))) && all(lessThan(at, size)))
      sum += uWeights[abs(i)] * texelFetch(uSource, at, 0);
  }
  fragColor = uCombine ? vec4(max(max(sum.x, sum.y), max(sum.z, sum.w)), 0.0, 0.0, 1.0) : sum;
}
)";

// Positions arrive in world space, so no model matrix is needed. Locations 0 and 1 must match the
// FloorVertex attributes the ContactShadows constructor sets up.
constexpr const char* kFloorVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aPicture;
uniform mat4 uViewProjection;
out vec2 vPicture;
void main() {
  vPicture = aPicture;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Only alpha matters under the blending draw() sets, which scales the floor's colour by one minus
// it: strength 0.7 and shade 1 leave 30% of the colour.
constexpr const char* kFloorFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uShadow;
uniform float uStrength;
in vec2 vPicture;
out vec4 fragColor;
void main() {
  float shade = texture(uShadow, vPicture).r;
  fragColor = vec4(0.0, 0.0, 0.0, uStrength * shade);
}
)";

std::string blurFragment() {
  // GLSL cannot see the C++ constant, so its value is written into the array size, giving 48 + 1
  // weights. Only the first occurrence is replaced, so the shader may use the name just once.
  std::string source = kBlurFragment;
  const std::string name = "MAX_RADIUS";
  source.replace(source.find(name), name.size(), std::to_string(ShadowBlurProgram::kMaxRadius));
  return source;
}

}  // namespace

ShadowSlabProgram::ShadowSlabProgram()
    : program(buildGlProgram("contact shadow slab shader", kSlabVertex, kSlabFragment)),
      model(glGetUniformLocation(program.get(), "uModel")) {}

// The string from blurFragment() lives until the build call returns, which keeps its c_str()
// valid. The uWeights location is that of element 0, from which render() uploads radius + 1
// entries.
ShadowBlurProgram::ShadowBlurProgram()
    : program(
          buildGlProgram("contact shadow blur shader", kFullTargetVertex, blurFragment().c_str())),
      step(glGetUniformLocation(program.get(), "uStep")),
      radius(glGetUniformLocation(program.get(), "uRadius")),
      weights(glGetUniformLocation(program.get(), "uWeights")),
      combine(glGetUniformLocation(program.get(), "uCombine")) {
  // glUniform1i writes to the program in use, so it is bound first. Unit 0 is the one render()
  // activates before binding a source.
  glUseProgram(program.get());
  glUniform1i(glGetUniformLocation(program.get(), "uSource"), 0);
}

ShadowFloorProgram::ShadowFloorProgram()
    : program(buildGlProgram("contact shadow shader", kFloorVertex, kFloorFragment)),
      viewProjection(glGetUniformLocation(program.get(), "uViewProjection")),
      strength(glGetUniformLocation(program.get(), "uStrength")) {
  glUseProgram(program.get());
  glUniform1i(glGetUniformLocation(program.get(), "uShadow"), 0);
}

}  // namespace habitaro
