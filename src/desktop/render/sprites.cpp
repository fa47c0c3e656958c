// UI sprites as signed-distance shapes, painted with one pixel of anti-aliasing into a kSpriteSize cell.
// Icons are white so that the rect colour tints them; the coin and heart carry their own colours.

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <numbers>

#include "desktop/render/textures.h"

namespace sk::desktop {
namespace {

using glm::vec2;
using glm::vec3;

// Like the other sd functions, negative inside, zero on the outline and positive outside, in
// pixels.
float sdCircle(vec2 p, vec2 c, float r) { return glm::length(p - c) - r; }

// `half` is the full half extent with the rounding cut out of it, so a larger radius does not grow
// the box. At the centre of a {22, 72} box with radius 10, q is (-12, -62) and the result -12 - 10
// = -22, the distance to the nearer side.
float sdRoundBox(vec2 p, vec2 center, vec2 half, float radius) {
  const vec2 q = glm::abs(p - center) - half + radius;
  return glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float sdSegment(vec2 p, vec2 a, vec2 b, float halfWidth) {
  const vec2 pa = p - a;
  const vec2 ba = b - a;
  // Clamping the projection to the segment gives round ends. The points a and b must differ, or
  // this divides by zero.
  const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - halfWidth;
}

float sdEllipse(vec2 p, vec2 c, vec2 radii, float angle) {
  // Approximate: distance in the stretched space, scaled back by the smaller radius; good enough at AA width.
  const vec2 d = p - c;
  const float s = std::sin(angle);
  const float co = std::cos(angle);
  // Turns the offset by -angle into the ellipse's own axes, so a positive angle tilts the shape
  // from +x towards +y.
  const vec2 local{co * d.x + s * d.y, -s * d.x + co * d.y};
  // Zero falls exactly on the outline, but distances along the longer axis come out short: 6
  // pixels past the long end of a {34, 25} ellipse gives (40 / 34 - 1) * 25, about 4.4.
  return (glm::length(local / radii) - 1.0f) * std::min(radii.x, radii.y);
}

// Convex polygon, points counter-clockwise.
float sdConvex(vec2 p, std::initializer_list<vec2> points) {
  float d = -1e9f;
  const vec2* pts = points.begin();
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const vec2 a = pts[i];
    const vec2 b = pts[(i + 1) % n];
    const vec2 edge = glm::normalize(b - a);
    // Points away from the inside only for counter-clockwise points; clockwise ones would leave no
    // interior to paint. Neighbouring points must differ, or normalize has no direction to return.
    const vec2 outward{edge.y, -edge.x};
    // A point is inside only if it is behind every edge, hence the maximum.
    d = std::max(d, glm::dot(p - a, outward));
  }
  return d;
}

// Arc band around c between radii r ± halfWidth, within ±halfAngle of +x.
float sdArc(vec2 p, vec2 c, float r, float halfWidth, float halfAngle) {
  const vec2 d = p - c;
  const float angle = std::atan2(d.y, d.x);
  if (std::abs(angle) <= halfAngle) return std::abs(glm::length(d) - r) - halfWidth;
  // Outside the wedge the nearest part is the end on the same side of the x axis, and measuring
  // from its centre rounds that end off.
  const vec2 end = c + r * vec2(std::cos(halfAngle), std::sin(angle < 0 ? -halfAngle : halfAngle));
  return glm::length(p - end) - halfWidth;
}

// Inigo Quilez's exact heart: tip at the origin, about 1.2 wide and 1.1 tall.
float sdHeartUnit(vec2 p) {
  // The shape is symmetric, so only the right half is computed.
  p.x = std::abs(p.x);
  auto dot2 = [](vec2 v) { return glm::dot(v, v); };
  // Above the line x + y = 1 the outline is a circle around (0.25, 0.75) with radius of about
  // 0.354.
  if (p.y + p.x > 1.0f) return std::sqrt(dot2(p - vec2(0.25f, 0.75f))) - std::sqrt(2.0f) / 4.0f;
  const float m = std::max(p.x + p.y, 0.0f) * 0.5f;
  // Below that line the nearest point is either the notch at (0, 1) or the foot on the diagonal x
  // = y, and the sign is negative on the side where x < y. For (0, 0.5) the foot is (0.25, 0.25),
  // which gives about -0.354.
  return std::sqrt(std::min(dot2(p - vec2(0.0f, 1.0f)), dot2(p - vec2(m, m)))) *
         (p.x - p.y < 0 ? -1.0f : 1.0f);
}

// Paints shapes in call order, each over the earlier ones, into a cell that starts fully
// transparent. One Canvas makes one sprite.
class Canvas {
 public:
  Canvas() {
    image_.width = kSpriteSize;
    image_.height = kSpriteSize;
    image_.rgba.assign(static_cast<std::size_t>(kSpriteSize) * kSpriteSize * 4, 0);
  }

  // Paints `colour` (straight alpha) over what is there wherever distance(p) < 0.
  template <typename Sdf, typename Shade>
  void paint(Sdf distance, Shade shade) {
    for (int y = 0; y < kSpriteSize; ++y) {
      for (int x = 0; x < kSpriteSize; ++x) {
        const vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
        // Sampled at the pixel centre: a distance of -0.5 or less covers the pixel fully, 0 covers
        // half and 0.5 or more nothing. This holds only while the distance is in pixels.
        const float coverage = std::clamp(0.5f - distance(p), 0.0f, 1.0f);
        if (coverage > 0.0f) blend(x, y, shade(p), coverage);
      }
    }
  }
  template <typename Sdf>
  void paint(Sdf distance, glm::vec4 colour) {
    // The lambda cannot convert to vec4, so this reaches the shading overload instead of calling
    // itself.
    paint(distance, [colour](vec2) { return colour; });
  }

  // Moves the pixels out, so nothing may be painted on this canvas afterwards.
  RgbaImage take() { return std::move(image_); }

 private:
  void blend(int x, int y, glm::vec4 colour, float coverage) {
    std::uint8_t* px = image_.pixel(x, y);
    const glm::vec4 dst = glm::vec4(px[0], px[1], px[2], px[3]) / 255.0f;
    const float a = colour.a * coverage;
    // Straight-alpha "over": 0.75 on top of 0.22 gives 0.75 + 0.22 * 0.25 = 0.805. The colour is
    // weighted by alpha and divided by outA again, with zero guarded against.
    const float outA = a + dst.a * (1.0f - a);
    const vec3 rgb = outA > 0.0f ? (vec3(colour) * a + vec3(dst) * dst.a * (1.0f - a)) / outA : vec3(0.0f);
    // The added 0.5 makes the cast below round to nearest instead of truncating.
    const glm::vec4 out = glm::clamp(glm::vec4(rgb, outA), 0.0f, 1.0f) * 255.0f + 0.5f;
    for (int i = 0; i < 4; ++i) px[i] = static_cast<std::uint8_t>(out[i]);
  }

  RgbaImage image_;
};

// Follows kSpriteSize, whereas the radii and the literal coordinates in the icons do not and would
// need rescaling with it.
constexpr vec2 kCenter{kSpriteSize * 0.5f, kSpriteSize * 0.5f};
constexpr glm::vec4 kWhite{1.0f};

RgbaImage circle() {
  Canvas c;
  c.paint([](vec2 p) { return sdCircle(p, kCenter, 120.0f); }, kWhite);
  return c.take();
}

// A band, so that a radial fill of it reads as a countdown dial.
RgbaImage ring() {
  Canvas c;
  // Taking abs of a circle's distance and subtracting 16 leaves a band from radius 90 to 122.
  c.paint([](vec2 p) { return std::abs(sdCircle(p, kCenter, 106.0f)) - 16.0f; }, kWhite);
  return c.take();
}

RgbaImage pause() {
  Canvas c;
  c.paint([](vec2 p) { return sdRoundBox(p, {92, 128}, {22, 72}, 10); }, kWhite);
  c.paint([](vec2 p) { return sdRoundBox(p, {164, 128}, {22, 72}, 10); }, kWhite);
  return c.take();
}

RgbaImage music() {
  Canvas c;
  constexpr float kTilt = 0.45f;
  c.paint([](vec2 p) { return sdEllipse(p, {86, 70}, {34, 25}, kTilt); }, kWhite);
  c.paint([](vec2 p) { return sdEllipse(p, {176, 92}, {34, 25}, kTilt); }, kWhite);
  c.paint([](vec2 p) { return sdRoundBox(p, {112, 142}, {8, 72}, 3); }, kWhite);
  c.paint([](vec2 p) { return sdRoundBox(p, {202, 164}, {8, 72}, 3); }, kWhite);
  // The beam runs from x = 104 to 210, the outer edges of the two stems, and overlaps them so that
  // no gap shows.
  c.paint([](vec2 p) { return sdConvex(p, {{104, 196}, {210, 218}, {210, 246}, {104, 224}}); }, kWhite);
  return c.take();
}

RgbaImage sound() {
  Canvas c;
  c.paint([](vec2 p) { return sdRoundBox(p, {62, 128}, {26, 34}, 6); }, kWhite);
  c.paint([](vec2 p) { return sdConvex(p, {{80, 94}, {138, 46}, {138, 210}, {80, 162}}); }, kWhite);
  // About 50 degrees to either side of +x.
  constexpr float kSpread = std::numbers::pi_v<float> * 0.28f;
  c.paint([=](vec2 p) { return sdArc(p, {136, 128}, 50, 9, kSpread); }, kWhite);
  c.paint([=](vec2 p) { return sdArc(p, {136, 128}, 86, 9, kSpread); }, kWhite);
  return c.take();
}

RgbaImage share() {
  Canvas c;
  const vec2 hub{74, 128};
  const vec2 top{182, 200};
  const vec2 bottom{182, 56};
  // The minimum of two distances is their union, so both bars are blended as one shape.
  c.paint([=](vec2 p) { return std::min(sdSegment(p, hub, top, 10), sdSegment(p, hub, bottom, 10)); },
          kWhite);
  for (vec2 dot : {hub, top, bottom}) c.paint([=](vec2 p) { return sdCircle(p, dot, 34); }, kWhite);
  return c.take();
}

// Five-pointed star of outer radius r, built from its five convex kites.
float sdStar(vec2 p, vec2 center, float r) {
  float d = 1e9f;
  const float inner = r * 0.42f;
  for (int k = 0; k < 5; ++k) {
    // Tips start straight up and step by 72 degrees; the inner corners lie 36 degrees to either
    // side, so neighbouring kites share them.
    const float a = std::numbers::pi_v<float> * (0.5f + 0.4f * static_cast<float>(k));
    const float b = a + std::numbers::pi_v<float> * 0.2f;
    const float z = a - std::numbers::pi_v<float> * 0.2f;
    const vec2 tip = center + r * vec2(std::cos(a), std::sin(a));
    const vec2 left = center + inner * vec2(std::cos(b), std::sin(b));
    const vec2 right = center + inner * vec2(std::cos(z), std::sin(z));
    d = std::min(d, sdConvex(p, {center, right, tip, left}));
  }
  return d;
}

RgbaImage coin() {
  Canvas c;
  c.paint([](vec2 p) { return sdCircle(p, kCenter, 122); }, glm::vec4(0.78f, 0.50f, 0.06f, 1.0f));
  c.paint([](vec2 p) { return sdCircle(p, kCenter, 104); },
          [](vec2 p) {
            // Brighter towards low x and high y: 0.5 at the centre and about 0.87 at that edge of
            // the face.
            const float lit = std::clamp(0.5f + (p.y - p.x) / 400.0f, 0.0f, 1.0f);
            return glm::vec4(glm::mix(vec3(0.98f, 0.70f, 0.12f), vec3(1.0f, 0.88f, 0.35f), lit), 1.0f);
          });
  c.paint([](vec2 p) { return std::abs(sdCircle(p, kCenter, 86)) - 4.0f; },
          glm::vec4(0.85f, 0.56f, 0.08f, 1.0f));
  c.paint([](vec2 p) { return sdStar(p, kCenter + vec2(0, -4), 62); }, glm::vec4(1.0f, 0.95f, 0.62f, 1.0f));
  return c.take();
}

RgbaImage heart() {
  Canvas c;
  constexpr float kScale = 196.0f;
  // Dividing by kScale and multiplying back keeps the distance in pixels, so the edge stays one
  // pixel soft. A negative grow shrinks the heart, which leaves the darker one below showing as a
  // rim.
  auto heartAt = [](vec2 p, float grow) { return sdHeartUnit((p - vec2(128, 18)) / kScale) * kScale - grow; };
  c.paint([=](vec2 p) { return heartAt(p, 0.0f); }, glm::vec4(0.72f, 0.06f, 0.14f, 1.0f));
  c.paint([=](vec2 p) { return heartAt(p, -10.0f); }, glm::vec4(0.93f, 0.18f, 0.26f, 1.0f));
  c.paint([](vec2 p) { return sdEllipse(p, {80, 170}, {22, 12}, 0.7f); }, glm::vec4(1.0f, 1.0f, 1.0f, 0.55f));
  return c.take();
}

RgbaImage joystickBase() {
  Canvas c;
  c.paint([](vec2 p) { return sdCircle(p, kCenter, 124); }, glm::vec4(1.0f, 1.0f, 1.0f, 0.22f));
  // The band covers radii 112 to 124, ending level with the disc beneath it.
  c.paint([](vec2 p) { return std::abs(sdCircle(p, kCenter, 118)) - 6.0f; },
          glm::vec4(1.0f, 1.0f, 1.0f, 0.75f));
  c.paint(
      [](vec2 p) {
        return sdConvex(p, {{22, 128}, {44, 106}, {44, 150}});
      },
      glm::vec4(1.0f, 1.0f, 1.0f, 0.8f));
  c.paint(
      [](vec2 p) {
        return sdConvex(p, {{234, 128}, {212, 150}, {212, 106}});
      },
      glm::vec4(1.0f, 1.0f, 1.0f, 0.8f));
  return c.take();
}

RgbaImage joystickKnob() {
  Canvas c;
  c.paint([](vec2 p) { return sdCircle(p, kCenter, 122); }, glm::vec4(0.70f, 0.72f, 0.76f, 1.0f));
  c.paint([](vec2 p) { return sdCircle(p, kCenter, 110); },
          [](vec2 p) {
            // The highlight is centred off the middle, at (100, 160), and fades out 180 pixels
            // away.
            const float lit = std::clamp(1.0f - glm::length(p - vec2(100, 160)) / 180.0f, 0.0f, 1.0f);
            return glm::vec4(glm::mix(vec3(0.82f, 0.84f, 0.88f), vec3(1.0f), lit), 1.0f);
          });
  return c.take();
}

RgbaImage white() {
  Canvas c;
  // A constant -1 gives full coverage everywhere, so the cell has no soft border.
  c.paint([](vec2) { return -1.0f; }, kWhite);
  return c.take();
}

}  // namespace

// Names match exactly, and each call paints the sprite anew. An unknown name yields a
// default-constructed image, not an error, so a new sprite needs its own branch here.
RgbaImage makeSprite(std::string_view name) {
  if (name == "white") return white();
  if (name == "circle") return circle();
  if (name == "ring") return ring();
  if (name == "pause") return pause();
  if (name == "music") return music();
  if (name == "sound") return sound();
  if (name == "share") return share();
  if (name == "coin") return coin();
  if (name == "heart") return heart();
  if (name == "joystick_base") return joystickBase();
  if (name == "joystick_knob") return joystickKnob();
  return {};
}

}  // namespace sk::desktop
