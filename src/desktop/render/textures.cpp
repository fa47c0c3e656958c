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

void put(Image& image, int x, int y, glm::vec3 colour, float alpha = 1.0f) {
  std::uint8_t* p = image.pixel(x, y);
  const glm::vec3 c = glm::clamp(colour, 0.0f, 1.0f) * 255.0f + 0.5f;
  p[0] = static_cast<std::uint8_t>(c.r);
  p[1] = static_cast<std::uint8_t>(c.g);
  p[2] = static_cast<std::uint8_t>(c.b);
  p[3] = static_cast<std::uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
}

Image blank() {
  Image image;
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
  return glm::mix(glm::vec3(0.33f, 0.60f, 0.24f), glm::vec3(0.41f, 0.68f, 0.27f), patches) +
         (blade - 0.5f) * 0.07f;
}

glm::vec3 paint(float v, glm::vec3 under) {
  const float wear = fbm(v, v * 0.37f, 41);
  return glm::mix(glm::vec3(0.96f, 0.96f, 0.92f), under, 0.12f + 0.2f * wear);
}

// Lane markings across the width: solid edge lines and dashed lane lines (one dash per tile length).
glm::vec3 roadSurface(int x, int y, int left, int right) {
  const float u = static_cast<float>(x) / kSurfaceSize;
  const float v = static_cast<float>(y) / kSurfaceSize;
  const glm::vec3 base = asphalt(u, v);
  const int width = right - left;
  const bool edgeLine = (x >= left + 4 && x < left + 10) || (x >= right - 10 && x < right - 4);
  bool laneLine = false;
  for (int lane = 1; lane < 3; ++lane) {
    const int centre = left + width * lane / 3;
    laneLine = laneLine || (std::abs(x - centre) <= 2 && y >= 32 && y < 160);
  }
  return edgeLine || laneLine ? paint(v, base) : base;
}

Image makeGround() {
  Image image = blank();
  constexpr int kRoadLeft = 40;
  constexpr int kRoadRight = kSurfaceSize - 40;
  for (int y = 0; y < kSurfaceSize; ++y) {
    for (int x = 0; x < kSurfaceSize; ++x) {
      const float u = static_cast<float>(x) / kSurfaceSize;
      const float v = static_cast<float>(y) / kSurfaceSize;
      glm::vec3 c;
      if (x < kRoadLeft - 4 || x >= kRoadRight + 4) {
        c = grass(u, v);
      } else if (x < kRoadLeft || x >= kRoadRight) {
        c = glm::vec3(0.62f, 0.60f, 0.55f) * (0.9f + 0.2f * fbm(u, v, 3));  // kerb
      } else {
        c = roadSurface(x, y, kRoadLeft, kRoadRight);
      }
      put(image, x, y, c);
    }
  }
  return image;
}

Image makeRoad() {
  Image image = blank();
  for (int y = 0; y < kSurfaceSize; ++y) {
    for (int x = 0; x < kSurfaceSize; ++x) put(image, x, y, roadSurface(x, y, 0, kSurfaceSize));
  }
  return image;
}

Image makeGrass() {
  Image image = blank();
  for (int y = 0; y < kSurfaceSize; ++y) {
    for (int x = 0; x < kSurfaceSize; ++x) {
      put(image, x, y, grass(static_cast<float>(x) / kSurfaceSize, static_cast<float>(y) / kSurfaceSize));
    }
  }
  return image;
}

Image makeChecker() {
  Image image = blank();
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
Image makeBlob() {
  Image image = blank();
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

}  // namespace

Image makeSurfaceTexture(std::string_view name) {
  if (name == "white") return blank();
  if (name == "ground") return makeGround();
  if (name == "road") return makeRoad();
  if (name == "checker") return makeChecker();
  if (name == "grass") return makeGrass();
  if (name == "blob") return makeBlob();
  return {};
}

}  // namespace sk::desktop
