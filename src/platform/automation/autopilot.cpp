/*
 * Plays through the input layer alone: each drive call sets the steering axis or presses the
 * confirm button. With a player and no open screen, it estimates the player's speed, lets sense
 * collect threats with their velocities, and turns the direction from wanted into left, right or
 * straight. Positions kept from the previous call supply the speeds, so drive has to run once per
 * frame.
 */
#include "platform/automation/autopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/core/app.h"
#include "platform/core/object.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"

namespace sk::platform {

namespace {
constexpr float kDegrees = 3.14159265f / 180.0f;

bool hasComponent(const Object& o, const std::vector<std::string>& types) {
  return std::any_of(o.components().begin(), o.components().end(), [&types](const auto& c) {
    return std::find(types.begin(), types.end(), c->typeName()) != types.end();
  });
}
}  // namespace

void Autopilot::sense(App& app, Flat me, double dt) {
  threats_.clear();
  std::unordered_map<std::uint64_t, Flat> seen;
  auto note = [&](const Object& o, bool moves) {
    const Flat at{o.position().x, o.position().z};
    // A threat out of range is not recorded either, so on coming into range it counts as standing
    // still for one frame.
    if (std::hypot(at.x - me.x, at.z - me.z) > def_.threatRange) return;
    Threat t{at.x, at.z, 0, 0};
    if (moves) {
      if (auto it = lastSeen_.find(o.id()); it != lastSeen_.end() && dt > 0) {
        t.vx = static_cast<float>((at.x - it->second.x) / dt);
        t.vz = static_cast<float>((at.z - it->second.z) / dt);
      }
      seen[o.id()] = at;
    }
    threats_.push_back(t);
  };
  for (const std::string& tag : def_.threatTags)
    for (Object* threat : app.findAllWithTag(tag)) note(*threat, true);
  if (!def_.obstacleComponents.empty())
    for (auto& o : app.objects())
      if (o->shown() && hasComponent(*o, def_.obstacleComponents)) note(*o, false);
  // Replacing the whole map drops objects that are gone or out of range.
  lastSeen_ = std::move(seen);
}

Autopilot::Flat Autopilot::wanted(App& app, const Object& player) const {
  const Vec3 fwd = player.forward();
  const Flat me{player.position().x, player.position().z};
  // Away from where each threat will be, seen from where the car will be, the nearer the stronger
  // (inverse square): slower pursuers are left behind, one ahead is passed on its far side.
  const Flat soon{me.x + fwd.x * speed_ * def_.lead, me.z + fwd.z * speed_ * def_.lead};
  Flat want;
  for (const Threat& th : threats_) {
    const float dx = soon.x - (th.x + th.vx * def_.lead), dz = soon.z - (th.z + th.vz * def_.lead);
    const float d = std::max(std::hypot(dx, dz), 1.0f);
    // Dividing by d cubed gives the unit direction times 1 / d²: a threat 10 away pushes with
    // 0.01, one 20 away with 0.0025. The floor of 1 on d keeps the push bounded.
    want.x += dx / (d * d * d);
    want.z += dz / (d * d * d);
  }
  // Toward the nearest pickup ahead, by the same law, so it wins only while the threats are far.
  const Object* nearest = nullptr;
  float best = 0;
  if (!def_.pickupComponents.empty())
    for (auto& o : app.objects()) {
      if (!o->shown() || !hasComponent(*o, def_.pickupComponents)) continue;
      const float dx = o->position().x - me.x, dz = o->position().z - me.z;
      const float d = std::hypot(dx, dz);
      // Skipping d of 0 avoids a division by zero. The cosine limit of 0.4 admits pickups up to
      // about 66 degrees off the heading.
      if (d <= 0 || (dx * fwd.x + dz * fwd.z) / d < def_.pickupAhead) continue;
      if (!nearest || d < best) nearest = o.get(), best = d;
    }
  if (nearest) {
    const float d = std::max(best, 1.0f), pull = def_.pickupPull / (d * d * d);
    want.x += (nearest->position().x - me.x) * pull;
    want.z += (nearest->position().z - me.z) * pull;
  }
  // When the pushes cancel out or there are none, the car holds its heading.
  if (std::hypot(want.x, want.z) > 1e-9f) return want;
  return {fwd.x, fwd.z};
}

void Autopilot::drive(App& app) {
  Input& in = app.input();
  // Releases the press of the previous call, so the button is down for one frame only.
  if (pressed_) {
    in.setButton(def_.confirmButton, false);
    pressed_ = false;
  }
  Object* player = app.findWithTag(def_.playerTag);
  if (!player) hadPlayer_ = false;
  if (!player || app.findComponent<UiScreen>()) {
    in.setAxisRaw(def_.steerAxis, 0);
    // Old positions are dropped, so the first frame of play does not turn them into false
    // velocities.
    lastSeen_.clear();
    sinceConfirm_ += app.config().nominalFrameTime;
    if (sinceConfirm_ >= def_.confirmEvery) {
      in.setButton(def_.confirmButton, true);
      pressed_ = true;
      sinceConfirm_ = 0;
    }
    return;
  }
  const Flat me{player->position().x, player->position().z};
  if (!hadPlayer_) {
    ++runs_;
    // Makes the first measured move 0, so a jump to the new start does not count as speed.
    lastPlayer_ = me;
  }
  hadPlayer_ = true;
  sinceConfirm_ = 0;

  const double dt = static_cast<double>(app.unscaledDeltaTime()) * app.timeScale();
  if (dt > 0) {
    const float moved = std::hypot(me.x - lastPlayer_.x, me.z - lastPlayer_.z) / static_cast<float>(dt);
    // Standing still and sudden jumps keep the last good speed.
    if (moved > 0.1f && moved < 100) speed_ = moved;
  }
  lastPlayer_ = me;
  sense(app, me, dt);

  // Steer toward the wanted direction: its signed angle from the heading, right positive.
  const Flat w = wanted(app, *player);
  const Vec3 fwd = player->forward();
  // Heading along +z and wanting +x gives atan2(1, 0), or 90 degrees, so the axis goes to 1.
  const float angle = std::atan2(fwd.z * w.x - fwd.x * w.z, fwd.x * w.x + fwd.z * w.z) / kDegrees;
  in.setAxisRaw(def_.steerAxis, angle > def_.deadband ? 1.0f : angle < -def_.deadband ? -1.0f : 0.0f);
}

}  // namespace sk::platform
