// The desktop back ends without a display: input mapping, clip synthesis, mesh and texture generation,
// UI and world batching, text layout and PNG writing. Nothing here opens a window or a sound device.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "common/fixtures.h"
#include "desktop/audio/audio_out.h"
#include "desktop/audio/clips.h"
#include "desktop/render/camera.h"
#include "desktop/render/meshes.h"
#include "desktop/render/scene_batch.h"
#include "desktop/render/shaders.h"
#include "desktop/render/text.h"
#include "desktop/render/textures.h"
#include "desktop/render/ui_batch.h"
#include "desktop/window/input.h"
#include "desktop/window/screenshot.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace sk::desktop {
namespace {

// Hand-built input goes through each desktop stage, and the returned data is checked directly: raw
// keys become mapped buttons, names become samples or images, rects and text become vertices, draw
// lists become sorted instances. Tests are independent of one another; those on text share a
// fixture that bakes a new font for each. Where a stage takes a log callback, this recorder
// gathers the lines, so a test can tell a fault reported once from one repeated on every call. The
// recorder must outlive whatever holds its callback.
struct LogRecorder {
  std::vector<std::string> lines;
  LogFn fn() {
    // The lambda holds this recorder's address, so the recorder must not be moved or destroyed
    // while the callback is in use; tests declare it before the object that logs. The view is
    // copied into a string because its text may be gone after the call.
    return [this](std::string_view line) { lines.emplace_back(line); };
  }
};

// ---- Input mapping ----

struct InputCase {
  const char* name;
  std::function<void(RawInput&)> setup;
  // Expected axis value. It is a full step, -1, 0 or 1, even for an analogue stick, which is why
  // the test can compare it exactly.
  float horizontal;
  MappedButton submit;
  MappedButton cancel;
};

// The three values are held, presses and releases within one frame. A press is held with one edge,
// so it maps to both held and wentDown.
void press(ButtonState& b) { b = {true, 1, 0}; }
// Held since an earlier frame: there is no edge, so the axis sees it but wentDown stays false.
void hold(ButtonState& b) { b = {true, 0, 0}; }
// Down and up again inside one frame. The button ends up not held, so a mapping that looked only
// at held would lose the tap; the edge counts keep it.
void tap(ButtonState& b) { b = {false, 1, 1}; }
void release(ButtonState& b) { b = {false, 0, 1}; }
// Marks the pad connected as a side effect, because input from an unconnected pad is ignored. The
// unplugged rows write to gamepads directly for that reason.
GamepadSample& pad(RawInput& raw, int i = 0) {
  raw.gamepads[static_cast<std::size_t>(i)].connected = true;
  return raw.gamepads[static_cast<std::size_t>(i)];
}

TEST(MapInput, KeysAndGamepadsGiveAxisAndButtons) {
  const MappedButton none{};
  const MappedButton down{true, true, false};
  const InputCase cases[] = {
      {"nothing", [](RawInput&) {}, 0, none, none},
      {"D", [](RawInput& r) { hold(r.key(Key::D)); }, 1, none, none},
      {"Right", [](RawInput& r) { hold(r.key(Key::Right)); }, 1, none, none},
      {"A", [](RawInput& r) { hold(r.key(Key::A)); }, -1, none, none},
      {"Left", [](RawInput& r) { hold(r.key(Key::Left)); }, -1, none, none},
      {"A and D cancel",
       [](RawInput& r) {
         // Opposite keys add up to 0; neither the first nor the last one held wins.
         hold(r.key(Key::A));
         hold(r.key(Key::D));
       },
       0, none, none},
      {"stick inside dead zone", [](RawInput& r) { pad(r).leftStickX = 0.2f; }, 0, none, none},
      {"stick past dead zone", [](RawInput& r) { pad(r).leftStickX = 0.3f; }, 1, none, none},
      {"stick left", [](RawInput& r) { pad(r).leftStickX = -0.9f; }, -1, none, none},
      {"unplugged pad ignored", [](RawInput& r) { r.gamepads[0].leftStickX = 1.0f; }, 0, none, none},
      {"d-pad before stick",
       [](RawInput& r) {
         // The two sources are ranked, not summed: full right on the stick with d-pad left gives
         // -1, where a sum would give 0.
         pad(r).leftStickX = 1.0f;
         hold(pad(r).dpadLeft);
       },
       -1, none, none},
      {"second pad counts", [](RawInput& r) { hold(pad(r, 1).dpadRight); }, 1, none, none},
      {"keyboard before pad",
       [](RawInput& r) {
         // The same ranking one level up: D gives 1 although the stick is fully left, so the
         // keyboard decides before any pad is looked at.
         hold(r.key(Key::D));
         pad(r).leftStickX = -1.0f;
       },
       1, none, none},
      {"Enter pressed", [](RawInput& r) { press(r.key(Key::Enter)); }, 0, down, none},
      {"Enter tapped in one frame",
       [](RawInput& r) { tap(r.key(Key::Enter)); },
       0,
       {false, true, true},
       none},
      {"Enter released", [](RawInput& r) { release(r.key(Key::Enter)); }, 0, {false, false, true}, none},
      {"pad A", [](RawInput& r) { press(pad(r).a); }, 0, down, none},
      {"pad B", [](RawInput& r) { press(pad(r).b); }, 0, none, down},
      {"Escape", [](RawInput& r) { press(r.key(Key::Escape)); }, 0, none, down},
      {"Backspace", [](RawInput& r) { press(r.key(Key::Backspace)); }, 0, none, down},
      {"Enter let go while pad A holds",
       [](RawInput& r) {
         // Submit merges several physical buttons. Enter's release must not show as wentUp while
         // pad A still holds, and A's older press must not show as wentDown, so only held is true.
         release(r.key(Key::Enter));
         hold(pad(r).a);
       },
       0,
       {true, false, false},
       none},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.name);
    RawInput raw;
    c.setup(raw);
    const MappedInput m = mapInput(raw);
    EXPECT_EQ(m.horizontalRaw, c.horizontal);
    EXPECT_EQ(m.submit.held, c.submit.held);
    EXPECT_EQ(m.submit.wentDown, c.submit.wentDown);
    EXPECT_EQ(m.submit.wentUp, c.submit.wentUp);
    EXPECT_EQ(m.cancel.held, c.cancel.held);
    EXPECT_EQ(m.cancel.wentDown, c.cancel.wentDown);
    EXPECT_EQ(m.cancel.wentUp, c.cancel.wentUp);
  }
}

// Which of the UI's four direction buttons went down ("" none), and Space as Submit.
TEST(MapInput, ArrowsWasdDpadAndStickMoveTheUiFocus) {
  struct DirCase {
    const char* name;
    std::function<void(RawInput&)> setup;
    const char* wentDown;
  };
  const DirCase cases[] = {
      {"nothing", [](RawInput&) {}, ""},
      {"Up arrow", [](RawInput& r) { press(r.key(Key::Up)); }, "U"},
      {"W", [](RawInput& r) { press(r.key(Key::W)); }, "U"},
      {"Down arrow", [](RawInput& r) { press(r.key(Key::Down)); }, "D"},
      {"S", [](RawInput& r) { press(r.key(Key::S)); }, "D"},
      {"Left arrow", [](RawInput& r) { press(r.key(Key::Left)); }, "L"},
      {"D key", [](RawInput& r) { press(r.key(Key::D)); }, "R"},
      {"d-pad up", [](RawInput& r) { press(pad(r).dpadUp); }, "U"},
      {"d-pad right", [](RawInput& r) { press(pad(r).dpadRight); }, "R"},
      {"stick pushed down", [](RawInput& r) { press(pad(r).stickDown); }, "D"},
      {"stick of an unplugged pad", [](RawInput& r) { press(r.gamepads[1].stickLeft); }, ""},
      {"held, not pressed", [](RawInput& r) { hold(r.key(Key::Up)); }, ""},
  };
  for (const DirCase& c : cases) {
    SCOPED_TRACE(c.name);
    RawInput raw;
    c.setup(raw);
    const MappedInput m = mapInput(raw);
    // Letters are added for each direction that went down, so an input that moves the focus two
    // ways gives a string such as "UL" and fails, which a check of the expected direction alone
    // would miss.
    std::string got;
    if (m.up.wentDown) got += "U";
    if (m.down.wentDown) got += "D";
    if (m.left.wentDown) got += "L";
    if (m.right.wentDown) got += "R";
    EXPECT_EQ(got, c.wentDown);
  }
  RawInput raw;
  press(raw.key(Key::Space));
  EXPECT_TRUE(mapInput(raw).submit.wentDown);
}

TEST(MapInput, DeadZoneIsConfigurable) {
  RawInput raw;
  // One stick value is tried on both sides of the limit: 0.4 is inside a dead zone of 0.5 and
  // gives 0, but outside one of 0.1 and gives a full 1.
  pad(raw).leftStickX = 0.4f;
  EXPECT_EQ(mapInput(raw, {.stickDeadZone = 0.5f}).horizontalRaw, 0.0f);
  EXPECT_EQ(mapInput(raw, {.stickDeadZone = 0.1f}).horizontalRaw, 1.0f);
}

TEST(MapInput, WindowEventsPointerAndFullscreen) {
  RawInput raw;
  // Focus and iconify events interleave here but come out as two separate lists, each in its own
  // order. Losing focus gives false and iconifying gives true, so the lists have opposite senses:
  // focused, and paused.
  raw.events = {WindowEvent::FocusLost, WindowEvent::Iconified, WindowEvent::Restored,
                WindowEvent::FocusGained};
  raw.pointer = {10.0f, 20.0f};
  tap(raw.mouseButton0);
  press(raw.key(Key::F11));
  raw.framebufferSize = {1280, 720};
  raw.closeRequested = true;
  const MappedInput m = mapInput(raw);
  EXPECT_EQ(m.focusChanges, (std::vector<bool>{false, true}));
  EXPECT_EQ(m.pauseChanges, (std::vector<bool>{true, false}));
  EXPECT_TRUE(m.pointer.wentDown && m.pointer.wentUp && !m.pointer.held);
  EXPECT_EQ(m.pointerPosition, glm::vec2(10.0f, 20.0f));
  EXPECT_EQ(m.screenSize, glm::ivec2(1280, 720));
  EXPECT_TRUE(m.toggleFullscreen);
  EXPECT_TRUE(m.quit);
  // Replaces the earlier press with a plain hold in the same input. If holding also toggled, the
  // window would flip between modes on every frame the key stayed down.
  hold(raw.key(Key::F11));
  EXPECT_FALSE(mapInput(raw).toggleFullscreen) << "only the press toggles";
}

TEST(Input, EdgesAreCountedWithinAFrame) {
  ButtonState b;
  setHeld(b, true);
  // Only a change of state counts as an edge. The calls true, true, false, true give two presses
  // and one release.
  setHeld(b, true);  // a repeat is no new press
  setHeld(b, false);
  setHeld(b, true);
  EXPECT_TRUE(b.held);
  EXPECT_EQ(b.presses, 2);
  EXPECT_EQ(b.releases, 1);
  // Clears the counts but not held: a button kept down across frames must still read as held,
  // without a new press.
  clearEdges(b);
  EXPECT_TRUE(b.held);
  EXPECT_EQ(b.presses + b.releases, 0);
}

// The cursor is measured from the top left in window units, the result from the bottom left in
// framebuffer pixels. At y 700 in a 720 high window the result is 720 - 700 = 20. With a
// framebuffer twice the window's size, x 640 becomes 1280 and y 360 becomes 1440 - 720 = 720. A
// window of size zero has no scale, so the result is zero and nothing is divided by it.
TEST(Input, CursorBecomesFramebufferPixelsFromBottomLeft) {
  struct Case {
    glm::dvec2 cursor;
    glm::ivec2 window;
    glm::ivec2 framebuffer;
    glm::vec2 expected;
  };
  const Case cases[] = {{{0, 0}, {1280, 720}, {1280, 720}, {0, 720}},
                        {{1280, 720}, {1280, 720}, {1280, 720}, {1280, 0}},
                        {{100, 700}, {1280, 720}, {1280, 720}, {100, 20}},
                        {{640, 360}, {1280, 720}, {2560, 1440}, {1280, 720}},  // high DPI
                        {{10, 10}, {0, 0}, {0, 0}, {0, 0}}};                   // iconified
  for (const Case& c : cases) EXPECT_EQ(cursorToPixels(c.cursor, c.window, c.framebuffer), c.expected);
}

// ---- Sound ----

TEST(Clips, EveryClipHasItsLengthAndIsAudible) {
  constexpr int kRate = 22050;
  for (std::string_view name : kClipNames) {
    SCOPED_TRACE(std::string(name));
    const ClipData clip = synthesizeClip(name, kRate);
    ASSERT_GT(clipSeconds(name), 0.0f);
    // The length is rounded to the nearest sample, not cut off, so both sides must round the same
    // way or a clip can be one sample out.
    EXPECT_EQ(clip.samples.size(), static_cast<std::size_t>(std::lround(clipSeconds(name) * kRate)));
    double energy = 0.0;
    int peak = 0;
    for (std::int16_t s : clip.samples) {
      energy += static_cast<double>(s) * s;
      peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    // Two loudness floors: the highest sample must pass about 9830 of 32767, and the root mean
    // square about 655. The second catches a clip that is one click followed by silence, which the
    // peak alone would let through.
    EXPECT_GT(peak, 32767 * 0.3);
    EXPECT_GT(std::sqrt(energy / static_cast<double>(clip.samples.size())), 32767 * 0.02)
        << "clip is near silent";
    // A second synthesis must match sample for sample, so anything random inside a clip has to
    // start from the same state on each call.
    EXPECT_EQ(clip.samples, synthesizeClip(name, kRate).samples) << "synthesis is deterministic";
  }
}

TEST(Clips, LoopsJoinWithoutAJumpAndOneShotsEndQuiet) {
  for (std::string_view name : kClipNames) {
    SCOPED_TRACE(std::string(name));
    const ClipData clip = synthesizeClip(name, 44100);
    ASSERT_FALSE(clip.samples.empty());
    // The jump from the last sample back to the first is judged against the largest step inside
    // the same clip. A fixed limit would be too strict for a loud, bright loop and too loose for a
    // soft one.
    int largestStep = 0;
    for (std::size_t i = 1; i < clip.samples.size(); ++i) {
      largestStep = std::max(largestStep, std::abs(clip.samples[i] - clip.samples[i - 1]));
    }
    const int wrapStep = std::abs(clip.samples.front() - clip.samples.back());
    if (clip.loops) {
      EXPECT_LE(wrapStep, largestStep) << "the loop point is a click";
    } else {
      // Playback drops to zero after a one-shot, so a last sample far from zero would be heard as
      // a click; 200 is under one percent of full scale.
      EXPECT_LT(std::abs(clip.samples.back()), 200) << "a one-shot ends on a click";
    }
  }
  EXPECT_TRUE(synthesizeClip("engine", 44100).loops);
  EXPECT_TRUE(synthesizeClip("music", 44100).loops);
  EXPECT_TRUE(synthesizeClip("no such clip", 44100).samples.empty());
}

TEST(AudioOut, SilentOutputKeepsHandlesChecked) {
  LogRecorder log;
  // Silence is asked for here, so clips and sources must still resolve to usable handles while no
  // sound device is needed.
  std::unique_ptr<AudioOut> audio = AudioOut::open({.silent = true, .log = log.fn()});
  ASSERT_TRUE(audio);
  EXPECT_TRUE(audio->silent());
  EXPECT_TRUE(log.lines.empty()) << "asked-for silence is no fault";
  const ClipId coin = audio->findClip("coin");
  EXPECT_TRUE(coin);
  EXPECT_FLOAT_EQ(audio->clipSeconds(coin), clipSeconds("coin"));
  // Asked for twice on purpose: both lookups fail, but only one line may be logged, or a missing
  // clip requested on every frame would flood the log.
  EXPECT_FALSE(audio->findClip("kazoo"));
  EXPECT_FALSE(audio->findClip("kazoo"));
  EXPECT_EQ(log.lines.size(), 1u) << "an unknown clip is reported once";

  const SourceId first = audio->createSource();
  ASSERT_TRUE(first);
  audio->play(first, coin, 0.5f, 1.2f, true);
  // Destroying the source frees its slot, and the next create may reuse it. The old handle must
  // then compare unequal and do nothing; otherwise a late stop on it would silence the new source.
  audio->destroySource(first);
  const SourceId second = audio->createSource();
  EXPECT_NE(first, second) << "a reused slot gets a new generation";
  audio->play(first, coin);  // stale: ignored
  audio->stop(first);
  EXPECT_FALSE(audio->isPlaying(first));
  audio->setListenerVolume(0.25f);
  EXPECT_FLOAT_EQ(audio->listenerVolume(), 0.25f);
}

// ---- Meshes and textures ----

TEST(Meshes, PrimitivesWindOutwardAndFillTheirExtents) {
  for (int p = 0; p < kMeshShapeCount; ++p) {
    const auto primitive = static_cast<MeshShape>(p);
    SCOPED_TRACE(p);
    const MeshData mesh = makePrimitiveMesh(primitive);
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const MeshVertex& v : mesh.vertices) {
      EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
    }
    const glm::vec3 half = primitiveHalfExtents(primitive);
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(hi[axis], half[axis], 1e-4f);
      EXPECT_NEAR(lo[axis], -half[axis], 1e-4f);
    }
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
      // Must be an ASSERT: it leaves the test before the lines below index the vertex array with a
      // bad value.
      ASSERT_LT(std::max({mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]}), mesh.vertices.size());
      const MeshVertex& a = mesh.vertices[mesh.indices[i]];
      const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
      const MeshVertex& c = mesh.vertices[mesh.indices[i + 2]];
      const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
      // A triangle with no area, such as one collapsed at a pole, has a zero cross product and so
      // no facing to check.
      if (glm::length(face) > 1e-6f) {
        // The cross product gives the side the winding faces. Against the sum of the three corner
        // normals it must not be negative; a flipped triangle would point inward and vanish under
        // back-face culling.
        EXPECT_GE(glm::dot(face, a.normal + b.normal + c.normal), 0.0f);
      }
    }
  }
}

TEST(Textures, EveryNameIsMadeAtItsSize) {
  for (std::string_view name : kSurfaceTextureNames) {
    SCOPED_TRACE(std::string(name));
    const RgbaImage image = makeSurfaceTexture(name);
    EXPECT_EQ(image.width, kSurfaceSize);
    EXPECT_EQ(image.rgba.size(), static_cast<std::size_t>(kSurfaceSize * kSurfaceSize * 4));
  }
  for (std::string_view name : kSpriteNames) {
    SCOPED_TRACE(std::string(name));
    const RgbaImage image = makeSprite(name);
    ASSERT_EQ(image.width, kSpriteSize);
    int opaque = 0;
    // Starts at 3 and steps by 4 to visit only the alpha bytes. More than one pixel in fifty must
    // be nearly opaque.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) opaque += image.rgba[i] > 200 ? 1 : 0;
    EXPECT_GT(opaque, kSpriteSize * kSpriteSize / 50) << "sprite is nearly empty";
    // The white cell is left out of the corner check because it is the stand-by for plain fills,
    // so its corners may be solid.
    if (name != "white") {
      EXPECT_EQ(image.pixel(0, 0)[3], 0) << "icons keep transparent corners";
    }
  }
  EXPECT_TRUE(makeSurfaceTexture("marble").rgba.empty());
  EXPECT_TRUE(makeSprite("marble").rgba.empty());
}

TEST(Textures, GroundHasRoadAndGrassAndBlobIsSoft) {
  const RgbaImage ground = makeSurfaceTexture("ground");
  const std::uint8_t* grass = ground.pixel(8, 100);
  // Colour is compared between channels with some slack, not against exact values, so the surfaces
  // may carry grain: grey only needs red and blue within 30 of each other.
  const std::uint8_t* asphalt = ground.pixel(80, 100);
  EXPECT_GT(grass[1], grass[0] + 40) << "grass is green";
  EXPECT_LT(std::abs(asphalt[0] - asphalt[2]), 30) << "asphalt is grey";
  const RgbaImage blob = makeSurfaceTexture("blob");
  EXPECT_GT(blob.pixel(kSurfaceSize / 2, kSurfaceSize / 2)[3], 240);
  // Alpha must reach zero by the middle of the left edge as well as in the corner; otherwise the
  // square outline of the quad would show around each shadow.
  EXPECT_EQ(blob.pixel(0, kSurfaceSize / 2)[3], 0);
  EXPECT_EQ(blob.pixel(0, 0)[3], 0);
}

TEST(Shaders, HeaderFitsTheDialect) {
  const std::string desktop =
      shaderSource(ShaderDialect::Desktop330, ShaderStage::Fragment, kUiFragmentShader);
  const std::string es = shaderSource(ShaderDialect::Es300, ShaderStage::Fragment, kUiFragmentShader);
  // GLSL accepts #version only ahead of all other code, so the search is pinned to position 0
  // instead of matching anywhere in the text.
  EXPECT_EQ(desktop.rfind("#version 330 core\n", 0), 0u);
  EXPECT_EQ(es.rfind("#version 300 es\n", 0), 0u);
  // GLSL ES 3.00 gives sampler2DArray no default precision, so a fragment shader using one does
  // not compile unless the header declares it.
  EXPECT_NE(es.find("precision mediump sampler2DArray;"), std::string::npos);
  EXPECT_EQ(shaderSource(ShaderDialect::Es300, ShaderStage::Vertex, "").find("sampler2DArray"),
            std::string::npos);
}

// ---- UI batching ----

// An atlas with sprite cells only; rect batching needs no font.
UiAtlas spriteAtlas() {
  UiAtlas atlas;
  // The two cells lie apart in the atlas, so a vertex's uv tells which sprite was drawn: up to 0.1
  // is white, 0.5 to 0.75 is circle.
  atlas.sprites = {{"white", {0.0f, 0.0f}, {0.1f, 0.1f}}, {"circle", {0.5f, 0.5f}, {0.75f, 0.75f}}};
  return atlas;
}

// Sums half the absolute cross product of each triangle's edges. The absolute value keeps mixed
// windings from cancelling out, and overlapping triangles count twice, so a fill that covers some
// part twice gives too large an area.
float area(const std::vector<UiVertex>& v) {
  float sum = 0.0f;
  for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
    const glm::vec2 a = v[i + 1].position - v[i].position;
    const glm::vec2 b = v[i + 2].position - v[i].position;
    sum += std::abs(a.x * b.y - a.y * b.x) * 0.5f;
  }
  return sum;
}

TEST(UiBatch, FillsCoverTheirShareOfTheRect) {
  struct Case {
    QuadFill method;
    int origin;
    bool clockwise;
    float amount;
  };
  const Case cases[] = {
      {QuadFill::Horizontal, 0, true, 0.3f},  {QuadFill::Horizontal, 1, true, 0.3f},
      {QuadFill::Vertical, 0, true, 0.6f},    {QuadFill::Vertical, 1, true, 1.0f},
      {QuadFill::Radial360, 0, true, 0.125f}, {QuadFill::Radial360, 2, true, 0.375f},
      {QuadFill::Radial360, 3, false, 0.5f},  {QuadFill::Radial360, 1, true, 0.875f},
      {QuadFill::Radial360, 0, true, 1.0f},   {QuadFill::Horizontal, 0, true, 1.7f},  // clamped
  };
  // Radial fills sweep an angle, so their share of the area is exact at the eighths, where the sweep
  // meets a corner or an edge's middle.
  const UiAtlas atlas = spriteAtlas();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << " origin " << c.origin << " "
                                    << c.amount);
    // Vertices pile up in a batcher until it is cleared, so each case needs its own or the areas
    // would add together.
    UiBatcher batcher({});
    UiQuad rect;
    rect.area = {{100, 50}, {200, 80}};
    rect.sprite = "circle";
    rect.fillMethod = c.method;
    rect.fillOrigin = c.origin;
    rect.fillClockwise = c.clockwise;
    rect.fillAmount = c.amount;
    batcher.add(atlas, rect);
    // The rect covers 16000 square pixels, so a fill of 0.3 must cover 4800. The amount 1.7 is
    // capped at 1 and covers the whole rect.
    EXPECT_NEAR(area(batcher.vertices()), std::min(c.amount, 1.0f) * 200 * 80, 1.0f);
    for (const UiVertex& v : batcher.vertices()) {
      EXPECT_GE(v.position.x, 100 - 1e-3f);
      EXPECT_LE(v.position.x, 300 + 1e-3f);
      EXPECT_GE(v.position.y, 50 - 1e-3f);
      EXPECT_LE(v.position.y, 130 + 1e-3f);
      // The uv follows the position across the sprite's cell.
      const glm::vec2 t = (v.position - glm::vec2(100, 50)) / glm::vec2(200, 80);
      // The sprite is cropped by the fill, not squeezed into it. The cell is 0.25 wide from 0.5,
      // so a fill of 0.3 from the left ends at x 160, where t is 0.3 and u is 0.575.
      EXPECT_NEAR(v.uv.x, 0.5f + 0.25f * t.x, 1e-4f);
      EXPECT_NEAR(v.uv.y, 0.5f + 0.25f * t.y, 1e-4f);
    }
  }
}

TEST(UiBatch, FillStartsAtItsOrigin) {
  const UiAtlas atlas = spriteAtlas();
  // Gives the bounding box of what a quarter fill draws in a 100 by 100 rect, which shows the side
  // the fill starts from; the area alone would be the same for every origin.
  auto extent = [&](QuadFill method, int origin, bool clockwise) {
    UiBatcher batcher({});
    UiQuad rect;
    rect.area = {{0, 0}, {100, 100}};
    rect.fillMethod = method;
    rect.fillOrigin = origin;
    rect.fillClockwise = clockwise;
    rect.fillAmount = 0.25f;
    batcher.add(atlas, rect);
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const UiVertex& v : batcher.vertices()) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
    }
    return std::pair{lo, hi};
  };
  auto expectBox = [](std::pair<glm::vec2, glm::vec2> got, glm::vec2 lo, glm::vec2 hi) {
    EXPECT_NEAR(glm::length(got.first - lo), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(got.second - hi), 0.0f, 1e-3f);
  };
  // Origin 0 is left or bottom and 1 is right or top. With y running upward, a quarter fill from
  // the top covers y 75 to 100.
  expectBox(extent(QuadFill::Horizontal, 0, true), {0, 0}, {25, 100});
  expectBox(extent(QuadFill::Horizontal, 1, true), {75, 0}, {100, 100});
  expectBox(extent(QuadFill::Vertical, 1, true), {0, 75}, {100, 100});
  // A quarter from the top, clockwise: the top-right quarter; anticlockwise: the top-left one.
  expectBox(extent(QuadFill::Radial360, 2, true), {50, 50}, {100, 100});
  // Radial origins go 0 bottom, 1 right, 2 top. Clockwise from the bottom heads left, so origin 0
  // fills the bottom-left quarter; clockwise from the right heads down, so origin 1 fills the
  // bottom-right one.
  expectBox(extent(QuadFill::Radial360, 2, false), {0, 50}, {50, 100});
  expectBox(extent(QuadFill::Radial360, 0, true), {0, 0}, {50, 50});
  expectBox(extent(QuadFill::Radial360, 1, true), {50, 0}, {100, 50});
}

TEST(UiBatch, NothingToDrawAndUnknownSprites) {
  const UiAtlas atlas = spriteAtlas();
  LogRecorder log;
  UiBatcher batcher(log.fn());
  UiQuad empty;
  empty.area = {{0, 0}, {10, 10}};
  // NaN needs its own case because each ordered comparison with it is false: a test for amount <=
  // 0 lets it through, and clamping may too, which would put NaN into the vertices.
  for (float amount : {0.0f, -1.0f, std::nanf("")}) {
    empty.fillAmount = amount;
    batcher.add(atlas, empty);
  }
  EXPECT_TRUE(batcher.vertices().empty());

  UiQuad odd;
  odd.area = {{0, 0}, {10, 20}};
  odd.sprite = "unicorn";
  odd.cornerRadius = 50.0f;
  odd.clip = PixelRect{{2, 3}, {4, 5}};
  batcher.add(atlas, odd);
  batcher.add(atlas, odd);
  EXPECT_EQ(log.lines.size(), 1u) << "an unknown sprite is reported once";
  // An unknown sprite is still drawn, as two rects of six vertices each, so a misspelt name shows
  // up as a plain box instead of vanishing.
  ASSERT_EQ(batcher.vertices().size(), 12u);
  const UiVertex& v = batcher.vertices().front();
  EXPECT_GE(v.uv.x, 0.0f);
  EXPECT_LE(v.uv.x, 0.1f) << "drawn with the white cell";
  // The rect is 10 by 20 and asks for a radius of 50, so half the short side, 5, is used. The clip
  // below turns from position and size into two corners: (2, 3) and (2 + 4, 3 + 5).
  EXPECT_EQ(v.cornerRadius, 5.0f) << "radius capped at half the short side";
  EXPECT_EQ(v.clip, glm::vec4(2, 3, 6, 8));
}

// ---- Text ----

class TextTest : public testing::Test {
 protected:
  void SetUp() override {
    atlas_.width = atlas_.height = 1024;
    atlas_.rgba.assign(1024 * 1024 * 4, 0);
    // The packer is needed only while baking. The font records where its glyphs landed in the
    // atlas, so both are members, while the packer ends with this function.
    ShelfPacker packer({0, 0}, {1024, 1024});
    font_ =
        bakeFont({.path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", .emPixels = 24.0f, .padding = 3},
                 atlas_, packer);
    // A fatal failure in SetUp keeps the test body from running, so no test lays out text with a
    // font that failed to load.
    ASSERT_TRUE(font_.valid());
  }
  UiText label(std::string s, TextAlign align = TextAlign::Left, TextVAlign v = TextVAlign::Middle) {
    UiText t;
    // The rect spans x 100 to 500 and y 200 to 300, with y running upward; the numbers expected in
    // the alignment tests come from these edges.
    t.area = {{100, 200}, {400, 100}};
    t.text = std::move(s);
    t.fontSize = 40.0f;
    t.align = align;
    t.verticalAlign = v;
    return t;
  }
  static std::pair<glm::vec2, glm::vec2> bounds(const std::vector<GlyphQuad>& quads) {
    // With no quads the low corner stays above the high one, so a text that drew nothing yields
    // absurd bounds and fails the near checks instead of passing as zero width.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const GlyphQuad& q : quads) {
      lo = glm::min(lo, q.min);
      hi = glm::max(hi, q.max);
    }
    return {lo, hi};
  }
  RgbaImage atlas_;
  Font font_;
};

TEST_F(TextTest, UnreadableFontIsReportedOnce) {
  LogRecorder log;
  ShelfPacker packer({0, 0}, {16, 16});
  EXPECT_FALSE(bakeFont({.path = "/nonexistent/font.ttf", .log = log.fn()}, atlas_, packer).valid());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("/nonexistent/font.ttf"), std::string::npos);
}

TEST_F(TextTest, AlignmentPlacesTheLineInItsRect) {
  // The bake leaves 3 px around a glyph at 24 px, which is 5 px at size 40. Quads therefore start
  // near x 95 for left-aligned text and end near 505 for right-aligned text, though the rect runs
  // from 100 to 500.
  const float pad = 3.0f / 24.0f * 40.0f;  // distance-field margin around each glyph, in pixels
  const auto [lLo, lHi] = bounds(layoutText(font_, label("Skerryrun", TextAlign::Left)));
  const auto [cLo, cHi] = bounds(layoutText(font_, label("Skerryrun", TextAlign::Center)));
  const auto [rLo, rHi] = bounds(layoutText(font_, label("Skerryrun", TextAlign::Right)));
  EXPECT_NEAR(lLo.x, 100.0f - pad, 4.0f);
  EXPECT_NEAR((cLo.x + cHi.x) * 0.5f, 300.0f, 4.0f);
  EXPECT_NEAR(rHi.x, 500.0f + pad, 6.0f);
  EXPECT_NEAR(cHi.x - cLo.x, lHi.x - lLo.x, 1e-3f) << "alignment only moves the line";

  const auto [tLo, tHi] = bounds(layoutText(font_, label("Hg", TextAlign::Left, TextVAlign::Top)));
  const auto [bLo, bHi] = bounds(layoutText(font_, label("Hg", TextAlign::Left, TextVAlign::Bottom)));
  EXPECT_LE(tHi.y, 300.0f + pad);
  EXPECT_GT(tHi.y, 300.0f - 0.35f * 40.0f) << "top-aligned text starts near the top";
  EXPECT_GE(bLo.y, 200.0f - pad);
  EXPECT_LT(bLo.y, 200.0f + 0.2f * 40.0f);
  EXPECT_NEAR(measureLine(font_, U"Skerryrun", 80.0f), 2.0f * measureLine(font_, U"Skerryrun", 40.0f), 1e-3f);
}

// Larger text in a box made for the normal size: a line that would overflow shrinks to fit, never below
// its least size; one that fits keeps the larger size.
TEST_F(TextTest, AScaledLineShrinksToItsBoxButNotBelowItsLeastSize) {
  UiText fits = label("GO");
  fits.fontSize = 50.0f;
  fits.minFontSize = 40.0f;
  const auto [fLo, fHi] = bounds(layoutText(font_, fits));
  EXPECT_NEAR(fHi.x - fLo.x, measureLine(font_, U"GO", 50.0f), 12.0f);

  UiText wide = label("SKERRYRUN SETTINGS");  // about 420 px at 40 px, in a 400 px box
  wide.fontSize = 50.0f;
  // At about 420 px wide for size 40, the line needs a size near 38 to fit 400 px. That lies
  // between the least size 20 and the asked 50, so it is reached. The width limit allows a glyph
  // margin at each end.
  wide.minFontSize = 20.0f;
  const auto [wLo, wHi] = bounds(layoutText(font_, wide));
  EXPECT_LE(wHi.x - wLo.x, 400.0f + 2 * 3.0f / 24.0f * 50.0f);
  EXPECT_GT(wHi.x - wLo.x, 360.0f) << "it shrinks only as far as it must";

  // The size of about 38 that would fit is now below the least size, so the line stays at 45 and
  // overflows to some 470 px: staying readable wins over fitting.
  wide.minFontSize = 45.0f;  // cannot shrink enough: stops at its least size
  const auto [mLo, mHi] = bounds(layoutText(font_, wide));
  EXPECT_NEAR(mHi.x - mLo.x, measureLine(font_, U"SKERRYRUN SETTINGS", 45.0f), 12.0f);
}

TEST_F(TextTest, LinesBreakAtNewlinesAndWrapAtSpaces) {
  UiText t = label("one\ntwo");
  EXPECT_EQ(breakLines(font_, t).size(), 2u);
  const std::vector<GlyphQuad> quads = layoutText(font_, t);
  // Six quads for two three-letter words: the newline draws nothing. That makes index 3 the first
  // letter of the second line, which the check below relies on.
  ASSERT_EQ(quads.size(), 6u);
  EXPECT_NEAR(quads[0].min.y - quads[3].min.y, font_.lineHeight() * 40.0f, 8.0f);

  t = label("the quick brown fox jumps over the lazy dog");
  t.area.size.x = 200.0f;
  t.wrap = true;
  const std::vector<std::u32string> lines = breakLines(font_, t);
  EXPECT_GT(lines.size(), 2u);
  std::u32string joined;
  for (const std::u32string& line : lines) {
    EXPECT_LE(measureLine(font_, line, 40.0f), 200.0f);
    // A wrap uses up the space it breaks at, so lines are joined again with one space. Equality
    // with the source then shows that no word was lost, doubled or reordered.
    joined += (joined.empty() ? U"" : U" ") + line;
  }
  EXPECT_EQ(joined, decodeUtf8(t.text)) << "wrapping keeps every word";
  t.text = "unbreakablewordthatiswide";
  EXPECT_EQ(breakLines(font_, t).size(), 1u) << "a word wider than the rect stays whole";
}

TEST_F(TextTest, Utf8DecodesLatinAndMarksBadBytes) {
  EXPECT_EQ(decodeUtf8("Café ×2"), U"Caf\u00e9 \u00d72");
  // The byte 0xff can never occur in UTF-8. It becomes one replacement mark and decoding goes on
  // with the next byte, so the z survives.
  EXPECT_EQ(decodeUtf8("a\xffz"), U"a\ufffdz");
  EXPECT_EQ(decodeUtf8("\xc3"), U"\ufffd") << "truncated sequence";
  // Outside the baked range a glyph falls back to '?', so something is still drawn.
  EXPECT_EQ(layoutText(font_, label("\xe4\xb8\xad")).size(), 1u);
  // A glyph's corner in the atlas serves as its identity: equal corners mean the same baked
  // picture, so this shows the fallback was used, and unequal ones show a glyph of its own.
  EXPECT_EQ(font_.glyph(0x4e2d).atlasMin, font_.glyph('?').atlasMin);
  // The few marks past Latin-1 have their own glyphs.
  EXPECT_NE(font_.glyph(0x2014).atlasMin, font_.glyph('?').atlasMin) << "em dash";
  EXPECT_NE(font_.glyph(0x2605).atlasMin, font_.glyph(0x2014).atlasMin) << "star";
}

TEST_F(TextTest, ShadowAndOutlineDrawUnderTheText) {
  UiAtlas atlas;
  atlas.regular = atlas.bold = font_;
  atlas.sprites = {{"white", {0, 0}, {0.1f, 0.1f}}};
  UiText t = label("Hi");
  t.shadowColour = {0, 0, 0, 0.5f};
  t.outlineColour = {0, 0, 0, 1};
  t.outlineWidth = 1.5f;
  UiBatcher batcher({});
  batcher.add(atlas, t);
  const std::vector<UiVertex>& v = batcher.vertices();
  // Vertices come in three groups of twelve: 0 to 11 shadow, 12 to 23 outline, 24 to 35 fill.
  // Later triangles cover earlier ones, so this order keeps the fill on top, and the indices below
  // depend on it.
  ASSERT_EQ(v.size(), 3u * 2u * 6u) << "shadow, outline and fill of two glyphs";
  // 1.5 px at 40 px is 0.9 px of a 24 px bake, whose field spreads 1.5 px per half unit.
  EXPECT_NEAR(v[12].distanceField - 1.0f, 0.9f * 0.5f / 1.5f, 1e-4f);
  // The outline moves the field value from 1 to 1.3: 1.5 px shrinks to 0.9 px in the bake, times
  // 0.5 / 1.5. The shadow takes the same value so that it matches the outlined shape, not the bare
  // letters.
  EXPECT_EQ(v[0].distanceField, v[12].distanceField) << "the shadow has the outline's size";
  EXPECT_EQ(v[24].distanceField, 1.0f);
  EXPECT_EQ(v[24].colour, t.colour) << "the text itself comes last";
  t.outlineWidth = 40.0f;
  // Without the clear, index 12 would still be the outline vertex of the first draw, and the cap
  // would go untested.
  batcher.clear();
  batcher.add(atlas, t);
  EXPECT_LE(batcher.vertices()[12].distanceField, 1.45f) << "capped where the field ends";
}

// ---- World batching ----

MeshDraw meshAt(glm::vec3 at, MeshShape p = MeshShape::Cube, float alpha = 1.0f) {
  MeshDraw d;
  d.primitive = p;
  // The translation sits in column 3 of the matrix, so tests tell meshes apart after sorting by
  // reading model[3].
  d.model = glm::translate(glm::mat4(1.0f), at);
  d.colour.a = alpha;
  return d;
}

TEST(SceneBatch, OpaqueNearFirstBlendedFarFirstInRuns) {
  DrawList list;
  list.camera.position = {0, 0, 0};
  list.meshes = {meshAt({0, 0, 30}),
                 meshAt({0, 0, 10}),
                 meshAt({0, 0, 20}, MeshShape::Sphere),
                 meshAt({0, 0, 5}, MeshShape::Cube, 0.5f),
                 meshAt({0, 0, 50}, MeshShape::Cube, 0.5f),
                 meshAt({0, 0, 40}, MeshShape::Cube, 0.5f),
                 meshAt({0, 0, 15}, MeshShape::Quad, 0.5f),
                 meshAt({0, 0, 1}, MeshShape::Cube, 0.0f)};  // invisible
  SceneBatcher batcher({});
  SceneBatch batch;
  batcher.build(list, batch);
  const auto& cubes = batch.opaque[static_cast<std::size_t>(MeshShape::Cube)];
  ASSERT_EQ(cubes.size(), 2u);
  EXPECT_EQ(cubes[0].model[3].z, 10.0f);
  EXPECT_EQ(batch.opaque[static_cast<std::size_t>(MeshShape::Sphere)].size(), 1u);
  ASSERT_EQ(batch.blended.size(), 4u);
  std::vector<float> order;
  for (const MeshInstance& m : batch.blended) order.push_back(m.model[3].z);
  // Blending is right only when far surfaces are drawn first, so shapes are mixed here by
  // distance. Opaque meshes go the other way, near first, so that the depth test can reject hidden
  // pixels early.
  EXPECT_EQ(order, (std::vector<float>{50, 40, 15, 5}));
  // A run joins neighbours of one shape: cubes at 50 and 40, the quad at 15, the cube at 5.
  // Joining all three cubes would save a draw but put the cube at 5 behind the quad.
  ASSERT_EQ(batch.blendedRuns.size(), 3u);
  EXPECT_EQ(batch.blendedRuns[0].count, 2);
  EXPECT_EQ(batch.blendedRuns[1].primitive, MeshShape::Quad);
  EXPECT_TRUE(batch.shadows.empty());
}

TEST(SceneBatch, TexturesResolveToLayersAndUnknownIsWhite) {
  LogRecorder log;
  SceneBatcher batcher(log.fn());
  EXPECT_EQ(batcher.textureLayer(""), 0);
  EXPECT_EQ(batcher.textureLayer("white"), 0);
  EXPECT_EQ(batcher.textureLayer("ground"), 1);
  EXPECT_EQ(batcher.textureLayer("checker"), 3);
  EXPECT_EQ(batcher.textureLayer("velvet"), 0);
  EXPECT_EQ(batcher.textureLayer("velvet"), 0);
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST(SceneBatch, ShadowsLieUnderCastersAndFadeWithHeight) {
  const BlobShadows ground{.groundHeight = 0.5f, .opacity = 0.6f};
  const glm::mat4 car = glm::scale(
      glm::rotate(glm::translate(glm::mat4(1.0f), {3, 1, 7}), glm::radians(30.0f), glm::vec3(0, 1, 0)),
      glm::vec3(2, 1, 4));
  const glm::vec3 overhead{0.0f, -1.0f, 0.0f};
  const auto [placed, alpha] = shadowPlacement(MeshShape::Cube, car, ground, overhead);
  // The car's centre is at height 1 over ground at 0.5, so it is 0.5 up and keeps 0.6 * (1 - 0.5 /
  // 8) = 0.5625. The shadow is gone at 8 up, which is why the cube at height 20 below gives 0.
  EXPECT_NEAR(alpha, 0.6f * (1.0f - 0.5f / 8.0f), 1e-5f);
  EXPECT_NEAR(placed[3].x, 3.0f, 1e-5f);
  EXPECT_NEAR(placed[3].z, 7.0f, 1e-5f);
  // The disc lies 0.02 above the ground; in the same plane the two would fight for depth and
  // flicker.
  EXPECT_NEAR(placed[3].y, 0.52f, 1e-5f);
  // The long side of the disc follows the car's turned length.
  const glm::vec3 along = glm::normalize(glm::vec3(placed[2]));
  EXPECT_NEAR(along.x, std::sin(glm::radians(30.0f)), 1e-4f);
  EXPECT_GT(glm::length(glm::vec3(placed[2])), glm::length(glm::vec3(placed[0])));

  EXPECT_EQ(
      shadowPlacement(MeshShape::Cube, glm::translate(glm::mat4(1.0f), {0, 20, 0}), ground, overhead).second,
      0.0f);
  // A slanting light slides the disc away from it by the height, up to a limit.
  const glm::vec3 slant{1.0f, -2.0f, 0.0f};
  // The light moves 1 sideways for each 2 down, so the slide is half the height: 2.5 - 0.5 = 2 up
  // gives 1.
  EXPECT_NEAR(shadowPlacement(MeshShape::Cube, glm::translate(glm::mat4(1.0f), {0, 2.5f, 0}), ground, slant)
                  .first[3]
                  .x,
              1.0f, 1e-5f);
  // Here the height is 7 and half of it would be 3.5, but the slide stops at 1.5, so a shadow
  // never strays far from its caster.
  EXPECT_NEAR(shadowPlacement(MeshShape::Cube, glm::translate(glm::mat4(1.0f), {0, 7.5f, 0}), ground, slant)
                  .first[3]
                  .x,
              1.5f, 1e-5f);
  // A cylinder on its side casts along its length, not its round end.
  const glm::mat4 log = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1));
  const auto [logShadow, logAlpha] = shadowPlacement(MeshShape::Cylinder, log, {}, overhead);
  EXPECT_GT(logAlpha, 0.0f);
  // Either axis of the disc may carry the length, so the longer is taken instead of fixing which
  // one it must be. The expected value works out as 1.2 / 0.6 * 2 / 10 = 0.4.
  const float longSide = std::max(glm::length(glm::vec3(logShadow[0])), glm::length(glm::vec3(logShadow[2])));
  EXPECT_NEAR(longSide, (1.0f + 0.2f) / 0.6f * 2.0f / 10.0f, 1e-4f) << "dark core 0.2 m past the end";

  DrawList list;
  list.meshes = {meshAt({0, 0.5f, 0}), meshAt({1, 0.5f, 0})};
  list.meshes[0].castsShadow = true;
  SceneBatcher batcher({});
  SceneBatch batch;
  batcher.build(list, batch);
  ASSERT_EQ(batch.shadows.size(), 1u);
  // The texture layer travels as a float in the w of an instance vector, hence the cast before
  // comparing.
  EXPECT_EQ(batch.shadows[0].emissionLayer.w, static_cast<float>(batcher.textureLayer("blob")));
}

// ---- Camera ----

TEST(Camera, ProjectsTheEnginesLeftHandedWorld) {
  CameraView cam;
  cam.position = {0, 2, -10};
  cam.rotation = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));  // yaw right
  const glm::ivec2 screen{1280, 720};
  const glm::vec3 forward = cam.rotation * glm::vec3(0, 0, 1);
  const glm::vec3 right = cam.rotation * glm::vec3(1, 0, 0);
  const auto ahead = projectToScreen(cam, screen, cam.position + 10.0f * forward);
  ASSERT_TRUE(ahead);
  EXPECT_NEAR(ahead->x, 640.0f, 1e-2f);
  EXPECT_NEAR(ahead->y, 360.0f, 1e-2f);
  // Besides the pixel position, z returns the distance along the view direction, not a depth
  // squeezed into 0 to 1.
  EXPECT_NEAR(ahead->z, 10.0f, 1e-3f);
  EXPECT_GT(projectToScreen(cam, screen, cam.position + 10.0f * forward + right)->x, 640.0f) << "+x is right";
  EXPECT_GT(projectToScreen(cam, screen, cam.position + 10.0f * forward + glm::vec3(0, 1, 0))->y, 360.0f);
  EXPECT_FALSE(projectToScreen(cam, screen, cam.position - forward)) << "behind the camera";

  // The right half of the screen: projections land in it, and the aspect is the viewport's.
  cam.viewport = {0.5f, 0.0f, 0.5f, 1.0f};
  EXPECT_EQ(viewportPixels(cam, screen), glm::ivec4(640, 0, 640, 720));
  // The view now covers x 640 to 1280, so a point straight ahead lands at its middle, 640 + 320 =
  // 960, still in whole-screen pixels.
  EXPECT_NEAR(projectToScreen(cam, screen, cam.position + 10.0f * forward)->x, 960.0f, 1e-2f);

  cam.viewport = {0, 0, 1, 1};
  cam.orthographic = true;
  // The size is half the visible height: a point 5 above the centre of view lands on the top edge,
  // at 720.
  cam.orthographicSize = 5.0f;
  EXPECT_NEAR(projectToScreen(cam, screen, cam.position + 10.0f * forward + glm::vec3(0, 5, 0))->y, 720.0f,
              1e-2f);
}

TEST(Camera, BillboardFacesTheCamera) {
  CameraView cam;
  cam.rotation = glm::angleAxis(glm::radians(-40.0f), glm::vec3(0, 1, 0)) *
                 glm::angleAxis(glm::radians(20.0f), glm::vec3(1, 0, 0));
  const glm::mat4 quad = billboard(cam, {3, 1, 8}, {2, 0.5f});
  // Multiplying by the 3 by 3 part drops the translation, leaving only the direction. It must
  // equal the camera's backward axis, or the quad would be tilted or seen from its hidden side.
  const glm::vec3 face = glm::normalize(glm::mat3(quad) * glm::vec3(0, 0, -1));  // a Quad's visible side
  EXPECT_NEAR(glm::dot(face, cam.rotation * glm::vec3(0, 0, -1)), 1.0f, 1e-4f);
  EXPECT_NEAR(glm::length(glm::vec3(quad[0])), 2.0f, 1e-4f);
  EXPECT_NEAR(glm::length(glm::vec3(quad[1])), 0.5f, 1e-4f);
}

// ---- Screenshots ----

TEST(Screenshot, PngRowsRunTopDown) {
  RgbaImage image;
  image.width = 2;
  image.height = 2;
  // Image rows are stored bottom first, as OpenGL reads them back, while PNG stores the top row
  // first, so the writer has to flip them.
  image.rgba = {255, 0, 0,   255, 255, 0, 0,   255,   // bottom row red
                0,   0, 255, 255, 0,   0, 255, 255};  // top row blue
  const sk::test::TempDir dir;
  const std::string path = dir.file("shot.png");
  ASSERT_TRUE(writePng(path, image, {}));
  int w = 0, h = 0, n = 0;
  unsigned char* read = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(read[2], 255) << "first PNG row is the top, blue";
  // With 2 pixels of 4 bytes to a row, byte 8 starts the second row and is its red channel; byte 2
  // above is the blue channel of the first pixel.
  EXPECT_EQ(read[8], 255) << "last PNG row is the bottom, red";
  stbi_image_free(read);

  LogRecorder log;
  EXPECT_FALSE(writePng("/nonexistent/dir/shot.png", image, log.fn()));
  EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
}  // namespace sk::desktop

namespace sk::desktop {
namespace {

// The ground scrolls its texture by the player's x and z: the cube's top face must map u along +x
// and v along +z, or the pattern slides sideways under the car.
TEST(Meshes, CubeTopFaceMapsUAlongXAndVAlongZ) {
  const MeshData cube = makePrimitiveMesh(MeshShape::Cube);
  std::vector<MeshVertex> top;
  for (const MeshVertex& v : cube.vertices)
    if (v.normal.y > 0.99f) top.push_back(v);
  // Guards the loops below: with no top vertices found they would run zero times and the test
  // would pass without checking anything.
  ASSERT_EQ(top.size(), 4u);
  for (const MeshVertex& a : top)
    for (const MeshVertex& b : top) {
      // Every ordered pair is compared, and the 0.5 margin skips pairs that share this coordinate.
      // Each edge is thus tested once, in its rising direction.
      if (b.position.x > a.position.x + 0.5f) {
        EXPECT_GT(b.uv.x, a.uv.x);
      }
      if (b.position.z > a.position.z + 0.5f) {
        EXPECT_GT(b.uv.y, a.uv.y);
      }
      // Corners with the same x must share u whatever their z. Without this a sheared or rotated
      // mapping could still rise along x and pass.
      if (std::abs(b.position.x - a.position.x) < 1e-4f) {
        EXPECT_FLOAT_EQ(b.uv.x, a.uv.x);
      }
    }
}

}  // namespace
}  // namespace sk::desktop
