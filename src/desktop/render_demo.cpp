// A stand-alone look at the desktop back ends: a chase on a scrolling road (box-built cars, trees), the
// HUD, a pause button and a joystick, with music. Also a screenshot taker and a frame-time probe.
//
//   skerryrun-render-demo [--screenshot FILE] [--cars N] [--bench FRAMES] [--no-vsync] [--samples N]
//                         [--close-up] [--mute] [--write-clips DIR]

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "desktop/audio/audio_out.h"
#include "desktop/audio/clips.h"
#include "desktop/render/gl.h"
#include "desktop/render/renderer.h"
#include "desktop/window/screenshot.h"
#include "desktop/window/window.h"

namespace sk::desktop {
namespace {

// Filled by parse and read by run. A screenshot path or a frame count above zero makes the run
// offline: fixed time steps, no vsync and silent audio.
struct Options {
  std::string screenshot;
  int cars = 7;
  int benchFrames = 0;
  bool vsync = true;
  bool mute = false;
  int samples = -1;  // -1: the window's choice (none in software, unless for a screenshot)
  bool closeUp = false;
  std::string clipsDir;
};

constexpr float kRoadSpeed = 22.0f;  // metres a second the world scrolls by
// Lane centers lie at x = -3.9, 0 and 3.9.
constexpr float kLaneWidth = 3.9f;
constexpr float kTileLength = 10.0f;  // metres of road per repeat of the ground texture

// The matrices apply from right to left: scale, then yaw, then translation. So scale follows the
// object's own axes and never stretches its position.
glm::mat4 place(glm::vec3 position, float yawDegrees = 0.0f, glm::vec3 scale = glm::vec3(1.0f)) {
  return glm::scale(
      glm::rotate(glm::translate(glm::mat4(1.0f), position), glm::radians(yawDegrees), {0, 1, 0}), scale);
}

// at and size are in the car's own frame; multiplying by car on the left carries the part along
// with the car's position and yaw.
void box(DrawList& list, const glm::mat4& car, glm::vec3 at, glm::vec3 size, glm::vec4 colour,
         glm::vec4 emission = glm::vec4(0.0f), bool shadow = false) {
  list.meshes.push_back(
      {Primitive::Cube, car * place(at, 0.0f, size), colour, "", {0, 0}, {1, 1}, emission, shadow});
}

enum class CarStyle { Player, Police, Traffic };

// Builds a car from parts in a local frame whose front is +z and whose ground is y = 0. Police
// cars ignore paint and use their own blue and white, and time drives nothing but their lights.
// Only the body is marked as a shadow caster, so a car asks for one shadow and not one per part.
void addCar(DrawList& list, glm::vec3 position, float yaw, CarStyle style, glm::vec4 paint, float time) {
  const glm::mat4 car = place(position, yaw);
  const glm::vec4 glass{0.16f, 0.22f, 0.30f, 1.0f};
  const glm::vec4 white{0.95f, 0.96f, 0.98f, 1.0f};
  const glm::vec4 body = style == CarStyle::Police ? glm::vec4(0.10f, 0.22f, 0.62f, 1.0f) : paint;
  const glm::vec4 roof = style == CarStyle::Police ? white : paint * glm::vec4(0.92f, 0.92f, 0.92f, 1.0f);
  box(list, car, {0, 0.55f, 0}, {1.9f, 0.62f, 4.1f}, body, glm::vec4(0.0f), true);
  box(list, car, {0, 1.12f, -0.25f}, {1.6f, 0.55f, 2.1f}, roof);
  box(list, car, {0, 1.1f, 0.83f}, {1.45f, 0.42f, 0.06f}, glass);
  box(list, car, {0, 1.1f, -1.33f}, {1.45f, 0.4f, 0.06f}, glass);
  // Parts that come in pairs are placed once for each side by flipping the sign of x.
  for (float side : {-1.0f, 1.0f}) {
    box(list, car, {side * 0.81f, 1.12f, -0.25f}, {0.02f, 0.38f, 1.8f}, glass);
    box(list, car, {side * 0.62f, 0.62f, 2.06f}, {0.42f, 0.16f, 0.04f}, white,
        glm::vec4(0.9f, 0.9f, 0.75f, 0));
    box(list, car, {side * 0.65f, 0.66f, -2.06f}, {0.38f, 0.14f, 0.04f}, {0.6f, 0.05f, 0.05f, 1},
        glm::vec4(0.7f, 0.05f, 0.05f, 0));
    for (float axle : {-1.3f, 1.35f}) {
      // The cylinder's axis is y, so a quarter turn about z lays it across the car. The scale
      // stands rightmost to act before that turn: 0.14 ends up along the axle and 0.72 across the
      // wheel.
      const glm::mat4 wheel =
          car * glm::rotate(place({side * 0.86f, 0.36f, axle}), glm::radians(90.0f), {0, 0, 1}) *
          glm::scale(glm::mat4(1.0f), {0.72f, 0.14f, 0.72f});
      list.meshes.push_back({Primitive::Cylinder, wheel, {0.08f, 0.08f, 0.09f, 1}});
    }
  }
  if (style == CarStyle::Police) {
    box(list, car, {0, 0.56f, 0.1f}, {1.94f, 0.2f, 1.6f}, white);  // door stripe
    // Four cycles a second, half of each for either lamp: at 0.1 s the fraction is 0.4 and red is
    // bright, at 0.2 s it is 0.8 and blue is.
    const bool phase = std::fmod(time * 4.0f, 1.0f) < 0.5f;
    box(list, car, {0, 1.45f, -0.2f}, {1.1f, 0.1f, 0.34f}, {0.1f, 0.1f, 0.1f, 1});
    box(list, car, {-0.28f, 1.55f, -0.2f}, {0.5f, 0.14f, 0.3f}, {0.9f, 0.1f, 0.1f, 1},
        phase ? glm::vec4(1.0f, 0.1f, 0.1f, 0) : glm::vec4(0.25f, 0.0f, 0.0f, 0));
    box(list, car, {0.28f, 1.55f, -0.2f}, {0.5f, 0.14f, 0.3f}, {0.15f, 0.3f, 1.0f, 1},
        phase ? glm::vec4(0.0f, 0.05f, 0.2f, 0) : glm::vec4(0.15f, 0.4f, 1.0f, 0));
  } else if (style == CarStyle::Player) {
    box(list, car, {0, 1.06f, -2.0f}, {1.7f, 0.08f, 0.3f}, {0.1f, 0.1f, 0.1f, 1});  // spoiler
    for (float side : {-0.6f, 0.6f})
      box(list, car, {side, 0.88f, -1.95f}, {0.08f, 0.3f, 0.1f}, {0.1f, 0.1f, 0.1f, 1});
  }
}

// Heights and widths grow with size so that trees of different sizes keep their shape. Of the
// three parts, only the large lower crown is marked as a shadow caster.
void addTree(DrawList& list, glm::vec3 at, float size, float hue) {
  list.meshes.push_back({Primitive::Cylinder,
                         place(at + glm::vec3(0, 0.8f * size, 0), 0, glm::vec3(0.35f, 0.8f, 0.35f) * size),
                         {0.42f, 0.28f, 0.16f, 1}});
  // The caller passes a sine as hue, so red runs from 0.08 to 0.28 and green from 0.38 to 0.62.
  const glm::vec4 leaves{0.18f + 0.1f * hue, 0.5f + 0.12f * hue, 0.2f, 1.0f};
  list.meshes.push_back({Primitive::Sphere,
                         place(at + glm::vec3(0, 2.5f * size, 0), 0, glm::vec3(2.4f) * size),
                         leaves,
                         "",
                         {0, 0},
                         {1, 1},
                         glm::vec4(0.0f),
                         true});
  list.meshes.push_back({Primitive::Sphere,
                         place(at + glm::vec3(0.3f, 3.5f * size, -0.2f), 0, glm::vec3(1.6f) * size),
                         leaves * glm::vec4(1.12f, 1.1f, 1.05f, 1.0f)});
}

// Wraps z into [-0.3, 0.7) of span, so scenery that falls behind comes back far ahead. The second
// fmod is for negative z, where the first gives a negative rest: with z = -20 and span 216, -20
// becomes 196, then 131.2. The jump happens at -64.8, well behind the camera at -13.
float wrapAhead(float z, float span) { return std::fmod(std::fmod(z, span) + span, span) - span * 0.3f; }

// Depends on nothing but time and carCount, so equal inputs give the same scene. It appends to the
// mesh and label lists, so the caller hands in a fresh list.
void buildWorld(DrawList& list, float time, int carCount) {
  list.camera.position = {0.0f, 7.0f, -13.0f};
  // Forward is +z here, so a positive turn about x tips the view down towards the road.
  list.camera.rotation = glm::angleAxis(glm::radians(19.0f), glm::vec3(1, 0, 0));
  list.camera.fovDegrees = 55.0f;
  list.camera.clearColour = {0.36f, 0.62f, 0.92f, 1.0f};
  list.fog = {{0.78f, 0.87f, 0.96f}, 45.0f, 170.0f, true};

  // Metres travelled so far. The player stays near the origin, and whatever is fixed to the ground
  // moves back by this much.
  const float scroll = time * kRoadSpeed;
  // Lies one centimetre below the road so that the two planes don't flicker where they overlap.
  // Both planes are equally long: 40 road repeats of 10 m make 400 m, so 8 grass repeats are 50 m
  // each, and dividing scroll by 50 keeps the grass at road speed.
  list.meshes.push_back({Primitive::Plane,
                         place({0, -0.01f, 60}, 0, {40, 1, 40}),
                         {1, 1, 1, 1},
                         "grass",
                         {0.0f, -scroll / 50.0f},
                         {8.0f, 8.0f}});
  list.meshes.push_back({Primitive::Plane,
                         place({0, 0, 60}, 0, {1.7f, 1, 40}),
                         {1, 1, 1, 1},
                         "ground",
                         {0.0f, -scroll / kTileLength},
                         {1.0f, 40.0f}});

  // 24 trees 9 m apart fill exactly the 216 m wrap span, so the row has no gap or overlap where it
  // wraps. The sines of i vary place, size and colour but stay the same from frame to frame.
  for (int i = 0; i < 24; ++i) {
    const float side = i % 2 == 0 ? -1.0f : 1.0f;
    const float z = wrapAhead(static_cast<float>(i) * 9.0f - scroll, 216.0f);
    const float x = side * (12.5f + 3.0f * std::sin(static_cast<float>(i) * 1.7f));
    addTree(list, {x, 0, z}, 0.9f + 0.3f * std::sin(static_cast<float>(i) * 2.3f),
            std::sin(static_cast<float>(i) * 0.9f));
  }

  // A line of coins down the middle lane, spinning.
  for (int i = 0; i < 6; ++i) {
    // The row slides back by at most one gap and then jumps forward by it. As the coins are alike
    // and evenly spaced, that looks like an endless line between about 5.5 and 26.5 m.
    const float z = 9.0f + static_cast<float>(i) * 3.5f - std::fmod(scroll, 3.5f);
    // The quarter turn about x acts first and stands the disc on its edge; the yaw then spins it
    // about the vertical, half a turn a second.
    const glm::mat4 coin =
        glm::rotate(place({-kLaneWidth, 1.0f, z}, time * 180.0f), glm::radians(90.0f), {1, 0, 0});
    list.meshes.push_back({Primitive::Cylinder,
                           glm::scale(coin, {0.9f, 0.06f, 0.9f}),
                           {1.0f, 0.78f, 0.15f, 1},
                           "",
                           {0, 0},
                           {1, 1},
                           glm::vec4(0.25f, 0.17f, 0.0f, 0),
                           true});
  }

  // One sine moves the car sideways by up to 1.2 m, turns it by up to 6 degrees and shifts the
  // label, so the three stay in step.
  const float weave = std::sin(time * 1.3f);
  // A score label rising over the player's car, in the world.
  const float rise = std::fmod(time, 1.5f);
  WorldUi label;
  // Turning the label by the camera's rotation makes it face the viewer, so the camera has to be
  // set before this point. The scale makes 64 label pixels one metre.
  label.model = glm::scale(glm::translate(glm::mat4(1.0f), {weave * 1.2f, 2.6f + rise, 2.0f}) *
                               glm::mat4_cast(list.camera.rotation),
                           glm::vec3(1.0f / 64.0f));
  UiText plus;
  // Centered on the label's origin, so the model matrix places the middle of the text.
  plus.area = {{-100, -40}, {200, 80}};
  plus.text = "+50";
  plus.fontSize = 64;
  plus.bold = true;
  plus.align = TextAlign::Centre;
  // Text and outline fade together and reach zero just as rise wraps from 1.5 back to 0, which
  // hides the jump down.
  plus.colour = {1.0f, 0.85f, 0.2f, 1.0f - rise / 1.5f};
  plus.outlineColour = {0.35f, 0.12f, 0.0f, 1.0f - rise / 1.5f};
  plus.outlineWidth = 4.0f;
  label.items.push_back(plus);
  list.worldUi.push_back(label);
  addCar(list, {weave * 1.2f, 0, 2.0f}, weave * 6.0f, CarStyle::Player, {0.86f, 0.1f, 0.12f, 1}, time);
  const glm::vec4 traffic[] = {{0.95f, 0.75f, 0.1f, 1},
                               {0.2f, 0.7f, 0.35f, 1},
                               {0.9f, 0.9f, 0.92f, 1},
                               {0.55f, 0.2f, 0.7f, 1},
                               {0.95f, 0.45f, 0.1f, 1}};
  // Starts at 1 because the player's car counts towards carCount. With 7 cars, i = 1 and 4 are
  // police and 2, 3, 5 and 6 are traffic.
  for (int i = 1; i < carCount; ++i) {
    // Traffic has i % 3 equal to 2 or 0, which gives lane 1 or -1; the middle lane, where the
    // player weaves, stays free.
    const int lane = (i * 7) % 3 - 1;
    if (i % 3 == 1) {  // police behind, closing in from the side lanes
      // Police alternate sides, each pair of numbers one step further back: i = 1 is on the left
      // around z = -3, i = 4 on the right around -9. The yaw of -side * 4 turns their noses
      // towards the middle.
      const float side = (i / 3) % 2 == 0 ? -1.0f : 1.0f;
      const float z =
          -3.0f - 6.0f * static_cast<float>(i / 3) + 1.5f * std::sin(time + static_cast<float>(i));
      addCar(list, {side * kLaneWidth, 0, z}, -side * 4.0f, CarStyle::Police, {}, time + 0.13f * i);
    } else {
      // i = 2 and 3 stand at 26 and 25 m, i = 5 and 6 at 37 and 36 m. As scroll is not subtracted,
      // these cars keep pace with the player.
      const float z = 14.0f + 11.0f * static_cast<float>(i / 3) + 6.0f * static_cast<float>(i % 3);
      addCar(list, {static_cast<float>(lane) * kLaneWidth, 0, z}, 0.0f, CarStyle::Traffic, traffic[i % 5],
             time);
    }
  }
}

// Styles a HUD text in proportion to its pixel size, so it looks alike at every screen height.
// Since y points up, the negative shadow offset drops the shadow below the letters.
void text(DrawList& list, glm::vec2 at, glm::vec2 size, std::string s, float px, TextAlign align,
          bool bold = true, glm::vec4 colour = glm::vec4(1.0f)) {
  UiText t;
  t.area = {at, size};
  t.text = std::move(s);
  t.fontSize = px;
  t.align = align;
  t.bold = bold;
  t.colour = colour;
  t.shadowColour = {0.0f, 0.02f, 0.1f, 0.45f};
  t.shadowOffset = {0.0f, -px * 0.07f};
  t.outlineColour = {0.04f, 0.07f, 0.16f, 0.85f};
  // The floor keeps outlines visible on small text: 22 pixels would give 1.32 and gets 1.5, while
  // 64 gives 3.84. Regular weight has no outline.
  t.outlineWidth = bold ? std::max(1.5f, px * 0.06f) : 0.0f;
  list.ui.push_back(t);
}

void sprite(DrawList& list, glm::vec2 at, glm::vec2 size, std::string name,
            glm::vec4 colour = glm::vec4(1.0f)) {
  UiRect r;
  r.area = {at, size};
  r.sprite = std::move(name);
  r.colour = colour;
  list.ui.push_back(r);
}

// The inset of 26 % on each side leaves 48 % for the icon: a 72 pixel button shows one about 35
// pixels wide.
void roundButton(DrawList& list, glm::vec2 at, float size, const std::string& icon) {
  sprite(list, at, {size, size}, "circle", {0.05f, 0.08f, 0.16f, 0.45f});
  const float inset = size * 0.26f;
  sprite(list, at + inset, glm::vec2(size - 2 * inset), icon);
}

// Positions are in pixels from the bottom-left, so the upper elements are measured down from top.
// Items are painted in the order they are pushed, so backgrounds have to come before what lies on
// them.
void buildHud(DrawList& list, glm::vec2 screen, float time, const std::string& stats) {
  // Every length below is multiplied by s: a screen 1440 pixels high gives 2 and doubles the HUD.
  const float s = screen.y / 720.0f;  // the HUD is laid out for 720 pixels high
  const float margin = 22.0f * s;
  const float top = screen.y - margin;

  text(list, {0, top - 26 * s}, {screen.x, 26 * s}, "SCORE", 22 * s, TextAlign::Centre, true,
       {1, 1, 1, 0.85f});
  const int score = 12480 + static_cast<int>(time * 37.0f);
  text(list, {0, top - 96 * s}, {screen.x, 70 * s}, std::to_string(score), 64 * s, TextAlign::Centre);

  UiRect panel;
  panel.area = {{margin, top - 60 * s}, {190 * s, 60 * s}};
  panel.colour = {0.05f, 0.08f, 0.16f, 0.45f};
  // Half the panel's height, which makes its ends round.
  panel.cornerRadius = 30 * s;
  list.ui.push_back(panel);
  sprite(list, {margin + 8 * s, top - 52 * s}, {44 * s, 44 * s}, "coin");
  text(list, {margin + 62 * s, top - 60 * s}, {120 * s, 60 * s}, "37", 38 * s, TextAlign::Left);

  // A timed bonus: a ring that empties clockwise around a heart.
  const glm::vec2 ring{margin + 4 * s, top - 140 * s};
  sprite(list, ring, glm::vec2(64 * s), "circle", {0.05f, 0.08f, 0.16f, 0.45f});
  // The ring is a stack of discs: a dark one, this partly filled one, then a smaller dark one that
  // hides the middle. 64 against 52 pixels leaves a band of 6. Pushing them in another order would
  // cover the band or the heart.
  UiRect fill;
  fill.area = {ring, glm::vec2(64 * s)};
  fill.sprite = "circle";
  fill.colour = {1.0f, 0.8f, 0.2f, 1.0f};
  fill.fillMethod = FillMethod::Radial360;
  fill.fillOrigin = 2;
  fill.fillAmount = 0.65f;
  list.ui.push_back(fill);
  sprite(list, ring + 6 * s, glm::vec2(52 * s), "circle", {0.12f, 0.14f, 0.22f, 1.0f});
  sprite(list, ring + 17 * s, glm::vec2(30 * s), "heart");
  text(list, {ring.x + 74 * s, ring.y}, {120 * s, 64 * s}, "x2", 30 * s, TextAlign::Left, true,
       {1.0f, 0.85f, 0.3f, 1});

  // Buttons are counted from the right edge with 14 pixel gaps, so the third one stands three
  // widths and 28 pixels in from the margin.
  const float button = 72 * s;
  roundButton(list, {screen.x - margin - button, top - button}, button, "pause");
  roundButton(list, {screen.x - margin - 2 * button - 14 * s, top - button}, button, "sound");
  roundButton(list, {screen.x - margin - 3 * button - 28 * s, top - button}, button, "music");

  const float base = 200 * s;
  const glm::vec2 stick{margin + 18 * s, margin + 18 * s};
  sprite(list, stick, {base, base}, "joystick_base");
  const float knob = 92 * s;
  // The knob rests 54 pixels in from the base's edge, (200 - 92) / 2, and sways by 50, so it stays
  // inside. It uses the same sine as the car's weave, so stick and car move together.
  const glm::vec2 knobAt = stick + (base - knob) * 0.5f + glm::vec2(std::sin(time * 1.3f) * 50 * s, 0);
  sprite(list, knobAt, {knob, knob}, "joystick_knob");

  // The box starts 420 units from the right and is narrower by the margin, so right-aligned text
  // ends at the margin.
  text(list, {screen.x - 420 * s, margin}, {420 * s - margin, 24 * s}, stats, 16 * s, TextAlign::Right, false,
       {1, 1, 1, 0.7f});
}

// Exits the process itself on an argument it doesn't know: status 0 for --help, 2 for others.
// Numbers go through atoi, which turns plain words into 0; the lower limits then make that 1 car,
// 1 bench frame or 0 samples.
Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that lacks its value fails its test, falls through the chain and ends at the usage
    // text.
    const bool hasValue = i + 1 < argc;
    if (a == "--screenshot" && hasValue) {
      o.screenshot = argv[++i];
    } else if (a == "--cars" && hasValue) {
      o.cars = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--bench" && hasValue) {
      o.benchFrames = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--no-vsync") {
      o.vsync = false;
    } else if (a == "--samples" && hasValue) {
      // Negative input becomes 0, so -1 keeps its meaning of not given.
      o.samples = std::max(0, std::atoi(argv[++i]));
    } else if (a == "--write-clips" && hasValue) {
      o.clipsDir = argv[++i];
    } else if (a == "--close-up") {
      o.closeUp = true;
    } else if (a == "--mute") {
      o.mute = true;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--screenshot FILE] [--cars N] [--bench FRAMES] [--no-vsync] [--samples N] "
                   "[--close-up] [--mute] [--write-clips DIR]\n",
                   argv[0]);
      std::exit(a == "--help" ? 0 : 2);
    }
  }
  return o;
}

// Every procedural clip as a 16-bit mono WAV file, to listen to or measure.
int writeClips(const std::string& dir) {
  for (std::string_view name : kClipNames) {
    const ClipData clip = synthesizeClip(name, 44100);
    const std::string path = dir + "/" + std::string(name) + ".wav";
    std::ofstream out(path, std::ios::binary);
    // Writes the number's bytes as they lie in memory. WAV fields are little-endian, so this
    // relies on a little-endian machine.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus the
    // samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    // A 16 byte format block: PCM, one channel, sample rate, bytes per second, bytes per frame,
    // bits per sample. At two bytes a sample, 44100 Hz is 88200 bytes a second.
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<std::uint32_t>(clip.sampleRate));
    u32(static_cast<std::uint32_t>(clip.sampleRate * 2));
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(clip.samples.data()), bytes);
    // A stream stays failed after its first error, so one test covers opening and every write.
    // Files already written stay in place.
    if (!out) {
      std::fprintf(stderr, "render demo: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

int run(const Options& o) {
  // Comes before the window opens, so clips can be written without a display.
  if (!o.clipsDir.empty()) return writeClips(o.clipsDir);
  const bool offline = !o.screenshot.empty() || o.benchFrames > 0;
  // A screenshot is about looks, so it keeps multisampling even on a software renderer.
  const bool forceSamples = o.samples >= 0 || (!o.screenshot.empty() && o.benchFrames == 0);
  // Offline runs turn vsync off so that the display's refresh doesn't pace them.
  std::unique_ptr<Window> window = Window::open({.vsync = o.vsync && !offline,
                                                 .samples = o.samples >= 0 ? o.samples : 4,
                                                 .multisampleInSoftware = forceSamples});
  if (!window) return 1;
  // Created after the window because it needs the window's GL context; being declared later, it is
  // also destroyed first, while that context still exists.
  std::unique_ptr<Renderer> renderer = Renderer::create({});
  if (!renderer) return 1;
  std::unique_ptr<AudioOut> audio = AudioOut::open({.silent = offline || o.mute});
  const SourceId music = audio->createSource();
  audio->play(music, audio->findClip("music"), 0.6f, 1.0f, true);
  const SourceId siren = audio->createSource();
  audio->play(siren, audio->findClip("siren"), 0.12f, 1.0f, true);

  const std::string renderer_name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::fprintf(stderr, "render demo: %s, %d cars\n", renderer_name.c_str(), o.cars);
  // The first five frames carry one-time costs such as filling caches, so they stay out of the
  // timings.
  constexpr int kFramesBeforeShot = 5;
  constexpr float kFixedStep = 1.0f / 60.0f;
  double frameMs = 0.0;
  double totalMs = 0.0;
  std::clock_t cpuStart = 0;  // process CPU time: the work of every rendering thread, whatever the load
  DrawList list;
  for (int frame = 0;; ++frame) {
    const MappedInput input = mapInput(window->poll());
    // The cancel key ends only a live run; an offline one still stops on quit or a closed window.
    if (input.quit || window->shouldClose() || (!offline && input.cancel.wentDown)) break;
    if (input.toggleFullscreen) window->toggleFullscreen();
    const auto start = std::chrono::steady_clock::now();
    // Offline time depends on the frame number alone. The screenshot, taken at frame 5, shows the
    // scene at 2 + 5/60 s however fast the machine is.
    const float time =
        offline ? 2.0f + static_cast<float>(frame) * kFixedStep : static_cast<float>(window->time());
    const glm::ivec2 size = window->framebufferSize();
    // buildWorld and buildHud append, so without a fresh list every frame would draw all earlier
    // ones again.
    list = DrawList{};
    buildWorld(list, time, o.cars);
    if (o.closeUp) {  // beside the player's car, for looking at details
      // Has to follow buildWorld, which sets the chase camera.
      list.camera.position = {5.5f, 2.6f, -3.0f};
      list.camera.rotation = glm::angleAxis(glm::radians(-55.0f), glm::vec3(0, 1, 0)) *
                             glm::angleAxis(glm::radians(14.0f), glm::vec3(1, 0, 0));
    }
    char stats[160];
    // These are the previous frame's numbers, because this text is itself part of the frame about
    // to be drawn; the first frame shows 0.0 ms.
    std::snprintf(stats, sizeof stats, "%d draw calls · %d meshes · %.1f ms", renderer->lastFrame().drawCalls,
                  renderer->lastFrame().meshInstances, frameMs);
    buildHud(list, glm::vec2(size), time, stats);
    renderer->render(list, size);
    // GL calls only queue work. Waiting here makes the time below include its execution.
    if (offline) glFinish();  // count the GPU's part of the frame too
    frameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // A bench of N adds up frames 5 to 5 + N, which are N + 1 frames; hence the divisor
    // benchFrames + 1 in the report. The CPU clock starts once frame 5 is drawn, so it spans N
    // frames and is divided by N.
    if (frame >= kFramesBeforeShot) totalMs += frameMs;
    if (frame == kFramesBeforeShot) cpuStart = std::clock();
    audio->update();
    if (!o.screenshot.empty() && frame == kFramesBeforeShot) {
      // Done before swapBuffers, since the back buffer's content is undefined after a swap.
      const bool ok = saveScreenshot(o.screenshot, size, {});
      std::fprintf(stderr, "render demo: %s %s (%dx%d), %d draw calls\n", ok ? "wrote" : "could not write",
                   o.screenshot.c_str(), size.x, size.y, renderer->lastFrame().drawCalls);
      // When a bench was asked for too, the loop goes on and the bench ends the run.
      if (o.benchFrames == 0) return ok ? 0 : 1;
    }
    if (o.benchFrames > 0 && frame == kFramesBeforeShot + o.benchFrames) {
      const FrameStats& st = renderer->lastFrame();
      // std::clock counts the time of all threads, so with several of them busy this can exceed
      // the mean frame time.
      const double cpuMs =
          1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC / o.benchFrames;
      std::printf(
          "frames %d  size %dx%d  cars %d  mean frame %.2f ms  cpu %.1f ms/frame  draw calls %d  meshes %d  "
          "shadows %d  ui triangles %d\n",
          o.benchFrames, size.x, size.y, o.cars, totalMs / (o.benchFrames + 1), cpuMs, st.drawCalls,
          st.meshInstances, st.shadowDiscs, st.uiTriangles);
      return 0;
    }
    window->swapBuffers();
  }
  return 0;
}

}  // namespace
}  // namespace sk::desktop

int main(int argc, char** argv) { return sk::desktop::run(sk::desktop::parse(argc, argv)); }
