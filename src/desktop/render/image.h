#pragma once
// An 8-bit RGBA picture in memory: procedural textures, the UI atlas, screenshots.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sk::desktop {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows bottom-up, as OpenGL reads and uploads them; 4 bytes a pixel

  [[nodiscard]] std::uint8_t* pixel(int x, int y) {
    return &rgba[4 * (static_cast<std::size_t>(y) * width + x)];
  }
  [[nodiscard]] const std::uint8_t* pixel(int x, int y) const {
    return &rgba[4 * (static_cast<std::size_t>(y) * width + x)];
  }
};

}  // namespace sk::desktop
