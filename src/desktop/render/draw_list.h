#pragma once
// What the renderer draws in one frame: a plain description that the front end fills from the engine's
// presentation state. Nothing here touches OpenGL, so lists can be built and checked without a display.
//
// World space follows the engine: y up, +z forward, +x right (left-handed). UI space is framebuffer
// pixels from the bottom-left corner of the whole screen (not the camera's viewport).

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sk::desktop {

// Unit shapes, sized like the engine's primitives so that model matrices carry over unchanged:
// Cube 1×1×1 centred; Sphere diameter 1; Cylinder diameter 1, height 2; Capsule diameter 1, height 2;
// Plane 10×10 in XZ facing +y; Quad 1×1 in XY facing −z. Plane and Quad are drawn double-sided.
enum class MeshShape : std::uint8_t { Cube, Sphere, Cylinder, Capsule, Plane, Quad };
inline constexpr int kMeshShapeCount = 6;

struct CameraView {
  glm::vec3 position{0.0f, 5.0f, -10.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // looks along its own +z
  float fovDegrees = 60.0f;                    // vertical
  float nearPlane = 0.3f;
  float farPlane = 1000.0f;
  glm::vec4 clearColour{0.53f, 0.74f, 0.92f, 1.0f};  // sky at the zenith
  glm::vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};        // x, y, width, height as fractions of the screen
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view's height, world units
};

struct DirectionalLight {
  glm::vec3 direction{0.35f, -1.0f, 0.45f};  // the way the light travels
  glm::vec3 colour{1.0f, 0.97f, 0.9f};
  glm::vec3 ambient{0.42f, 0.45f, 0.52f};
};

struct Fog {
  glm::vec3 colour{0.75f, 0.85f, 0.95f};  // also the sky at the horizon
  float start = 60.0f;                    // distances from the camera
  float end = 220.0f;
  bool enabled = true;
};

struct BlobShadows {
  float groundHeight = 0.0f;  // y of the plane the discs lie on
  float opacity = 0.75f;
};

struct MeshDraw {
  MeshShape primitive = MeshShape::Cube;
  glm::mat4 model{1.0f};
  glm::vec4 colour{1.0f};  // alpha below 1 draws blended, after the opaque meshes
  std::string texture;     // procedural texture name; empty means plain colour
  glm::vec2 textureOffset{0.0f};
  glm::vec2 textureScale{1.0f};
  glm::vec4 emission{0.0f};  // rgb added after lighting; a is ignored
  bool castsShadow = false;  // a soft disc on the ground below
};

struct PixelRect {
  glm::vec2 min{0.0f};  // bottom-left, pixels
  glm::vec2 size{0.0f};
};

enum class QuadFill : std::uint8_t { Horizontal, Vertical, Radial360 };

struct UiQuad {
  PixelRect area;
  glm::vec4 colour{1.0f};
  std::string sprite;  // empty: plain colour
  float fillAmount = 1.0f;
  QuadFill fillMethod = QuadFill::Horizontal;
  // Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
  // Radial360: 0 bottom, 1 right, 2 top, 3 left, sweeping clockwise unless fillClockwise is off.
  int fillOrigin = 0;
  bool fillClockwise = true;
  float cornerRadius = 0.0f;       // pixels; 0 keeps sharp corners
  std::optional<PixelRect> clip;  // drawn only inside, for scroll views
};

enum class TextAlign : std::uint8_t { Left, Center, Right };
enum class TextVAlign : std::uint8_t { Top, Middle, Bottom };

struct UiText {
  PixelRect area;
  std::string text;        // UTF-8; '\n' breaks lines
  float fontSize = 24.0f;  // pixels, the line's em height
  glm::vec4 colour{1.0f};
  TextAlign align = TextAlign::Left;
  TextVAlign verticalAlign = TextVAlign::Middle;
  bool bold = false;
  bool wrap = false;                    // break at spaces to stay within the width
  float minFontSize = 0.0f;             // > 0: a line wider than the area shrinks first, to this at least
  glm::vec4 shadowColour{0.0f};         // alpha 0: no drop shadow
  glm::vec2 shadowOffset{2.0f, -2.0f};  // pixels
  glm::vec4 outlineColour{0.0f};        // alpha 0: no outline
  float outlineWidth = 0.0f;            // pixels, up to about a tenth of the font size
  std::optional<PixelRect> clip;
};

using UiDraw = std::variant<UiQuad, UiText>;

// UI items placed in the world: their pixel units become the model's local x/y units, read from the
// side the model's +z looks away from (like a Quad). Depth-tested against meshes; clip rects are in
// the same local units. Serves world-space canvases, 3D text and sprite renderers.
struct WorldUi {
  glm::mat4 model{1.0f};
  std::vector<UiDraw> items;
};

struct DrawList {
  CameraView camera;
  DirectionalLight light;
  Fog fog;
  BlobShadows shadows;
  bool clearScreen = true;       // false: only depth is cleared, drawing over the last list (a 2nd camera)
  std::vector<MeshDraw> meshes;  // any order; opaque ones are batched per shape
  std::vector<WorldUi> worldUi;  // after the meshes, one draw call each
  std::vector<UiDraw> ui;        // drawn in list order, over the world, in one draw call
};

}  // namespace sk::desktop
