#pragma once
// Frames to PNG files: read back what the renderer drew, flip to top-down rows, encode.

#include <glm/glm.hpp>
#include <string>

#include "desktop/render/image.h"
#include "desktop/window/log.h"

namespace sk::desktop {

// The current context's back buffer (call after rendering, before swapping), alpha forced opaque.
[[nodiscard]] RgbaImage readFramebuffer(glm::ivec2 size);

// Writes an image whose rows run bottom-up as a PNG; false, with one log line naming the file, on failure.
bool writePng(const std::string& path, const RgbaImage& image, const LogFn& log);

bool saveScreenshot(const std::string& path, glm::ivec2 size, const LogFn& log);

}  // namespace sk::desktop
