/*
 * Moves vehicles by changing their transforms directly, with the settings and state kept in a
 * Motion that the caller passes in. A steering input comes from feelerInput when something is in
 * the way, or from chaseInput towards a target. turn applies such an input to the heading and
 * swings the body, relax brings the body back to straight, and drive moves the root ahead.
 * detectGround then sets the height and points the body at the ground in front.
 */
#include "vehicles/motion.h"

#include <algorithm>
#include <cmath>

#include "platform/core/app.h"
#include "platform/presentation/presentation.h"
#include "platform/ui/ui.h"
#include "vehicles/ruvo_car.h"

namespace sk::vehicles {

using namespace platform;

namespace {

constexpr Vec3 kUp{0, 1, 0};

// Looked up once per app: the obstacle class is named, not included, so that the vehicles do not
// depend on the world room.
struct MotionClasses {
  bool looked = false;
  const ClassInfo* obstacle = nullptr;
};

bool isObstacleOrVehicle(App& app, const Object& o) {
  if (o.getComponent<RuvoCar>()) return true;
  auto& cls = app.shared<MotionClasses>();
  if (!cls.looked) {
    cls.obstacle = app.classes().find("RuvoObstacle");
    // Set even when the class was not found, so a missing class costs one lookup per app; from
    // then on just cars count.
    cls.looked = true;
  }
  if (!cls.obstacle) return false;
  for (const auto& c : o.components())
    if (&c->classInfo() == cls.obstacle) return true;
  return false;
}

// The parts the model turns hold a rotation about one axis almost always; reading and writing that
// angle directly spares the general Euler conversions, which dominate the model's own cost.
float localAngle(const Object& o, int axis) {
  const Quat q = o.localRotation();
  const float other1 = axis == 1 ? q.x : q.y, other2 = axis == 2 ? q.x : q.z;
  // With the other two components zero, the quaternion holds the sine and cosine of half the
  // angle. A quarter turn has 0.707 in both, atan2 gives 45 degrees, and doubling gives 90; a turn
  // of -90 comes back as 270.
  if (other1 == 0 && other2 == 0) return wrap360(2 * std::atan2(q[axis], q.w) / kDegreesToRadians);
  return o.localEulerAngles()[axis];
}
// Replaces the whole local rotation: whatever the object had about the other two axes is gone
// afterwards.
void setLocalAngle(Object& o, int axis, float degrees) {
  Vec3 a(0);
  a[axis] = 1;
  o.setLocalRotation(glm::angleAxis(degrees * kDegreesToRadians, a));
}
float localYaw(const Object& o) { return localAngle(o, 1); }

}  // namespace

float chaseSide(Vec3 forward, Vec3 targetDirection, Vec3 up) {
  // The cross product points to the vehicle's right: up (0,1,0) and forward (0,0,1) give (1,0,0).
  // A target at positive x therefore yields 1, and one exactly in line yields 0.
  const float s = glm::dot(glm::cross(up, forward), targetDirection);
  if (s > 0) return 1;
  if (s < 0) return -1;
  return 0;  // also for NaN
}

// Moves along the root's own z axis, so it follows the current heading: speed 12 and dt 0.02 give
// a step of 0.24.
void drive(Object& root, float speed, float dt) { root.translate({0, 0, speed * dt}, Space::Self); }

void relax(Object& root, Motion& m, float dt) {
  // The share of the remaining angle closed in this call: dt 0.02 gives 0.1, which takes a lean of
  // 30 degrees to 27.
  const float t = 5 * dt;
  if (Object* base = root.findChild("Base")) setLocalAngle(*base, 1, lerpAngle(localYaw(*base), 0, t));
  if (Object* chassis = m.chassis.get()) setLocalAngle(*chassis, 2, lerpAngle(localAngle(*chassis, 2), 0, t));
  steerFrontWheels(m, 0, t);
  spinWheels(m, m.speed * 30 * dt);
}

// A positive r turns right: rotateSpeed 90 and dt 0.02 give 1.8 degrees. The body follows with dt
// itself as its fraction, so it swings out at a fifth of the rate at which relax brings it back.
void turn(Object& root, Motion& m, float r, float dt, float time) {
  // Yaw is the outermost of the Euler rotations, so adding to it keeps pitch and roll.
  root.setLocalRotation(glm::angleAxis(r * m.rotateSpeed * dt * kDegreesToRadians, Vec3(0, 1, 0)) * root.localRotation());
  if (Object* base = root.findChild("Base")) {
    // The shake grows with hurtDelayCount and vanishes when that is 0. It is added to the drift
    // target, so the body reaches it only through the smoothing below.
    const float shake = m.steadyWhenHurt ? 0.0f : std::sin(50 * time) * m.hurtDelayCount * 50;
    const float target = m.driftAngle * r + shake;
    setLocalAngle(*base, 1, lerpAngle(localYaw(*base), target, dt));
  }
  if (Object* chassis = m.chassis.get())
    setLocalAngle(*chassis, 2, lerpAngle(localAngle(*chassis, 2), m.leanAngle * r, dt));
}

void steerFrontWheels(Motion& m, float yaw, float fraction) {
  // Front wheels are the first entries of the list. The clamp keeps a negative or too large count
  // inside it.
  const std::size_t front =
      static_cast<std::size_t>(std::clamp<int>(m.frontWheels, 0, static_cast<int>(m.wheels.size())));
  for (std::size_t i = 0; i < front; ++i)
    if (Object* w = m.wheels[i].get()) setLocalAngle(*w, 1, lerpAngle(localYaw(*w), yaw, fraction));
}

void spinWheels(Motion& m, float degrees) {
  // Multiplied on the right below, so each wheel rolls about its own axle. The roll sits on the
  // child WheelObject because setLocalAngle on the wheel itself would wipe it out.
  const Quat turn = glm::angleAxis(degrees * kDegreesToRadians, Vec3(1, 0, 0));
  for (const ObjectRef& ref : m.wheels)
    if (Object* w = ref.get())
      if (Object* spin = w->findChild("WheelObject")) spin->setLocalRotation(spin->localRotation() * turn);
}

// Sets the world heading outright, without smoothing, and keeps pitch and roll.
void faceHeading(Object& root, float yaw) {
  const Vec3 e = root.eulerAngles();
  root.setEulerAngles({e.x, yaw, e.z});
}

// An empty result means nothing was seen or avoidance is off, which a caller can tell apart from a
// steering value.
std::optional<float> feelerInput(App& app, const Object& root, const Motion& m) {
  if (!m.avoidObstacles) return std::nullopt;
  const Vec3 start = root.position() + Vec3(0, 0.2f, 0);
  // detectAngle acts as a distance here: the two parallel feelers start half of it to each side of
  // the root.
  const Vec3 side = root.right() * (m.detectAngle * 0.5f);
  const Vec3 forward = root.forward();
  // The right feeler wins when both would see something.
  const RaycastHit right =
      raycast(app, {.origin = start + side, .direction = forward, .maxDistance = m.detectDistance});
  // An obstacle on the right steers left, hence the negative value. Hits on other objects are
  // ignored.
  if (right && right.object && isObstacleOrVehicle(app, *right.object)) return -1.0f;
  const RaycastHit left =
      raycast(app, {.origin = start - side, .direction = forward, .maxDistance = m.detectDistance});
  if (left && left.object && isObstacleOrVehicle(app, *left.object)) return 1.0f;
  return std::nullopt;
}

float chaseInput(const Object& root, const Motion& m) {
  const Vec3 toTarget = m.targetPosition - root.position();
  const Vec3 forward = root.forward();
  // Inside chaseAngle the vehicle keeps straight on. With a limit of 30, a target 20 degrees off
  // gives 0 and one 40 degrees off gives 1 or -1.
  if (angleBetween(forward, toTarget) > m.chaseAngle) return chaseSide(forward, toTarget, kUp);
  return 0;
}

void detectGround(App& app, Object& root, Motion& m, int groundLayer) {
  const Vec3 p = root.position();
  // A miss is not tested: its empty hit has height 0, so the vehicle sits at 0.1.
  m.groundHitInfo = raycast(
      app,
      {.origin = p + Vec3(0, 10, 0), .direction = {0, -1, 0}, .maxDistance = 20, .layerMask = groundLayer});
  // The height must be set before the probe, which starts from the root's position. The ray above
  // starts 10 over the root and reaches 20 down, so it finds ground up to 10 above or below.
  root.setPosition({p.x, m.groundHitInfo.point.y + 0.1f, p.z});
  probeForwardPoint(app, root, m, groundLayer);
  if (Object* base = root.findChild("Base")) base->lookAt(m.forwardPoint, kUp);
}

void probeForwardPoint(App& app, const Object& root, Motion& m, int groundLayer) {
  // Starts 5 above the root and one forward vector ahead, so that rising ground in front is still
  // met from above.
  const Vec3 origin = root.position() + kUp * 5.0f + root.forward();
  const RaycastHit hit = raycast(
      app, {.origin = origin, .direction = {0, -10, 0}, .maxDistance = 100, .layerMask = groundLayer});
  // A miss keeps the previous point, so the body goes on facing the last ground found.
  if (hit) m.forwardPoint = hit.point;
}

void randomiseChase(App& app, Motion& m, bool addSpeed) {
  m.chaseAngle = app.random().range(m.chaseAngleRange.x, m.chaseAngleRange.y);
  // Adds to the current speed, so each call with addSpeed can raise it further.
  if (addSpeed) m.speed += app.random().range(0.0f, m.speedVariation);
}

void clampFrontWheels(Motion& m) {
  // Stores the corrected count, whereas steerFrontWheels clamps just its own copy.
  m.frontWheels = std::clamp<int>(m.frontWheels, 0, static_cast<int>(m.wheels.size()));
}

void playState(Object& root, Motion& m, std::string_view state) {
  Animator* a = m.rootAnimator.get();
  // A copy of a vehicle starts with the original's.
  if (!a || &a->object() != &root) {
    a = root.getComponent<Animator>();
    m.rootAnimator = Ref<Animator>(a);
  }
  // A root without an Animator ignores the request.
  if (a) a->play(std::string(state));
}

void prepareComputerDriven(App& app, const Object& root, Motion& m, int groundLayer, bool addSpeed) {
  // Gives forwardPoint a first value from the starting position, if there is ground ahead.
  probeForwardPoint(app, root, m, groundLayer);
  randomiseChase(app, m, addSpeed);
  clampFrontWheels(m);
}

HealthBarParts findHealthBar(Object& root) {
  HealthBarParts parts;
  if (Object* bar = root.findChild("HealthBar")) {
    parts.bar = bar->ref();
    Object* full = root.find("HealthBar/Empty/Full");
    // The bar can be set while the fill stays empty, when the path or its Image is missing, so
    // callers must test the two separately.
    parts.fill = Ref<Image>(full ? full->getComponent<Image>() : nullptr);
  }
  return parts;
}

}  // namespace sk::vehicles
