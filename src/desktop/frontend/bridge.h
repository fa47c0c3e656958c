// Reads the engine's presentation state and laid-out UI into the renderer's draw lists. Holds no game
// rule and changes nothing in the engine but the UI layout.
#pragma once

#include <string>
#include <vector>

#include "desktop/render/draw_list.h"

namespace sk::platform {
class App;
}

namespace sk::desktop {

struct Overlay {
  bool consentPrompt = false;  // the one-time question whether analytics may record game facts
  bool adShowing = false;
  double adRemaining = 0;  // seconds
  bool adRewarded = false;
  std::string banner;  // a line in the bottom-left corner over everything (a replay being shown)
};

// One draw list per enabled camera in ascending depth (the first clears the screen); the UI, toasts
// and the overlay go on the last. `framebuffer` is the size in pixels the UI was laid out for.
std::vector<DrawList> buildDrawLists(platform::App& app, glm::ivec2 framebuffer, const Overlay& overlay = {});

// The close button of the advertisement overlay, in pixels from the bottom-left.
PixelRect adCloseButton(glm::ivec2 framebuffer);
// The analytics question's panel and its two answers; the keys that answer it, as the prompt shows them.
PixelRect consentPanel(glm::ivec2 framebuffer);
PixelRect consentYesButton(glm::ivec2 framebuffer);
PixelRect consentNoButton(glm::ivec2 framebuffer);
inline constexpr const char* kConsentKeys = "ENTER or A: YES      ESC or B: NO";

}  // namespace sk::desktop
