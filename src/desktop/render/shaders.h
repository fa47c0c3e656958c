/*
 * Holds the GLSL for three passes (instanced meshes, sky, UI overlay) and declares the function
 * that puts a dialect's header in front of a body. No body has a version line of its own, so each
 * must go through shaderSource before it is compiled. Vertex outputs and fragment inputs pair up
 * by name, so a v-prefixed variable has to change in both strings of a pass together. The world
 * and UI attribute locations are fixed numbers that the vertex buffers must follow, while the sky
 * needs no attributes and builds its triangle from gl_VertexID.
 */
#pragma once
// Shader bodies, written in the subset that OpenGL 3.3 core and OpenGL ES 3.0 (WebGL2) share, so a
// browser build reuses them with only the header swapped.

#include <string>
#include <string_view>

namespace sk::desktop {

// Selects the header only; the body is appended unchanged, so it must stay valid under both
// version lines.
enum class ShaderDialect { Desktop330, Es300 };
// Matters for Es300 alone, where fragment sources also get sampler precisions.
enum class ShaderStage { Vertex, Fragment };

// The version line (and, for ES, default precisions) followed by the body.
[[nodiscard]] std::string shaderSource(ShaderDialect dialect, ShaderStage stage, std::string_view body);

// Instanced meshes: directional light, a little specular, distance fog.
inline constexpr std::string_view kWorldVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColour;
layout(location = 8) in vec4 aEmissionLayer;
layout(location = 9) in vec4 aUvTransform;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColour;
out vec4 vEmissionLayer;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  // For a model of rotation × scale, the normal matrix is the model divided by the squared axis scales.
  vec3 axisScale = vec3(dot(aModel0.xyz, aModel0.xyz), dot(aModel1.xyz, aModel1.xyz), dot(aModel2.xyz, aModel2.xyz));
  vNormal = mat3(model) * (aNormal / max(axisScale, vec3(1e-8)));
  vWorld = world.xyz;
  vUv = aUv * aUvTransform.zw + aUvTransform.xy;
  vColour = aColour;
  vEmissionLayer = aEmissionLayer;
  gl_Position = uViewProjection * world;
}
)";

// Fog grows linearly: with start 20 and end 60, a point 40 away gets 0.5. A negative uSpecular
// returns before the lighting but after the fog factor is known. Back faces flip the normal so
// both sides are lit, and the highlight is multiplied by diffuse so it vanishes on faces turned
// from the light. uToLight is not normalized here and must arrive at unit length. Emission is
// added before the fog, so it fades with distance too.
inline constexpr std::string_view kWorldFragmentShader = R"(
uniform sampler2DArray uSurfaces;
uniform vec3 uCameraPosition;
uniform vec3 uToLight;
uniform vec3 uLightColour;
uniform vec3 uAmbient;
uniform vec3 uFogColour;
uniform vec3 uFog;  // start, end, on (0 or 1)
uniform float uSpecular;  // below zero: unlit
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColour;
in vec4 vEmissionLayer;
layout(location = 0) out vec4 oColour;
void main() {
  vec4 albedo = vColour * texture(uSurfaces, vec3(vUv, vEmissionLayer.w));
  vec3 toCamera = uCameraPosition - vWorld;
  float distance = length(toCamera);
  float fog = uFog.z * clamp((distance - uFog.x) / max(uFog.y - uFog.x, 1e-4), 0.0, 1.0);
  if (uSpecular < 0.0) {  // unlit: shadow discs are plain colour under the fog
    oColour = vec4(mix(albedo.rgb, uFogColour, fog), albedo.a);
    return;
  }
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float diffuse = max(dot(n, uToLight), 0.0);
  float highlight = pow(max(dot(n, normalize(uToLight + toCamera / max(distance, 1e-4))), 0.0), 40.0);
  vec3 ambient = uAmbient * (0.75 + 0.25 * n.y);
  vec3 lit = albedo.rgb * (ambient + uLightColour * diffuse) + uLightColour * (uSpecular * highlight * diffuse);
  lit += vEmissionLayer.rgb;
  oColour = vec4(mix(lit, uFogColour, fog), albedo.a);
}
)";

// A full-screen triangle at the far plane; the colour runs from the horizon (fog colour) up to the zenith
// (clear colour).
inline constexpr std::string_view kSkyVertexShader = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);  // on the far plane
}
)";

// The view ray is the unprojected far-plane point minus the camera position, so the matrix and
// uCameraPosition must come from the same camera. A ray height of 0 or less stays pure horizon,
// 0.225 mixes evenly, and 0.45 or more is pure zenith.
inline constexpr std::string_view kSkyFragmentShader = R"(
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uToLight;
uniform vec3 uLightColour;
in vec2 vNdc;
layout(location = 0) out vec4 oColour;
void main() {
  vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
  vec3 direction = normalize(far.xyz / far.w - uCameraPosition);
  float up = smoothstep(0.0, 0.45, direction.y);
  vec3 colour = mix(uHorizon, uZenith, up);
  float sun = max(dot(direction, uToLight), 0.0);
  colour += uLightColour * (0.35 * pow(sun, 200.0) + 0.12 * pow(sun, 12.0));
  oColour = vec4(colour, 1.0);
}
)";

// The overlay: atlas sprites and distance-field glyphs, rounded corners, clip rects. Positions are UI units
// (pixels on screen, local units in the world), and the clip test runs in the same units.
inline constexpr std::string_view kUiVertexShader = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aHalfSize;
layout(location = 5) in vec4 aClip;
layout(location = 6) in vec2 aShape;  // corner radius; 0 or, for distance-field glyphs, 1 + how far out to cut
uniform mat4 uTransform;
out vec2 vPosition;
out vec2 vUv;
out vec4 vColour;
out vec2 vLocal;
out vec2 vHalfSize;
out vec4 vClip;
out vec2 vShape;
void main() {
  vPosition = aPosition;
  vUv = aUv;
  vColour = aColour;
  vLocal = aLocal;
  vHalfSize = aHalfSize;
  vClip = aClip;
  vShape = aShape;
  gl_Position = uTransform * vec4(aPosition, 0.0, 1.0);
}
)";

// With vShape.y above 0.5 the texel's alpha is read as a distance and cut at 1.5 - vShape.y: 1
// cuts at 0.5, and 1.2 cuts at 0.3, which gives a fatter glyph. Dividing the corner distance by
// fwidth turns it into pixels, so coverage falls from 1 to 0 across one pixel whatever the
// transform.
inline constexpr std::string_view kUiFragmentShader = R"(
uniform sampler2D uAtlas;
in vec2 vPosition;
in vec2 vUv;
in vec4 vColour;
in vec2 vLocal;
in vec2 vHalfSize;
in vec4 vClip;
in vec2 vShape;
layout(location = 0) out vec4 oColour;
void main() {
  if (vPosition.x < vClip.x || vPosition.y < vClip.y || vPosition.x > vClip.z || vPosition.y > vClip.w) {
    discard;
  }
  vec4 texel = texture(uAtlas, vUv);
  vec4 colour = vColour;
  if (vShape.y > 0.5) {
    float edge = 1.5 - vShape.y;
    float width = max(fwidth(texel.a), 1e-3) * 0.6;
    colour.a *= smoothstep(edge - width, edge + width, texel.a);
  } else {
    colour *= texel;
  }
  if (vShape.x > 0.0) {
    vec2 q = abs(vLocal) - vHalfSize + vShape.x;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.x;
    colour.a *= clamp(0.5 - d / max(fwidth(d), 1e-4), 0.0, 1.0);  // one pixel of edge at any scale
  }
  if (colour.a <= 0.0) discard;
  oColour = colour;
}
)";

}  // namespace sk::desktop
