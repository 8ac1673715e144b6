// The GLSL programs of the OpenGL device, kept apart from the code that drives them.
#pragma once

namespace stuntline::shaders {

// Desktop OpenGL 3.3 takes GLSL 3.30; the browser's WebGL 2 takes the same programs as
// GLSL ES 3.00, which needs its precisions said.
#ifdef __EMSCRIPTEN__
#define STUNTLINE_GLSL_VERSION \
  "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n"
#else
#define STUNTLINE_GLSL_VERSION "#version 330 core\n"
#endif

// Skinning, for the mesh programs (the shadow map's casters are posed alike on the CPU): a skinned vertex
// moves by the weighted sum of its joints' matrices (mat4x3: affine, 12 floats each, so 64 joints stay well
// inside the uniform room OpenGL 3.3 promises).
#define STUNTLINE_SKINNING                                                         \
  "layout(location = 3) in uvec4 aJoints;\n"                                       \
  "layout(location = 4) in vec4 aWeights;\n"                                       \
  "uniform int uSkinned;\n"                                                        \
  "uniform mat4x3 uJoints[64];\n"                                                  \
  "mat4x3 skinMatrix() {\n"                                                        \
  "  if (uSkinned == 0) return mat4x3(1.0);\n"                                     \
  "  return aWeights.x * uJoints[aJoints.x] + aWeights.y * uJoints[aJoints.y] +\n" \
  "         aWeights.z * uJoints[aJoints.z] + aWeights.w * uJoints[aJoints.w];\n"  \
  "}\n"

inline constexpr const char* kMeshVertex = STUNTLINE_GLSL_VERSION STUNTLINE_SKINNING R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uTiling;
uniform vec2 uFog;  // where the haze starts and where it is whole, metres ahead of the eye
uniform vec3 uLightDir;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
out vec3 vAmbient;  // the sky's light and the ground's bounce on this vertex
out float vLit;     // how squarely the sun falls on it, 0 to 1
out vec2 vUv;
out vec4 vLightPos;
out float vFog;  // how far into the haze, 0 to 1 over uFog (linear in depth, so exact per vertex)
// Surfaces tiled by size: the texture repeats every uTiling metres of the object's own
// (scaled) surface, projected along the face's main axis, so one texture fits a plank of
// any length and stays put on an object that moves.
vec2 tiledUv(vec2 meshUv) {
  if (uTiling <= 0.0) return vec2(meshUv.x, 1.0 - meshUv.y);
  vec3 scale = vec3(length(uModel[0].xyz), length(uModel[1].xyz), length(uModel[2].xyz));
  vec3 p = aPos * scale / uTiling;
  vec3 a = abs(aNormal);
  if (a.y >= a.x && a.y >= a.z) return vec2(p.x, p.z);
  if (a.x >= a.z) return vec2(p.z, -p.y);
  return vec2(p.x, -p.y);
}
// The light is worked out per vertex: the surfaces are lit by the sun and the sky alone
// (no highlights), which varies smoothly over a face, and it spares every pixel of the
// large surfaces that cover most of the screen the work on a software rasteriser.
void main() {
  mat4x3 skin = skinMatrix();
  vec4 world = uModel * vec4(skin * vec4(aPos, 1.0), 1.0);
  vec3 n = normalize(uNormalMat * (mat3(skin) * aNormal));
  vAmbient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vLit = max(dot(n, -uLightDir), 0.0);
  vUv = tiledUv(aUv);
  vLightPos = uLightViewProj * world;
  gl_Position = uViewProj * world;
  vFog = (gl_Position.w - uFog.x) / max(uFog.y - uFog.x, 1.0);
})";

// The mesh and scenery programs come in variants, chosen per draw by the lines
// `#define TEXTURED` (the surface colour times its texture) and `#define GHOST` (every other
// pixel discarded) put after the version line: the software rasteriser runs both sides of
// a branch on every pixel, and a program that may discard has its depth tested only after
// the pixel is shaded, so an untextured or solid surface is spared that work.
//
// Light and air, shared by the mesh and scenery programs: the sun's colour (its direction
// and the sky light from above with the ground's bounce came per vertex), the surface's
// colour and texture, and the haze that fades far things into the horizon's colour.
#define STUNTLINE_ATMOSPHERE                                    \
  "in vec3 vAmbient;\n"                                         \
  "in float vLit;\n"                                            \
  "in vec2 vUv;\n"                                              \
  "in float vFog;\n"                                            \
  "uniform sampler2D uTex;\n"                                   \
  "uniform vec4 uColor;\n"                                      \
  "uniform vec3 uLightColor;\n"                                 \
  "uniform vec3 uFogColor;\n"                                   \
  "out vec4 frag;\n"                                            \
  "vec3 fogged(vec3 c) {\n"                                     \
  "  return mix(c, uFogColor, clamp(vFog, 0.0, 1.0) * 0.92);\n" \
  "}\n"                                                         \
  "vec4 surfaceColour() {\n"                                    \
  "#ifdef TEXTURED\n"                                           \
  "  return uColor * texture(uTex, vUv);\n"                     \
  "#else\n"                                                     \
  "  return uColor;\n"                                          \
  "#endif\n"                                                    \
  "}\n"

inline constexpr const char* kMeshFragment = STUNTLINE_GLSL_VERSION STUNTLINE_ATMOSPHERE R"(
in vec4 vLightPos;
uniform sampler2DShadow uShadow;
uniform int uUseShadow;
void main() {
  float lit = vLit;
  float shade = 1.0;
  if (uUseShadow == 1 && lit > 0.0) {
    vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
    if (p.z < 1.0 && all(greaterThan(p.xy, vec2(0.0))) && all(lessThan(p.xy, vec2(1.0)))) {
      // One filtered tap: the compare is made on the 2 x 2 texels round the point and
      // blended between them, which softens the edge over about two texels.
      float bias = 0.0015 + 0.003 * (1.0 - lit);
      shade = texture(uShadow, vec3(p.xy, p.z - bias));
    }
  }
  vec4 base = surfaceColour();
  // A see-through colour (a ghost) is drawn on every other pixel only: the scene shows
  // through the rest, in one pass with no sorting.
#ifdef GHOST
  if (mod(floor(gl_FragCoord.x) + floor(gl_FragCoord.y), 2.0) < 1.0) discard;
#endif
  frag = vec4(fogged(base.rgb * (vAmbient + uLightColor * (lit * shade))), base.a);
})";

// Scenery and the track's bank: lit, textured and hazed as the mesh program does, with no
// shadow lookup (nothing near them casts one), which keeps the large far surfaces cheap
// on a software rasteriser.
inline constexpr const char* kSceneryFragment = STUNTLINE_GLSL_VERSION STUNTLINE_ATMOSPHERE R"(
void main() {
  vec4 base = surfaceColour();
  frag = vec4(fogged(base.rgb * (vAmbient + uLightColor * vLit)), base.a);
})";

#undef STUNTLINE_ATMOSPHERE

// Merged still scenery: world-space vertices with their own colours, lit and hazed as the
// scenery program does, with nothing per draw but the view.
inline constexpr const char* kBatchVertex = STUNTLINE_GLSL_VERSION R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec2 uFog;
uniform vec3 uLightDir;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
out vec3 vAmbient;
out float vLit;
out vec4 vColor;
out float vFog;
void main() {
  vAmbient = mix(uAmbientGround, uAmbientSky, aNormal.y * 0.5 + 0.5);
  vLit = max(dot(aNormal, -uLightDir), 0.0);
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
  vFog = (gl_Position.w - uFog.x) / max(uFog.y - uFog.x, 1.0);
})";

inline constexpr const char* kBatchFragment = STUNTLINE_GLSL_VERSION R"(
in vec3 vAmbient;
in float vLit;
in vec4 vColor;
in float vFog;
uniform vec3 uLightColor;
uniform vec3 uFogColor;
out vec4 frag;
void main() {
  vec3 c = vColor.rgb * (vAmbient + uLightColor * vLit);
  frag = vec4(mix(c, uFogColor, clamp(vFog, 0.0, 1.0) * 0.92), vColor.a);
})";

#undef STUNTLINE_SKINNING

inline constexpr const char* kSkyVertex = STUNTLINE_GLSL_VERSION R"(
out float vHeight;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  vHeight = p.y * 0.5 + 0.5;
  gl_Position = vec4(p, 1.0, 1.0);
})";

inline constexpr const char* kSkyFragment = STUNTLINE_GLSL_VERSION R"(
in float vHeight;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 frag;
void main() { frag = vec4(mix(uHorizon, uTop, smoothstep(0.2, 1.0, vHeight)), 1.0); })";

// Particles and the interface share one vertex layout: position, uv, colour.
inline constexpr const char* kSpriteVertex = STUNTLINE_GLSL_VERSION R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
})";

// The software rasteriser runs both sides of a branch on every pixel (a branch only
// masks the lanes), so each kind of sprite has its own program with nothing it does not
// use: a flat rectangle samples no texture. Nothing is discarded either: a pixel of no
// alpha blends to the colour under it.
#define STUNTLINE_SPRITE_INPUTS \
  STUNTLINE_GLSL_VERSION        \
  "in vec2 vUv;\n"              \
  "in vec4 vColor;\n"           \
  "out vec4 frag;\n"

// Flat rectangles of the interface.
inline constexpr const char* kFlatFragment = STUNTLINE_SPRITE_INPUTS R"(
void main() { frag = vColor; })";

// Text and textured rectangles.
inline constexpr const char* kTexturedFragment = STUNTLINE_SPRITE_INPUTS R"(
uniform sampler2D uTex;
void main() { frag = vColor * texture(uTex, vUv); })";

// Particles: soft round dots.
inline constexpr const char* kParticleFragment = STUNTLINE_SPRITE_INPUTS R"(
void main() {
  frag = vec4(vColor.rgb, vColor.a * smoothstep(1.0, 0.5, length(vUv * 2.0 - 1.0)));
})";

#undef STUNTLINE_SPRITE_INPUTS

}  // namespace stuntline::shaders
