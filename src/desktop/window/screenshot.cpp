/*
 * Copies the back buffer into memory and encodes it as a PNG, with saveScreenshot chaining the two
 * steps. Reading needs a current OpenGL context; writing works on any bottom-up RGBA image.
 */
#include "desktop/window/screenshot.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <vector>

#include "desktop/render/gl.h"

namespace sk::desktop {

RgbaImage readFramebuffer(glm::ivec2 size) {
  RgbaImage image;
  image.width = std::max(size.x, 0);
  image.height = std::max(size.y, 0);
  image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
  // A zero or negative size ends here with an empty image, which writePng reports as a failure.
  if (image.rgba.empty()) return image;
  // Rows must lie without padding, as the buffer holds exactly width * 4 bytes for each.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

bool writePng(const std::string& path, const RgbaImage& image, const LogFn& log) {
  if (image.width <= 0 || image.height <= 0) {
    logLine(log, "screenshot: nothing to write to " + path);
    return false;
  }
  // PNG rows run top-down; OpenGL's run bottom-up.
  const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
  std::vector<std::uint8_t> flipped(image.rgba.size());
  for (int y = 0; y < image.height; ++y) {
    // With height 3, row 0 lands in row 2 and row 1 stays.
    std::copy_n(image.pixel(0, y), stride,
                flipped.data() + static_cast<std::size_t>(image.height - 1 - y) * stride);
  }
  if (stbi_write_png(path.c_str(), image.width, image.height, 4, flipped.data(), static_cast<int>(stride)) ==
      0) {
    logLine(log, "screenshot: cannot write " + path);
    return false;
  }
  return true;
}

bool saveScreenshot(const std::string& path, glm::ivec2 size, const LogFn& log) {
  return writePng(path, readFramebuffer(size), log);
}

}  // namespace sk::desktop
