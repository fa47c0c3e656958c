#include "desktop/render/textures.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

namespace sk::desktop {
namespace {

// Integer hash to [0, 1): noise stays the same from run to run without a random source.
float hash01(int x, int y, int seed) {
  auto h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^ static_cast<std::uint32_t>(y) * 0xd8163841u ^
           static_cast<std::uint32_t>(seed) * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xffffffu) / static_cast<float>(0x1000000);
}

// Smooth value noise that tiles every `period` lattice cells, so textures repeat without seams.
float tileNoise(float x, float y, int period, int seed) {
  const int x0 = static_cast<int>(std::floor(x));
  const int y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0);
  const float fy = y - static_cast<float>(y0);
  auto at = [&](int ix, int iy) {
    return hash01(((ix % period) + period) % period, ((iy % period) + period) % period, seed);
  };
  const float sx = fx * fx * (3.0f - 2.0f * fx);
  const float sy = fy * fy * (3.0f - 2.0f * fy);
  const float top = glm::mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), sx);
  const float bottom = glm::mix(at(x0, y0), at(x0 + 1, y0), sx);
  return glm::mix(bottom, top, sy);
}

// Sum of octaves over the whole texture (u, v in 0..1), in 0..1.
float fbm(float u, float v, int seed) {
  float sum = 0.0f;
  float weight = 0.5f;
  float total = 0.0f;
  for (int period : {4, 8, 16, 32, 64}) {
    sum += weight *
           tileNoise(u * static_cast<float>(period), v * static_cast<float>(period), period, seed + period);
    total += weight;
    weight *= 0.6f;
  }
  return sum / total;
}

void put(RgbaImage& image, int x, int y, glm::vec3 colour, float alpha = 1.0f) {
  std::uint8_t* p = image.pixel(x, y);
  const glm::vec3 c = glm::clamp(colour, 0.0f, 1.0f) * 255.0f + 0.5f;
  p[0] = static_cast<std::uint8_t>(c.r);
  p[1] = static_cast<std::uint8_t>(c.g);
  p[2] = static_cast<std::uint8_t>(c.b);
  p[3] = static_cast<std::uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
}

RgbaImage blank() {
  RgbaImage image;
  image.width = kSurfaceSize;
  image.height = kSurfaceSize;
  image.rgba.assign(static_cast<std::size_t>(kSurfaceSize) * kSurfaceSize * 4, 255);
  return image;
}

glm::vec3 asphalt(float u, float v) {
  const float grain = fbm(u, v, 11);
  const float speck = hash01(static_cast<int>(u * kSurfaceSize), static_cast<int>(v * kSurfaceSize), 5);
  return glm::vec3(0.26f, 0.27f, 0.30f) + (grain - 0.5f) * 0.10f + (speck - 0.5f) * 0.05f;
}

glm::vec3 grass(float u, float v) {
  const float patches = fbm(u, v, 23);
  const float blade = hash01(static_cast<int>(u * kSurfaceSize), static_cast<int>(v * kSurfaceSize), 9);
  return glm::mix(glm::vec3(0.30f, 0.50f, 0.22f), glm::vec3(0.40f, 0.60f, 0.26f), patches) +
         (blade - 0.5f) * 0.07f;
}

glm::vec3 paint(float v, glm::vec3 under) {
  const float wear = fbm(v, v * 0.37f, 41);
  return glm::mix(glm::vec3(0.96f, 0.96f, 0.92f), under, 0.12f + 0.2f * wear);
}

// Lane markings, from `across` (0 … 1 over the road's width) and `along` (0 … 1 per dash period): solid
// edge lines and a dashed line down the middle.
bool laneMarking(float across, float along) {
  const bool edgeLine = (across >= 0.035f && across < 0.06f) || (across > 0.94f && across <= 0.965f);
  const bool centerLine = std::abs(across - 0.5f) < 0.011f && along - std::floor(along) < 0.45f;
  return edgeLine || centerLine;
}

// The ground tile is one town block: grass with a road along u and one along v that cross at a junction
// with zebra crossings, so that tiles join into a grid of streets.
constexpr float kStreetFrom = 0.125f;  // the street along v spans these fractions of u;
constexpr float kStreetTo = 0.375f;
constexpr float kAvenueFrom = 0.625f;  // the street along u, these fractions of v
constexpr float kAvenueTo = 0.875f;
constexpr float kKerb = 0.012f;
constexpr float kDashesPerTile = 5.0f;

float bandPosition(float t, float from, float to) { return (t - from) / (to - from); }

// Paint on a street: lane markings, and stripes just before the junction.
bool streetPaint(float across, float along, float junctionFrom, float junctionTo) {
  const bool nearJunction = (along >= junctionFrom - 0.05f && along < junctionFrom - 0.012f) ||
                            (along > junctionTo + 0.012f && along <= junctionTo + 0.05f);
  if (nearJunction)
    return across > 0.08f && across < 0.92f && across * 9.0f - std::floor(across * 9.0f) < 0.55f;
  return laneMarking(across, along * kDashesPerTile);
}

glm::vec3 groundSurface(float u, float v) {
  const bool street = u >= kStreetFrom && u < kStreetTo;
  const bool avenue = v >= kAvenueFrom && v < kAvenueTo;
  if (street || avenue) {
    const glm::vec3 base = asphalt(u, v);
    if (street && avenue) return base * 0.97f;  // the junction
    const bool painted =
        street ? streetPaint(bandPosition(u, kStreetFrom, kStreetTo), v, kAvenueFrom, kAvenueTo)
               : streetPaint(bandPosition(v, kAvenueFrom, kAvenueTo), u, kStreetFrom, kStreetTo);
    return painted ? paint(street ? v : u, base) : base;
  }
  const bool kerb = (u >= kStreetFrom - kKerb && u < kStreetTo + kKerb) ||
                    (v >= kAvenueFrom - kKerb && v < kAvenueTo + kKerb);
  if (kerb) return glm::vec3(0.66f, 0.64f, 0.60f) * (0.92f + 0.16f * fbm(u, v, 3));
  return grass(u, v);
}

RgbaImage makeRoad() {
  RgbaImage image = blank();
  for (int y = 0; y < kSurfaceSize; ++y) {
    for (int x = 0; x < kSurfaceSize; ++x) {
      const float u = static_cast<float>(x) / kSurfaceSize;
      const float v = static_cast<float>(y) / kSurfaceSize;
      const glm::vec3 base = asphalt(u, v);
      put(image, x, y, laneMarking(u, v) ? paint(v, base) : base);
    }
  }
  return image;
}

RgbaImage makeGround() {
  RgbaImage image = blank();
  for (int y = 0; y < kSurfaceSize; ++y) {
    for (int x = 0; x < kSurfaceSize; ++x) {
      put(image, x, y,
          groundSurface(static_cast<float>(x) / kSurfaceSize, static_cast<float>(y) / kSurfaceSize));
    }
  }
  return image;
}

RgbaImage makeGrass() {
  RgbaImage image = blank();
  for (int y = 0; y < kSurfaceSize; ++y) {
    for (int x = 0; x < kSurfaceSize; ++x) {
      put(image, x, y, grass(static_cast<float>(x) / kSurfaceSize, static_cast<float>(y) / kSurfaceSize));
    }
  }
  return image;
}

RgbaImage makeChecker() {
  RgbaImage image = blank();
  constexpr int kCell = kSurfaceSize / 8;
  for (int y = 0; y < kSurfaceSize; ++y) {
    for (int x = 0; x < kSurfaceSize; ++x) {
      const bool light = ((x / kCell) + (y / kCell)) % 2 == 0;
      put(image, x, y, glm::vec3(light ? 0.88f : 0.52f));
    }
  }
  return image;
}

// White with alpha falling off to zero well inside the border, so a scaled quad shows a soft disc.
RgbaImage makeBlob() {
  RgbaImage image = blank();
  for (int y = 0; y < kSurfaceSize; ++y) {
    for (int x = 0; x < kSurfaceSize; ++x) {
      const glm::vec2 p =
          (glm::vec2(static_cast<float>(x), static_cast<float>(y)) + 0.5f) / (kSurfaceSize * 0.5f) - 1.0f;
      const float r = glm::length(p);
      put(image, x, y, glm::vec3(1.0f), 1.0f - glm::smoothstep(0.6f, 0.98f, r));  // core: kBlobCore
    }
  }
  return image;
}

// Vehicle paint: the colour lives in the texture, because a hurt vehicle's blink sets its material colour
// to white. A dark seam round each face outlines the box; the player's cars carry two racing stripes.
RgbaImage makePaint(glm::vec3 colour, bool stripes) {
  RgbaImage image = blank();
  for (int y = 0; y < kSurfaceSize; ++y) {
    for (int x = 0; x < kSurfaceSize; ++x) {
      const float u = static_cast<float>(x) / kSurfaceSize;
      const float v = static_cast<float>(y) / kSurfaceSize;
      glm::vec3 c = colour * (0.96f + 0.08f * fbm(u, v, 61));
      if (stripes && ((u > 0.37f && u < 0.46f) || (u > 0.54f && u < 0.63f)))
        c = glm::vec3(0.95f, 0.95f, 0.92f);
      const float edge = std::min(std::min(u, 1.0f - u), std::min(v, 1.0f - v));
      if (edge < 0.025f) c *= 0.55f;
      put(image, x, y, c);
    }
  }
  return image;
}

}  // namespace

RgbaImage makeSurfaceTexture(std::string_view name) {
  if (name == "white") return blank();
  if (name == "ground") return makeGround();
  if (name == "road") return makeRoad();
  if (name == "checker") return makeChecker();
  if (name == "grass") return makeGrass();
  if (name == "blob") return makeBlob();
  if (name == "paint_red") return makePaint({0.85f, 0.12f, 0.10f}, true);
  if (name == "paint_blue") return makePaint({0.10f, 0.35f, 0.85f}, true);
  if (name == "paint_white") return makePaint({0.93f, 0.93f, 0.95f}, false);
  if (name == "paint_black") return makePaint({0.07f, 0.07f, 0.09f}, false);
  if (name == "paint_graphite") return makePaint({0.24f, 0.25f, 0.27f}, false);
  if (name == "paint_navy") return makePaint({0.10f, 0.15f, 0.36f}, false);
  // The garage's vehicles: striped like the player's cars, each in its own colour.
  if (name == "paint_green") return makePaint({0.16f, 0.55f, 0.22f}, true);
  if (name == "paint_yellow") return makePaint({0.95f, 0.78f, 0.12f}, true);
  if (name == "paint_orange") return makePaint({0.95f, 0.45f, 0.08f}, false);
  if (name == "paint_purple") return makePaint({0.45f, 0.15f, 0.65f}, true);
  if (name == "paint_teal") return makePaint({0.05f, 0.60f, 0.62f}, true);
  return {};
}

}  // namespace sk::desktop
