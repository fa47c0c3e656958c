#include "desktop/render/renderer.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "desktop/render/gl.h"
#include "desktop/render/meshes.h"
#include "desktop/render/scene_batch.h"
#include "desktop/render/textures.h"

namespace sk::desktop {
namespace {

constexpr float kSpecular = 0.35f;

GLuint compile(GLenum stage, const std::string& source, const LogFn& log) {
  const GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    std::array<char, 2048> info{};
    glGetShaderInfoLog(shader, static_cast<GLsizei>(info.size()), nullptr, info.data());
    logLine(log, std::string("render: shader does not compile: ") + info.data());
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint buildProgram(ShaderDialect dialect, std::string_view vertex, std::string_view fragment, const LogFn& log) {
  const GLuint vs = compile(GL_VERTEX_SHADER, shaderSource(dialect, ShaderStage::Vertex, vertex), log);
  const GLuint fs = compile(GL_FRAGMENT_SHADER, shaderSource(dialect, ShaderStage::Fragment, fragment), log);
  if (vs == 0 || fs == 0) {
    glDeleteShader(vs);
    glDeleteShader(fs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    std::array<char, 2048> info{};
    glGetProgramInfoLog(program, static_cast<GLsizei>(info.size()), nullptr, info.data());
    logLine(log, std::string("render: shader program does not link: ") + info.data());
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

const void* byteOffset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

struct GpuMesh {
  GLuint vao = 0;
  GLuint vertices = 0;
  GLuint indices = 0;
  GLsizei indexCount = 0;
  bool closed = true;  // closed shapes are culled; Plane and Quad show both sides
};

constexpr GLuint kInstanceFirstAttribute = 3;
constexpr GLuint kInstanceAttributes = 7;  // four matrix columns, colour, emission + layer, uv transform

}  // namespace

struct Renderer::Gpu {
  LogFn log;
  UiAtlas atlas;
  SceneBatcher sceneBatcher;
  UiBatcher uiBatcher;
  SceneBatch batch;
  std::vector<MeshInstance> instances;  // the frame's upload, kept to reuse its memory

  GLuint world = 0;
  GLuint sky = 0;
  GLuint ui = 0;
  struct {
    GLint viewProjection, surfaces, cameraPosition, toLight, lightColour, ambient, fogColour, fog, specular;
  } worldUniforms{};
  struct {
    GLint inverseViewProjection, cameraPosition, zenith, horizon, toLight, lightColour;
  } skyUniforms{};
  struct {
    GLint screenSize, atlas;
  } uiUniforms{};

  std::array<GpuMesh, kPrimitiveCount> meshes{};
  GLuint instanceBuffer = 0;
  GLuint emptyVao = 0;
  GLuint uiVao = 0;
  GLuint uiBuffer = 0;
  GLuint surfaces = 0;
  GLuint atlasTexture = 0;

  explicit Gpu(const RendererDef& def)
      : log(def.log), atlas(buildUiAtlas(def.ui)), sceneBatcher(def.log), uiBatcher(def.log) {}

  ~Gpu() {
    for (GpuMesh& m : meshes) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vertices);
      glDeleteBuffers(1, &m.indices);
    }
    glDeleteBuffers(1, &instanceBuffer);
    glDeleteVertexArrays(1, &emptyVao);
    glDeleteVertexArrays(1, &uiVao);
    glDeleteBuffers(1, &uiBuffer);
    glDeleteTextures(1, &surfaces);
    glDeleteTextures(1, &atlasTexture);
    glDeleteProgram(world);
    glDeleteProgram(sky);
    glDeleteProgram(ui);
  }

  bool buildPrograms(ShaderDialect dialect) {
    world = buildProgram(dialect, kWorldVertexShader, kWorldFragmentShader, log);
    sky = buildProgram(dialect, kSkyVertexShader, kSkyFragmentShader, log);
    ui = buildProgram(dialect, kUiVertexShader, kUiFragmentShader, log);
    if (world == 0 || sky == 0 || ui == 0) return false;
    auto at = [](GLuint p, const char* name) { return glGetUniformLocation(p, name); };
    worldUniforms = {at(world, "uViewProjection"), at(world, "uSurfaces"), at(world, "uCameraPosition"),
                     at(world, "uToLight"),        at(world, "uLightColour"), at(world, "uAmbient"),
                     at(world, "uFogColour"),      at(world, "uFog"),         at(world, "uSpecular")};
    skyUniforms = {at(sky, "uInverseViewProjection"), at(sky, "uCameraPosition"), at(sky, "uZenith"),
                   at(sky, "uHorizon"),               at(sky, "uToLight"),        at(sky, "uLightColour")};
    uiUniforms = {at(ui, "uScreenSize"), at(ui, "uAtlas")};
    return true;
  }

  void buildMeshes() {
    glGenBuffers(1, &instanceBuffer);
    for (int p = 0; p < kPrimitiveCount; ++p) {
      const auto primitive = static_cast<Primitive>(p);
      const MeshData data = makePrimitiveMesh(primitive);
      GpuMesh& m = meshes[static_cast<std::size_t>(p)];
      m.closed = primitive != Primitive::Plane && primitive != Primitive::Quad;
      m.indexCount = static_cast<GLsizei>(data.indices.size());
      glGenVertexArrays(1, &m.vao);
      glBindVertexArray(m.vao);
      glGenBuffers(1, &m.vertices);
      glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                   data.vertices.data(), GL_STATIC_DRAW);
      glGenBuffers(1, &m.indices);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                   data.indices.data(), GL_STATIC_DRAW);
      constexpr auto kStride = static_cast<GLsizei>(sizeof(MeshVertex));
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, byteOffset(offsetof(MeshVertex, position)));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride, byteOffset(offsetof(MeshVertex, normal)));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride, byteOffset(offsetof(MeshVertex, uv)));
      for (GLuint a = 0; a < kInstanceAttributes; ++a) {
        glEnableVertexAttribArray(kInstanceFirstAttribute + a);
        glVertexAttribDivisor(kInstanceFirstAttribute + a, 1);
      }
    }
    glBindVertexArray(0);
    glGenVertexArrays(1, &emptyVao);
  }

  void buildUiBuffers() {
    glGenVertexArrays(1, &uiVao);
    glBindVertexArray(uiVao);
    glGenBuffers(1, &uiBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer);
    constexpr auto kStride = static_cast<GLsizei>(sizeof(UiVertex));
    struct Field {
      GLint size;
      std::size_t offset;
    };
    const Field fields[] = {{2, offsetof(UiVertex, position)}, {2, offsetof(UiVertex, uv)},
                            {4, offsetof(UiVertex, colour)},   {2, offsetof(UiVertex, local)},
                            {2, offsetof(UiVertex, halfSize)}, {4, offsetof(UiVertex, clip)},
                            {2, offsetof(UiVertex, cornerRadius)}};
    for (GLuint i = 0; i < std::size(fields); ++i) {
      glEnableVertexAttribArray(i);
      glVertexAttribPointer(i, fields[i].size, GL_FLOAT, GL_FALSE, kStride, byteOffset(fields[i].offset));
    }
    glBindVertexArray(0);
  }

  void buildTextures() {
    glGenTextures(1, &surfaces);
    glBindTexture(GL_TEXTURE_2D_ARRAY, surfaces);
    const auto layers = static_cast<GLsizei>(kSurfaceTextureNames.size());
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, kSurfaceSize, kSurfaceSize, layers, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    for (GLint layer = 0; layer < layers; ++layer) {
      const Image image = makeSurfaceTexture(kSurfaceTextureNames[static_cast<std::size_t>(layer)]);
      glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, kSurfaceSize, kSurfaceSize, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                      image.rgba.data());
    }
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);

    glGenTextures(1, &atlasTexture);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas.image.width, atlas.image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 atlas.image.rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenerateMipmap(GL_TEXTURE_2D);
  }

  // Points the instance attributes of a mesh at `first` in the instance buffer and draws `count` copies.
  void drawInstances(Primitive primitive, std::size_t first, GLsizei count, FrameStats& stats) {
    const GpuMesh& m = meshes[static_cast<std::size_t>(primitive)];
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    for (GLuint a = 0; a < kInstanceAttributes; ++a) {
      glVertexAttribPointer(kInstanceFirstAttribute + a, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                            byteOffset(first * sizeof(MeshInstance) + a * sizeof(glm::vec4)));
    }
    if (m.closed) {
      glEnable(GL_CULL_FACE);
    } else {
      glDisable(GL_CULL_FACE);
    }
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr, count);
    ++stats.drawCalls;
  }
};

Renderer::Renderer(std::unique_ptr<Gpu> gpu) : gpu_(std::move(gpu)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::create(const RendererDef& def) {
  auto gpu = std::make_unique<Gpu>(def);
  if (!gpu->buildPrograms(def.dialect)) return nullptr;
  gpu->buildMeshes();
  gpu->buildUiBuffers();
  gpu->buildTextures();
  return std::unique_ptr<Renderer>(new Renderer(std::move(gpu)));
}

const UiAtlas& Renderer::uiAtlas() const { return gpu_->atlas; }

void Renderer::render(const DrawList& list, glm::ivec2 framebufferSize) {
  Gpu& g = *gpu_;
  stats_ = {};
  if (framebufferSize.x <= 0 || framebufferSize.y <= 0) return;  // iconified
  const CameraView& cam = list.camera;
  const float aspect = static_cast<float>(framebufferSize.x) / static_cast<float>(framebufferSize.y);
  const glm::mat4 projection = glm::perspective(glm::radians(cam.fovDegrees), aspect, cam.nearPlane, cam.farPlane);
  // The engine's world is left-handed (+z forward); mirroring z maps it onto OpenGL's view space, which
  // also turns front faces clockwise on screen.
  const glm::mat4 cameraToWorld = glm::translate(glm::mat4(1.0f), cam.position) * glm::mat4_cast(cam.rotation);
  const glm::mat4 view = glm::scale(glm::mat4(1.0f), {1.0f, 1.0f, -1.0f}) * glm::inverse(cameraToWorld);
  const glm::mat4 viewProjection = projection * view;
  const glm::vec3 toLight = -glm::normalize(list.light.direction);

  glViewport(0, 0, framebufferSize.x, framebufferSize.y);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(list.fog.colour.r, list.fog.colour.g, list.fog.colour.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, g.surfaces);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, g.atlasTexture);
  glDisable(GL_BLEND);

  // World: every instance of the frame in one buffer, opaque per shape, then shadows, then blended.
  g.sceneBatcher.build(list, g.batch);
  std::vector<MeshInstance>& all = g.instances;
  all.clear();
  std::array<std::size_t, kPrimitiveCount> opaqueFirst{};
  for (std::size_t p = 0; p < g.batch.opaque.size(); ++p) {
    opaqueFirst[p] = all.size();
    all.insert(all.end(), g.batch.opaque[p].begin(), g.batch.opaque[p].end());
  }
  const std::size_t shadowFirst = all.size();
  all.insert(all.end(), g.batch.shadows.begin(), g.batch.shadows.end());
  const std::size_t blendedFirst = all.size();
  all.insert(all.end(), g.batch.blended.begin(), g.batch.blended.end());
  stats_.meshInstances = static_cast<int>(shadowFirst + g.batch.blended.size());
  stats_.shadowDiscs = static_cast<int>(g.batch.shadows.size());
  glBindBuffer(GL_ARRAY_BUFFER, g.instanceBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(MeshInstance)), all.data(),
               GL_STREAM_DRAW);

  glUseProgram(g.world);
  const glm::vec3 fog{list.fog.start, list.fog.end, list.fog.enabled ? 1.0f : 0.0f};
  glUniformMatrix4fv(g.worldUniforms.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform1i(g.worldUniforms.surfaces, 0);
  glUniform3fv(g.worldUniforms.cameraPosition, 1, glm::value_ptr(cam.position));
  glUniform3fv(g.worldUniforms.toLight, 1, glm::value_ptr(toLight));
  glUniform3fv(g.worldUniforms.lightColour, 1, glm::value_ptr(list.light.colour));
  glUniform3fv(g.worldUniforms.ambient, 1, glm::value_ptr(list.light.ambient));
  glUniform3fv(g.worldUniforms.fogColour, 1, glm::value_ptr(list.fog.colour));
  glUniform3fv(g.worldUniforms.fog, 1, glm::value_ptr(fog));
  glUniform1f(g.worldUniforms.specular, kSpecular);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  for (int p = 0; p < kPrimitiveCount; ++p) {
    const auto count = static_cast<GLsizei>(g.batch.opaque[static_cast<std::size_t>(p)].size());
    if (count > 0) g.drawInstances(static_cast<Primitive>(p), opaqueFirst[static_cast<std::size_t>(p)], count, stats_);
  }

  // Sky after the opaque meshes, at the far plane, so only pixels that show it pay for it.
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glUseProgram(g.sky);
  glUniformMatrix4fv(g.skyUniforms.inverseViewProjection, 1, GL_FALSE, glm::value_ptr(glm::inverse(viewProjection)));
  glUniform3fv(g.skyUniforms.cameraPosition, 1, glm::value_ptr(cam.position));
  glUniform3fv(g.skyUniforms.zenith, 1, glm::value_ptr(glm::vec3(cam.clearColour)));
  glUniform3fv(g.skyUniforms.horizon, 1, glm::value_ptr(list.fog.colour));
  glUniform3fv(g.skyUniforms.toLight, 1, glm::value_ptr(toLight));
  glUniform3fv(g.skyUniforms.lightColour, 1, glm::value_ptr(list.light.colour));
  glBindVertexArray(g.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;

  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  if (!g.batch.shadows.empty()) {
    glUniform1f(g.worldUniforms.specular, 0.0f);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    g.drawInstances(Primitive::Plane, shadowFirst, static_cast<GLsizei>(g.batch.shadows.size()), stats_);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glUniform1f(g.worldUniforms.specular, kSpecular);
  }
  for (const BlendedRun& run : g.batch.blendedRuns) {
    g.drawInstances(run.primitive, blendedFirst + static_cast<std::size_t>(run.first), run.count, stats_);
  }

  // UI.
  g.uiBatcher.clear();
  for (const UiDraw& item : list.ui) g.uiBatcher.add(g.atlas, item);
  const std::vector<UiVertex>& vertices = g.uiBatcher.vertices();
  if (!vertices.empty()) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glUseProgram(g.ui);
    glUniform2f(g.uiUniforms.screenSize, static_cast<float>(framebufferSize.x), static_cast<float>(framebufferSize.y));
    glUniform1i(g.uiUniforms.atlas, 1);
    glBindVertexArray(g.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.uiBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    ++stats_.drawCalls;
    stats_.uiTriangles = static_cast<int>(vertices.size() / 3);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

}  // namespace sk::desktop
