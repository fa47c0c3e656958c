/*
 * Turns a DrawList into one frame of GL calls. render() sets up the viewport, clear and texture
 * units, then runs drawWorld and drawUi in that order over the same depth buffer; the sky is drawn
 * from inside drawWorld. Both passes gather their data into one vector, upload it in a single call
 * and draw ranges of it by remembered start index. The passes share GL state and rely on what
 * earlier steps set, so their order matters.
 */
#include "desktop/render/renderer.h"

#include <array>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <utility>
#include <vector>

#include "desktop/render/camera.h"
#include "desktop/render/gl.h"
#include "desktop/render/gpu_resources.h"
#include "desktop/render/scene_batch.h"

namespace sk::desktop {
namespace {

constexpr float kSpecular = 0.35f;

// A slice of the uploaded UI vertices drawn with one matrix. Both first and count are in vertices,
// not bytes.
struct UiRange {
  glm::mat4 transform;
  GLint first;
  GLsizei count;
  bool world;
};

}  // namespace

// Owns both the CPU-side batches and the GL objects, so it has to be destroyed while the GL
// context is still current.
struct Renderer::Gpu {
  LogFn log;
  UiAtlas atlas;
  GpuResources gl;
  SceneBatcher sceneBatcher;
  UiBatcher uiBatcher;
  SceneBatch batch;
  std::vector<MeshInstance> instances;  // the frame's upload, kept to reuse its memory
  std::vector<UiRange> uiRanges;

  explicit Gpu(const RendererDef& def)
      : log(def.log), atlas(buildUiAtlas(def.ui)), sceneBatcher(def.log), uiBatcher(def.log) {}

  void drawWorld(const DrawList& list, const glm::mat4& viewProjection, FrameStats& stats);
  void drawSky(const DrawList& list, const glm::mat4& viewProjection, FrameStats& stats);
  void drawUi(const DrawList& list, const glm::mat4& viewProjection, glm::ivec2 screen, FrameStats& stats);
};

Renderer::Renderer(std::unique_ptr<Gpu> gpu) : gpu_(std::move(gpu)) {}
// Defined here because unique_ptr needs the complete Gpu type to delete it.
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::create(const RendererDef& def) {
  auto gpu = std::make_unique<Gpu>(def);
  // On failure gpu goes out of scope, and its destructor deletes the GL objects already made.
  if (!gpu->gl.create(def.dialect, gpu->atlas, def.log)) return nullptr;
  return std::unique_ptr<Renderer>(new Renderer(std::move(gpu)));
}

// The reference is valid for as long as the renderer lives.
const UiAtlas& Renderer::uiAtlas() const { return gpu_->atlas; }

// Opaque shapes (near to far), then, blended over them, shadow discs and see-through meshes (far to near).
// The sky goes in between, at the far plane, so only pixels that show it pay for it.
void Renderer::Gpu::drawWorld(const DrawList& list, const glm::mat4& viewProjection, FrameStats& stats) {
  sceneBatcher.build(list, batch);
  instances.clear();
  // Start of each shape's run in the shared upload. If the first three lists hold 3, 0 and 2
  // instances and the rest are empty, the starts are 0, 3, 3 and then 5, and the shadows also
  // begin at 5.
  std::array<std::size_t, kMeshShapeCount> opaqueFirst{};
  for (std::size_t p = 0; p < batch.opaque.size(); ++p) {
    opaqueFirst[p] = instances.size();
    instances.insert(instances.end(), batch.opaque[p].begin(), batch.opaque[p].end());
  }
  const std::size_t shadowFirst = instances.size();
  instances.insert(instances.end(), batch.shadows.begin(), batch.shadows.end());
  const std::size_t blendedFirst = instances.size();
  instances.insert(instances.end(), batch.blended.begin(), batch.blended.end());
  // shadowFirst equals the number of opaque instances, so this sum counts meshes without the
  // shadow discs.
  stats.meshInstances = static_cast<int>(shadowFirst + batch.blended.size());
  stats.shadowDiscs = static_cast<int>(batch.shadows.size());
  glBindBuffer(GL_ARRAY_BUFFER, gl.instanceBuffer);
  // Replacing the whole store lets the driver hand out fresh memory instead of waiting for draws
  // that still read the old contents.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(MeshInstance)),
               instances.data(), GL_STREAM_DRAW);

  const CameraView& cam = list.camera;
  const WorldUniforms& u = gl.worldUniforms;
  glUseProgram(gl.world);
  // Packs the switch into the third component: 1 for fog on, 0 for off.
  const glm::vec3 fog{list.fog.start, list.fog.end, list.fog.enabled ? 1.0f : 0.0f};
  // Negated to point from the surface towards the light. The direction must not be zero, as it
  // cannot be normalised.
  const glm::vec3 toLight = -glm::normalize(list.light.direction);
  glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform1i(u.surfaces, 0);
  glUniform3fv(u.cameraPosition, 1, glm::value_ptr(cam.position));
  glUniform3fv(u.toLight, 1, glm::value_ptr(toLight));
  glUniform3fv(u.lightColour, 1, glm::value_ptr(list.light.colour));
  glUniform3fv(u.ambient, 1, glm::value_ptr(list.light.ambient));
  glUniform3fv(u.fogColour, 1, glm::value_ptr(list.fog.colour));
  glUniform3fv(u.fog, 1, glm::value_ptr(fog));
  glUniform1f(u.specular, kSpecular);
  glEnable(GL_DEPTH_TEST);
  // Equality has to pass so that the sky, at far-plane depth 1.0, still shows where the depth
  // buffer holds its cleared value of 1.0.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  for (std::size_t p = 0; p < batch.opaque.size(); ++p) {
    if (batch.opaque[p].empty()) continue;
    gl.drawInstances(static_cast<MeshShape>(p), opaqueFirst[p], static_cast<GLsizei>(batch.opaque[p].size()));
    ++stats.drawCalls;
  }

  // What follows is tested against the opaque depths but writes none, so one see-through surface
  // cannot hide another drawn after it.
  glDepthMask(GL_FALSE);
  // Without clearScreen the colours already in the framebuffer are kept, and the sky would paint
  // over them.
  if (list.clearScreen) {
    drawSky(list, viewProjection, stats);
    // drawSky switched programs. The world uniforms set above belong to the program and are still
    // in place.
    glUseProgram(gl.world);
  }
  glEnable(GL_BLEND);
  // Alpha uses a source factor of one so that an opaque target stays opaque: 0.5 over 1.0 gives
  // 0.5 + 0.5 = 1.0, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  if (!batch.shadows.empty()) {
    glUniform1f(u.specular, -1.0f);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Negative values pull the discs towards the viewer in depth, so they win over the ground they
    // lie on.
    glPolygonOffset(-1.0f, -4.0f);
    gl.drawInstances(MeshShape::Plane, shadowFirst, static_cast<GLsizei>(batch.shadows.size()));
    ++stats.drawCalls;
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Put back before the blended meshes, which use the same program.
    glUniform1f(u.specular, kSpecular);
  }
  // Runs are already sorted far to near, so they must be drawn in this order even when a shape
  // recurs. run.first counts from the start of the blended block, hence the added blendedFirst.
  for (const BlendedRun& run : batch.blendedRuns) {
    gl.drawInstances(run.primitive, blendedFirst + static_cast<std::size_t>(run.first), run.count);
    ++stats.drawCalls;
  }
}

// Relies on drawWorld having left the depth test on and depth writes off.
void Renderer::Gpu::drawSky(const DrawList& list, const glm::mat4& viewProjection, FrameStats& stats) {
  const SkyUniforms& u = gl.skyUniforms;
  // The last opaque draw may have left culling enabled.
  glDisable(GL_CULL_FACE);
  glUseProgram(gl.sky);
  glUniformMatrix4fv(u.inverseViewProjection, 1, GL_FALSE, glm::value_ptr(glm::inverse(viewProjection)));
  glUniform3fv(u.cameraPosition, 1, glm::value_ptr(list.camera.position));
  glUniform3fv(u.zenith, 1, glm::value_ptr(glm::vec3(list.camera.clearColour)));
  // The horizon takes the fog colour, which is also the colour render() clears with.
  glUniform3fv(u.horizon, 1, glm::value_ptr(list.fog.colour));
  glUniform3fv(u.toLight, 1, glm::value_ptr(-glm::normalize(list.light.direction)));
  glUniform3fv(u.lightColour, 1, glm::value_ptr(list.light.colour));
  glBindVertexArray(gl.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
}

// World-space UI groups (depth-tested, one call each) and the screen overlay (one call), from one upload.
void Renderer::Gpu::drawUi(const DrawList& list, const glm::mat4& viewProjection, glm::ivec2 screen,
                           FrameStats& stats) {
  uiBatcher.clear();
  uiRanges.clear();
  // Records the vertices added since first as one range; a group that produced none gets no range
  // and so no draw call.
  auto close = [&](const glm::mat4& transform, std::size_t first, bool world) {
    const std::size_t end = uiBatcher.vertices().size();
    if (end > first) {
      uiRanges.push_back({transform, static_cast<GLint>(first), static_cast<GLsizei>(end - first), world});
    }
  };
  for (const WorldUi& group : list.worldUi) {
    const std::size_t first = uiBatcher.vertices().size();
    for (const UiDraw& item : group.items) uiBatcher.add(atlas, item);
    close(viewProjection * group.model, first, true);
  }
  const std::size_t screenFirst = uiBatcher.vertices().size();
  for (const UiDraw& item : list.ui) uiBatcher.add(atlas, item);
  // Maps pixels to clip space with the origin at the bottom left: on a 1920 × 1080 screen, (960,
  // 540) lands at (0, 0).
  close(glm::ortho(0.0f, static_cast<float>(screen.x), 0.0f, static_cast<float>(screen.y)), screenFirst,
        false);
  if (uiRanges.empty()) return;

  const std::vector<UiVertex>& vertices = uiBatcher.vertices();
  glBindVertexArray(gl.uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, gl.uiBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)), vertices.data(),
               GL_STREAM_DRAW);
  glUseProgram(gl.ui);
  // Texture unit 1, where render() binds the atlas; the surface array sits on unit 0.
  glUniform1i(gl.uiUniforms.atlas, 1);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // With no depth written, items in the same plane cover each other purely in list order.
  glDepthMask(GL_FALSE);
  // The overlay's range was added last, so its changes to viewport and scissor cannot affect a
  // world group.
  for (const UiRange& range : uiRanges) {
    if (range.world) {
      glEnable(GL_DEPTH_TEST);
    } else {
      // The overlay covers the whole screen, whatever the camera's viewport.
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_SCISSOR_TEST);
      glViewport(0, 0, screen.x, screen.y);
    }
    glUniformMatrix4fv(gl.uiUniforms.transform, 1, GL_FALSE, glm::value_ptr(range.transform));
    glDrawArrays(GL_TRIANGLES, range.first, range.count);
    ++stats.drawCalls;
  }
  stats.uiTriangles = static_cast<int>(vertices.size() / 3);
}

void Renderer::render(const DrawList& list, glm::ivec2 framebufferSize) {
  Gpu& g = *gpu_;
  // Reset before the early return, so a skipped frame reports zeros rather than the previous
  // frame's counts.
  stats_ = {};
  const glm::ivec4 viewport = viewportPixels(list.camera, framebufferSize);
  if (viewport.z <= 0 || viewport.w <= 0) return;  // iconified, or an empty viewport
  const glm::mat4 vp = viewProjection(list.camera, framebufferSize);

  glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
  glScissor(viewport.x, viewport.y, viewport.z, viewport.w);
  glEnable(GL_SCISSOR_TEST);  // a camera clears only its own viewport
  // glClear obeys the depth mask, so writes must be on for the depth buffer to be cleared.
  glDepthMask(GL_TRUE);
  glClearColor(list.fog.colour.r, list.fog.colour.g, list.fog.colour.b, 1.0f);
  // Depth is cleared either way, so a camera that keeps the existing colours still draws over them
  // without being hidden by earlier geometry.
  glClear(list.clearScreen ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);
  glFrontFace(GL_CW);  // see viewMatrix
  glCullFace(GL_BACK);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, g.gl.surfaces);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, g.gl.atlasTexture);

  g.drawWorld(list, vp, stats_);
  g.drawUi(list, vp, framebufferSize, stats_);

  // Also needed when there was no overlay, as drawUi turns the scissor test off just for that
  // range.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

}  // namespace sk::desktop
