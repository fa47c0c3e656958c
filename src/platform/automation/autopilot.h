// A player for headless runs (soak runs, balancing): steers the tagged player away from the threats
// in range (pursuers by tag, standing hazards by component), each weighted by how near it will be a
// moment ahead, plus a pull toward the nearest pickup ahead that wins while the threats are far.
// While a keyboard-driven screen is open (a menu, the pre-run panel, the continue offer, the
// game-over screen) it presses the confirm button now and then, so the focused control (play, watch,
// again) keeps the runs coming.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sk::platform {

class App;
class Object;

struct AutopilotDef {
  std::string playerTag = "Player";
  std::vector<std::string> threatTags = {"Enemy", "Enemy1", "Enemy2", "Enemy3", "Enemy4", "Enemy5", "Enemy6", "Enemy7"};
  // Standing hazards, found by component class (they carry no tag of their own).
  std::vector<std::string> obstacleComponents = {"RuvoObstacle"};
  // Pickups, found by component class (coins are untagged).
  std::vector<std::string> pickupComponents = {"RuvoItem"};
  std::string steerAxis = "Horizontal";
  std::string confirmButton = "Submit";
  float threatRange = 60;     // threats farther than this are ignored
  float lead = 0.5f;          // seconds ahead at which the car and the threats are compared
  float deadband = 8;         // degrees off the wanted heading that need no steering
  // A pickup d units away pulls as hard as a threat sqrt(1 / pickupPull) × d away pushes: about 14 d,
  // so coins are taken only with the pursuers well away (a stronger pull drove into them).
  float pickupPull = 0.005f;
  float pickupAhead = 0.4f;  // cosine of the heading within which pickups are sought (turning back circled)
  double confirmEvery = 1.0;  // seconds of unscaled time between presses on an open screen
};

class Autopilot {
 public:
  explicit Autopilot(AutopilotDef def = {}) : def_(std::move(def)) {}
  // Call once before each frame: sets the steering axis and presses the confirm button as needed.
  void drive(App& app);
  int runsSeen() const { return runs_; }

 private:
  struct Threat {
    float x, z, vx, vz;  // on the ground; the velocity from the last frame's position
  };
  struct Flat {
    float x = 0, z = 0;
  };
  void sense(App& app, Flat me, double dt);
  // The direction to steer for (not normalised): away from the threats and toward a pickup.
  Flat wanted(App& app, const Object& player) const;

  AutopilotDef def_;
  bool pressed_ = false;
  bool hadPlayer_ = false;
  double sinceConfirm_ = 0;
  int runs_ = 0;
  std::vector<Threat> threats_;
  std::unordered_map<std::uint64_t, Flat> lastSeen_;  // moving threats by object id
  Flat lastPlayer_;
  float speed_ = 10;  // the player's, from its last move
};

}  // namespace sk::platform
