/*
 * Builds the view and projection matrices and uses them to place world points on screen.
 * viewProjection takes its aspect from the rounded viewport rather than the whole screen, and
 * projectToScreen reuses that same viewport, so projected points line up with what is drawn.
 */
#include "desktop/render/camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sk::desktop {

glm::mat4 viewMatrix(const CameraView& camera) {
  const glm::mat4 cameraToWorld =
      glm::translate(glm::mat4(1.0f), camera.position) * glm::mat4_cast(camera.rotation);
  // The inverse puts points ahead at positive z, while OpenGL looks along negative z, so the flip
  // is applied last. With the default camera at z = -10, the point (0, 5, 0) ends at view z = -10.
  return glm::scale(glm::mat4(1.0f), {1.0f, 1.0f, -1.0f}) * glm::inverse(cameraToWorld);
}

glm::mat4 projectionMatrix(const CameraView& camera, float aspect) {
  aspect = std::max(aspect, 1e-4f);
  if (camera.orthographic) {
    const float h = camera.orthographicSize;
    return glm::ortho(-h * aspect, h * aspect, -h, h, camera.nearPlane, camera.farPlane);
  }
  return glm::perspective(glm::radians(camera.fovDegrees), aspect, camera.nearPlane, camera.farPlane);
}

glm::ivec4 viewportPixels(const CameraView& camera, glm::ivec2 screen) {
  const glm::vec2 size(screen);
  const glm::vec4 v = glm::clamp(camera.viewport, 0.0f, 1.0f);
  // Rounds both edges, not the size, so neighbouring viewports meet without a gap: halves of a
  // 101-pixel width become 51 and 50.
  const glm::ivec2 lo(glm::round(glm::vec2(v.x, v.y) * size));
  const glm::ivec2 hi(glm::round(glm::min(glm::vec2(v.x + v.z, v.y + v.w), 1.0f) * size));
  return {lo, hi - lo};
}

glm::mat4 viewProjection(const CameraView& camera, glm::ivec2 screen) {
  const glm::ivec4 vp = viewportPixels(camera, screen);
  // An empty viewport falls back to a square aspect, avoiding a division by zero.
  const float aspect = vp.w > 0 ? static_cast<float>(vp.z) / static_cast<float>(vp.w) : 1.0f;
  return projectionMatrix(camera, aspect) * viewMatrix(camera);
}

std::optional<glm::vec3> projectToScreen(const CameraView& camera, glm::ivec2 screen, glm::vec3 world) {
  const glm::vec4 clip = viewProjection(camera, screen) * glm::vec4(world, 1.0f);
  // Orthographic clip w is 1 even behind the camera, so the side is judged from view-space z
  // instead.
  const float ahead = -(viewMatrix(camera) * glm::vec4(world, 1.0f)).z;
  if (ahead <= 0.0f || clip.w == 0.0f) return std::nullopt;
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  const glm::ivec4 vp = viewportPixels(camera, screen);
  // Maps -1..1 onto the viewport: ndc x 0.5 with x 100 and width 800 gives 700.
  const glm::vec2 pixels = glm::vec2(vp.x, vp.y) + (ndc * 0.5f + 0.5f) * glm::vec2(vp.z, vp.w);
  return glm::vec3(pixels, ahead);
}

glm::mat4 billboard(const CameraView& camera, glm::vec3 position, glm::vec2 size) {
  // Same turn as the camera: the Quad's face (its −z side) then looks back along the view.
  return glm::scale(glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(camera.rotation),
                    glm::vec3(size, 1.0f));
}

}  // namespace sk::desktop
