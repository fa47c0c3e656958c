// The front end's own prompts over the game: the one-time analytics question and the advertisement
// stand-in's close controls. Shared by the desktop and the browser front ends.
#pragma once

#include <glm/glm.hpp>

#include "desktop/window/input.h"

namespace sk::platform {
class App;
class DesktopAds;
class ReplayRecorder;
}  // namespace sk::platform

namespace sk::desktop {

// Analytics stay off until the player says yes; the question comes once, on the first run.
class Consent {
 public:
  // `quiet`: a run that must not stop for the question (a screenshot run) leaves it unasked. With a
  // `recorder`, the answer's store write is taped for the session's replay.
  Consent(platform::App& app, bool quiet, platform::ReplayRecorder* recorder = nullptr);
  bool asking() const { return asking_; }
  // The prompt's buttons, Submit (yes) and Cancel (no).
  void handle(const MappedInput& in, glm::ivec2 fb);

 private:
  void answer(bool yes);
  platform::App& app_;
  platform::ReplayRecorder* recorder_;
  bool asking_ = false;
};

// The advertisement's close button and Cancel close it (through the recorder, when given, which tapes it).
void handleAdInput(platform::DesktopAds& ads, const MappedInput& in, glm::ivec2 fb,
                   platform::ReplayRecorder* recorder = nullptr);

}  // namespace sk::desktop
