#pragma once
// Camera maths shared by the renderer and the front end: the engine's left-handed world onto OpenGL's
// clip space, and the placement of screen-facing things (labels over objects, particle quads).

#include <glm/glm.hpp>
#include <optional>

#include "desktop/render/draw_list.h"

namespace sk::desktop {

// World to OpenGL view space. Mirrors z, so triangles facing the camera wind clockwise on screen.
[[nodiscard]] glm::mat4 viewMatrix(const CameraView& camera);
[[nodiscard]] glm::mat4 projectionMatrix(const CameraView& camera, float aspect);
// The camera's viewport in framebuffer pixels: x, y, width, height.
[[nodiscard]] glm::ivec4 viewportPixels(const CameraView& camera, glm::ivec2 screen);
[[nodiscard]] glm::mat4 viewProjection(const CameraView& camera, glm::ivec2 screen);

// Screen pixels from the bottom-left (x, y) and distance in front of the camera (z); nothing when the point
// is behind the camera.
[[nodiscard]] std::optional<glm::vec3> projectToScreen(const CameraView& camera, glm::ivec2 screen,
                                                       glm::vec3 world);

// Model matrix of a Quad of the given size at `position`, turned to face the camera.
[[nodiscard]] glm::mat4 billboard(const CameraView& camera, glm::vec3 position, glm::vec2 size);

}  // namespace sk::desktop
