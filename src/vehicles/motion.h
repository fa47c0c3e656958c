// The one motion model every vehicle moves by: constant forward drive, yaw by a turn input, a body
// ("Base") that drifts into the turn, a chassis that leans, wheels that steer and spin, two obstacle
// feelers and a chase controller for computer-driven vehicles, and ground following by ray cast where
// the scene has no endless ground plane.
//
// A vehicle component carries the fields by inheriting `Motion` next to `Component` and declares them
// with `reflectMotion`. The steps are free functions so that each vehicle class puts them together in
// its own order (the player car reads the input mode; pursuers steer their front wheels).
//
// Angles are degrees; a positive yaw turns right (clockwise seen from above); +z is forward.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/physics/ray.h"

namespace sk::platform {
class Animator;
class Image;
}

namespace sk::vehicles {

struct Motion {
  float speed = 10;                         // units per second along the own forward
  float rotateSpeed = 200;                  // yaw rate at turn input ±1, degrees per second
  float driftAngle = 50;                    // body yaw at full turn; the pursuers' front-wheel steer angle
  float leanAngle = 10;                     // chassis roll at full turn
  platform::ObjectRef chassis;              // optional
  std::vector<platform::ObjectRef> wheels;  // each has a child "WheelObject" that spins
  int frontWheels = 2;       // leading entries of `wheels` that steer; kept within 0 … wheels.size()
  float speedVariation = 2;  // extra speed 0 … this for a computer-driven vehicle, at set-up
  platform::Vec2 chaseAngleRange{0, 30};
  bool avoidObstacles = true;
  float detectAngle = 2;             // sideways spacing of the two feelers
  float detectDistance = 3;          // feeler length
  float chaseAngle = 0;              // dead zone of the chase controller, drawn at set-up
  platform::Vec3 targetPosition{0};  // last known chase target position
  platform::Vec3 forwardPoint{0};    // ground point ahead that "Base" faces
  platform::RaycastHit groundHitInfo;
  float hurtDelayCount = 0;  // hurt seconds left; shakes the body while turning
  bool steadyWhenHurt = false;  // the player's reduced motion: no hurt shake (not a scene field)
  // The root's animator as last found (not a scene field): a component stays on its object for
  // life and the first of a class stays the first, so a live one on the root is still the answer.
  platform::Ref<platform::Animator> rootAnimator;
};

// Declares the motion fields (all but groundHitInfo) on a vehicle class T deriving from Motion.
template <class T>
void reflectMotion(platform::Reflect<T>& r) {
  static_assert(std::is_base_of_v<Motion, T>);
  auto f = [&r]<class F>(const char* name, F Motion::*m) { r.field(name, static_cast<F T::*>(m)); };
  f("speed", &Motion::speed);
  f("rotateSpeed", &Motion::rotateSpeed);
  f("driftAngle", &Motion::driftAngle);
  f("leanAngle", &Motion::leanAngle);
  f("chassis", &Motion::chassis);
  f("wheels", &Motion::wheels);
  f("frontWheels", &Motion::frontWheels);
  f("speedVariation", &Motion::speedVariation);
  f("chaseAngleRange", &Motion::chaseAngleRange);
  f("avoidObstacles", &Motion::avoidObstacles);
  f("detectAngle", &Motion::detectAngle);
  f("detectDistance", &Motion::detectDistance);
  f("chaseAngle", &Motion::chaseAngle);
  f("targetPosition", &Motion::targetPosition);
  f("forwardPoint", &Motion::forwardPoint);
  f("hurtDelayCount", &Motion::hurtDelayCount);
}

// +1 when the target direction lies to the right of forward (about `up`), −1 to the left, else 0.
float chaseSide(platform::Vec3 forward, platform::Vec3 targetDirection, platform::Vec3 up);

// Moves the root along its own forward by speed × dt.
void drive(platform::Object& root, float speed, float dt);

// Driving straight: "Base" drift, chassis lean and front-wheel yaw decay by the fraction 5 × dt; every
// wheel's "WheelObject" spins about its own x by speed × 30 × dt degrees. No animation is touched.
void relax(platform::Object& root, Motion& m, float dt);

// Turning by input r (sign: + right): root yaw += r × rotateSpeed × dt; "Base" yaws toward
// driftAngle × r plus the hurt shake sin(50 × time) × hurtDelayCount × 50 by the fraction dt;
// the chassis rolls toward leanAngle × r by the fraction dt. Wheels are not touched.
void turn(platform::Object& root, Motion& m, float r, float dt, float time);

// Front wheels yaw toward `yaw` by `fraction` (pursuers steer them while turning).
void steerFrontWheels(Motion& m, float yaw, float fraction);
// Every wheel's "WheelObject" turns about its own x axis by `degrees`.
void spinWheels(Motion& m, float degrees);

// Joystick heading: the root's world yaw becomes `yaw`, its pitch and roll are kept.
void faceHeading(platform::Object& root, float yaw);

// The two feelers: −1 when the right one meets an obstacle or a vehicle, else +1 when the left one
// does, else nothing (the chase decides). Nothing at all when avoidObstacles is off.
std::optional<float> feelerInput(platform::App& app, const platform::Object& root, const Motion& m);

// The chase controller: chaseSide toward targetPosition when the angle to it exceeds chaseAngle.
float chaseInput(const platform::Object& root, const Motion& m);

// Places the root on the ground below it (a miss puts it at height 0.1) and points "Base" at the
// ground ahead.
void detectGround(platform::App& app, platform::Object& root, Motion& m, int groundLayer);

// Set-up probe: forwardPoint from 5 up and 1 ahead, straight down, 100 long, on a hit.
void probeForwardPoint(platform::App& app, const platform::Object& root, Motion& m, int groundLayer);

// The random part of a computer-driven vehicle's set-up: chaseAngle from chaseAngleRange, and
// speed += 0 … speedVariation when `addSpeed`.
void randomiseChase(platform::App& app, Motion& m, bool addSpeed);

// Clamps frontWheels into 0 … wheels.size().
void clampFrontWheels(Motion& m);

// The set-up every computer-driven pursuer makes of its body: the forward probe, the chase dead zone
// (and extra speed when `addSpeed`) and the front-wheel count.
void prepareComputerDriven(platform::App& app, const platform::Object& root, Motion& m, int groundLayer,
                           bool addSpeed);

// Plays an animation state on the root's animator, if it has one.
void playState(platform::Object& root, Motion& m, std::string_view state);

// A pursuer's world-space health bar: the child "HealthBar" and the image at "HealthBar/Empty/Full";
// both empty when the vehicle has none.
struct HealthBarParts {
  platform::ObjectRef bar;
  platform::Ref<platform::Image> fill;
};
HealthBarParts findHealthBar(platform::Object& root);

}  // namespace sk::vehicles
