/*
 * Holds the GLSL ES 3.00 sources of one program that can draw solid, textured and round-cornered
 * quads in the same batch, because kind, shape and texture bounds travel with each vertex.
 */
#include "platform/render/ui_shader.h"

#include "platform/render/gl_program.h"

namespace habitaro {

namespace {

// Maps pixels to clip space without flipping y: in an 800 by 600 viewport, (400, 300) lands on (0,
// 0) and (0, 0) on (-1, -1), the bottom left corner. aKind is passed flat because integers cannot
// be interpolated.
constexpr const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
layout(location = 4) in float aRadius;
layout(location = 5) in vec4 aBounds;
layout(location = 6) in uint aKind;
uniform vec2 uViewport;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
out float vRadius;
out vec4 vBounds;
flat out uint vKind;
void main() {
  gl_Position = vec4(aPosition / uViewport * 2.0 - 1.0, 0.0, 1.0);
  vUv = aUv;
  vColor = aColor;
  vShape = aShape;
  vRadius = aRadius;
  vBounds = aBounds;
  vKind = aKind;
}
)";

// One texture read per pixel, taken before any branch (uniform control flow, so its implicit
// derivatives are defined); a software rasteriser runs every branch anyway.
constexpr const char* kFragmentShader = R"(#version 300 es
precision highp float;
precision highp int;
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
in float vRadius;
in vec4 vBounds;
flat in uint vKind;
out vec4 fragColor;
void main() {
  vec4 texel = texture(uTexture, clamp(vUv, vBounds.xy, vBounds.zw));
  vec4 color = vColor;
  if (vKind != 0u) color *= texel;
  if (vKind != 2u) {
    // Signed distance to the rounded rectangle, in pixels; half a pixel either side of the edge
    // blends from covered to empty.
    vec2 q = abs(vShape.xy) - vShape.zw + vRadius;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vRadius;
    color.a *= clamp(0.5 - d, 0.0, 1.0);
  }
  fragColor = vec4(color.rgb * color.a, color.a);
}
)";

}  // namespace

// Kind 0 ignores the texture and kind 2 skips the rounded edge. A pixel exactly on that edge keeps
// half its alpha. Colours come out premultiplied, so blending needs a source factor of one.
GlProgram buildUiShader() {
  return buildGlProgram("UI shader", kVertexShader, kFragmentShader);
}

}  // namespace habitaro
