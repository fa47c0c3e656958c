/*
 * Compiles the shader programs, uploads the fixed meshes and textures, and issues instanced draws
 * from them. create() runs the build steps and the handles stay in the object until its destructor
 * deletes them, so the GL context must be current at both ends. Each mesh's vertex array records
 * its own vertex layout once, while the instance pointers are left to drawInstances, which sets
 * them anew because the start of the range changes from draw to draw. The instance and UI buffers
 * get no contents here: they must be filled before anything is drawn from them.
 */
#include "desktop/render/gpu_resources.h"

#include <string>

#include "desktop/render/meshes.h"
#include "desktop/render/scene_batch.h"
#include "desktop/render/textures.h"

namespace sk::desktop {
namespace {

// Returns 0 on failure, after logging the driver's message and deleting the shader, so the caller
// owns nothing in that case.
GLuint compile(GLenum stage, const std::string& source, const LogFn& log) {
  const GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    // GL writes at most 2048 characters including the terminator, so a longer message is cut short
    // but still ends properly.
    std::array<char, 2048> info{};
    glGetShaderInfoLog(shader, static_cast<GLsizei>(info.size()), nullptr, info.data());
    logLine(log, std::string("render: shader does not compile: ") + info.data());
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Both stages are compiled before either result is checked, so one run logs the errors of both.
GLuint buildProgram(ShaderDialect dialect, std::string_view vertex, std::string_view fragment,
                    const LogFn& log) {
  const GLuint vs = compile(GL_VERTEX_SHADER, shaderSource(dialect, ShaderStage::Vertex, vertex), log);
  const GLuint fs = compile(GL_FRAGMENT_SHADER, shaderSource(dialect, ShaderStage::Fragment, fragment), log);
  if (vs == 0 || fs == 0) {
    // GL ignores a zero name here, so the stage that did compile is freed without testing which
    // one it was.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Deleting an attached shader just marks it; it lives on until the program itself is deleted.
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

// With a buffer bound to GL_ARRAY_BUFFER, GL reads the pointer argument as a byte offset into that
// buffer.
const void* byteOffset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// Locations 0 to 2 hold the mesh's position, normal and uv, so the instance data takes 3 to 9.
constexpr GLuint kInstanceFirstAttribute = 3;
constexpr GLuint kInstanceAttributes = 7;  // four matrix columns, colour, emission + layer, uv transform

}  // namespace

// Handles still at 0, such as a program that did not build, need no test because GL skips them.
GpuResources::~GpuResources() {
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

// Meant to run once per object: a second call would overwrite the handles without freeing what
// they name.
bool GpuResources::create(ShaderDialect dialect, const UiAtlas& atlas, const LogFn& log) {
  const bool built = buildPrograms(dialect, log);
  buildMeshes();
  buildUiBuffers();
  buildTextures(atlas);
  return built;
}

bool GpuResources::buildPrograms(ShaderDialect dialect, const LogFn& log) {
  world = buildProgram(dialect, kWorldVertexShader, kWorldFragmentShader, log);
  sky = buildProgram(dialect, kSkyVertexShader, kSkyFragmentShader, log);
  ui = buildProgram(dialect, kUiVertexShader, kUiFragmentShader, log);
  // Leaving early keeps the locations at -1, which glUniform calls ignore.
  if (world == 0 || sky == 0 || ui == 0) return false;
  auto at = [](GLuint p, const char* name) { return glGetUniformLocation(p, name); };
  // Filled by position, so the order must follow the field order of WorldUniforms. Two swapped
  // names would still compile, since every field is a GLint.
  worldUniforms = {at(world, "uViewProjection"), at(world, "uSurfaces"),    at(world, "uCameraPosition"),
                   at(world, "uToLight"),        at(world, "uLightColour"), at(world, "uAmbient"),
                   at(world, "uFogColour"),      at(world, "uFog"),         at(world, "uSpecular")};
  skyUniforms = {at(sky, "uInverseViewProjection"),
                 at(sky, "uCameraPosition"),
                 at(sky, "uZenith"),
                 at(sky, "uHorizon"),
                 at(sky, "uToLight"),
                 at(sky, "uLightColour")};
  uiUniforms = {at(ui, "uTransform"), at(ui, "uAtlas")};
  return true;
}

void GpuResources::buildMeshes() {
  glGenBuffers(1, &instanceBuffer);
  for (int p = 0; p < kMeshShapeCount; ++p) {
    const auto primitive = static_cast<MeshShape>(p);
    const MeshData data = makePrimitiveMesh(primitive);
    // The slot is the shape's enum value, which drawInstances uses to find the mesh again.
    GpuMesh& m = meshes[static_cast<std::size_t>(p)];
    m.closed = primitive != MeshShape::Plane && primitive != MeshShape::Quad;
    m.indexCount = static_cast<GLsizei>(data.indices.size());
    glGenVertexArrays(1, &m.vao);
    // Bound before the buffers because the index buffer binding is stored in the vertex array, and
    // glVertexAttribPointer stores whichever array buffer is bound when it is called.
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &m.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    constexpr auto kStride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, byteOffset(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride, byteOffset(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride, byteOffset(offsetof(MeshVertex, uv)));
    for (GLuint a = 0; a < kInstanceAttributes; ++a) {
      glEnableVertexAttribArray(kInstanceFirstAttribute + a);
      // A divisor of 1 advances the attribute once per instance instead of once per vertex.
      glVertexAttribDivisor(kInstanceFirstAttribute + a, 1);
    }
  }
  // Unbound so that a later index buffer binding cannot change the last mesh's vertex array.
  glBindVertexArray(0);
  // The core profile needs a vertex array bound even for a draw that reads no attributes.
  glGenVertexArrays(1, &emptyVao);
}

void GpuResources::buildUiBuffers() {
  glGenVertexArrays(1, &uiVao);
  glBindVertexArray(uiVao);
  glGenBuffers(1, &uiBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, uiBuffer);
  constexpr auto kStride = static_cast<GLsizei>(sizeof(UiVertex));
  struct Field {
    GLint size;
    std::size_t offset;
  };
  // The position in this table is the attribute location, so the order must match the inputs of
  // the UI vertex shader. Sizes count floats: 2 + 2 + 4 + 2 + 2 + 4 + 2 = 18 per vertex.
  const Field fields[] = {{2, offsetof(UiVertex, position)},    {2, offsetof(UiVertex, uv)},
                          {4, offsetof(UiVertex, colour)},      {2, offsetof(UiVertex, local)},
                          {2, offsetof(UiVertex, halfSize)},    {4, offsetof(UiVertex, clip)},
                          {2, offsetof(UiVertex, cornerRadius)}};
  for (GLuint i = 0; i < std::size(fields); ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, fields[i].size, GL_FLOAT, GL_FALSE, kStride, byteOffset(fields[i].offset));
  }
  glBindVertexArray(0);
}

void GpuResources::buildTextures(const UiAtlas& atlas) {
  glGenTextures(1, &surfaces);
  glBindTexture(GL_TEXTURE_2D_ARRAY, surfaces);
  const auto layers = static_cast<GLsizei>(kSurfaceTextureNames.size());
  // A null pointer reserves storage for all layers, which the loop then fills one at a time. A
  // layer's number is its index in kSurfaceTextureNames, the same number
  // SceneBatcher::textureLayer puts into an instance.
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, kSurfaceSize, kSurfaceSize, layers, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, nullptr);
  for (GLint layer = 0; layer < layers; ++layer) {
    const RgbaImage image = makeSurfaceTexture(kSurfaceTextureNames[static_cast<std::size_t>(layer)]);
    // Reads kSurfaceSize × kSurfaceSize × 4 bytes, so the image must be at least that large.
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, kSurfaceSize, kSurfaceSize, 1, GL_RGBA,
                    GL_UNSIGNED_BYTE, image.rgba.data());
  }
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Repeating lets an instance's texture offset and scale take uv outside 0..1.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // Must follow the layer uploads, since the smaller levels are computed from level 0.
  glGenerateMipmap(GL_TEXTURE_2D_ARRAY);

  glGenTextures(1, &atlasTexture);
  glBindTexture(GL_TEXTURE_2D, atlasTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas.image.width, atlas.image.height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, atlas.image.rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Clamped so that filtering at one border does not pick up texels from the opposite one.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenerateMipmap(GL_TEXTURE_2D);
}

void GpuResources::drawInstances(MeshShape primitive, std::size_t first, GLsizei count) const {
  const GpuMesh& m = meshes[static_cast<std::size_t>(primitive)];
  glBindVertexArray(m.vao);
  // The pointers set below attach to this buffer, while attributes 0 to 2 keep the mesh's own
  // vertex buffer.
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  for (GLuint a = 0; a < kInstanceAttributes; ++a) {
    // The offset selects the first instance, then one of its seven vec4s. With 112-byte instances,
    // first = 10 and a = 2 give 10 × 112 + 2 × 16 = 1152.
    glVertexAttribPointer(kInstanceFirstAttribute + a, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                          byteOffset(first * sizeof(MeshInstance) + a * sizeof(glm::vec4)));
  }
  // Set on every draw, because the previous shape may have left culling the other way.
  if (m.closed) {
    glEnable(GL_CULL_FACE);
  } else {
    glDisable(GL_CULL_FACE);
  }
  glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr, count);
}

}  // namespace sk::desktop
