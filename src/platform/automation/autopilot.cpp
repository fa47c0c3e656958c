#include "platform/automation/autopilot.h"

#include <cmath>

#include "platform/core/app.h"
#include "platform/core/object.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"

namespace sk::platform {

namespace {

// Which way (−1 left, +1 right) takes `self` away from, or with `toward`, to `target`: the side of
// the target seen along the player's right axis, flat on the ground.
float sideOf(const Object& self, Vec3 target) {
  const Vec3 rel = target - self.position();
  const float side = rel.x * self.right().x + rel.z * self.right().z;
  return side >= 0 ? 1.0f : -1.0f;
}

float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

void Autopilot::drive(App& app) {
  Input& in = app.input();
  if (pressed_) {
    in.setButton(def_.confirmButton, false);
    pressed_ = false;
  }
  Object* player = app.findWithTag(def_.playerTag);
  if (!player) hadPlayer_ = false;
  if (!player || app.findComponent<UiScreen>()) {
    in.setAxisRaw(def_.steerAxis, 0);
    sinceConfirm_ += app.config().nominalFrameTime;
    if (sinceConfirm_ >= def_.confirmEvery) {
      in.setButton(def_.confirmButton, true);
      pressed_ = true;
      sinceConfirm_ = 0;
    }
    return;
  }
  if (!hadPlayer_) ++runs_;
  hadPlayer_ = true;
  sinceConfirm_ = 0;

  // Away from the threats, the nearer the stronger; with none in range, toward the nearest pickup.
  float push = 0;
  for (const std::string& tag : def_.threatTags) {
    for (Object* threat : app.findAllWithTag(tag)) {
      const float d = flatDistance(player->position(), threat->position());
      if (d < def_.threatRange) push -= sideOf(*player, threat->position()) / std::max(d, 1.0f);
    }
  }
  if (push == 0) {
    Object* nearest = nullptr;
    float best = 0;
    for (Object* pickup : app.findAllWithTag(def_.pickupTag)) {
      const float d = flatDistance(player->position(), pickup->position());
      if (!nearest || d < best) nearest = pickup, best = d;
    }
    if (nearest) push = sideOf(*player, nearest->position());
  }
  in.setAxisRaw(def_.steerAxis, push > 0 ? 1.0f : push < 0 ? -1.0f : 0.0f);
}

}  // namespace sk::platform
