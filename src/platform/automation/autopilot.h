// A player for headless runs (soak runs, balancing): steers the tagged player away from the nearest
// threats and, with none near, toward the nearest pickup. While a keyboard-driven screen is open (a
// menu, the pre-run panel, the game-over screen) it presses the confirm button now and then, so the
// focused control (play, drive, again) keeps the runs coming.
#pragma once

#include <string>
#include <vector>

namespace sk::platform {

class App;

struct AutopilotDef {
  std::string playerTag = "Player";
  std::vector<std::string> threatTags = {"Enemy", "Enemy1", "Enemy2", "Enemy3", "Enemy4", "Enemy5", "Enemy6", "Enemy7"};
  std::string pickupTag = "CollectCoin";
  std::string steerAxis = "Horizontal";
  std::string confirmButton = "Submit";
  float threatRange = 40;          // threats farther than this are ignored
  double confirmEvery = 1.0;       // seconds of unscaled time between presses on an open screen
};

class Autopilot {
 public:
  explicit Autopilot(AutopilotDef def = {}) : def_(std::move(def)) {}
  // Call once before each frame: sets the steering axis and presses the confirm button as needed.
  void drive(App& app);
  int runsSeen() const { return runs_; }

 private:
  AutopilotDef def_;
  bool pressed_ = false;
  bool hadPlayer_ = false;
  double sinceConfirm_ = 0;
  int runs_ = 0;
};

}  // namespace sk::platform
