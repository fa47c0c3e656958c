// Physics: colliders, bodies, trigger contacts and ray casts over the scene's shown objects.
//
// Contacts exist between two enabled colliders of shown objects that overlap when at least one of
// them is a trigger: enter in the first step of a contact, stay in every step of it (the first
// included), leave in the first step after it ends; each goes to the components of both objects with
// the other object's collider. Switching a collider off, hiding or removing its object ends its
// contacts without a leave. Colliders on one object never touch each other.
#pragma once

#include <array>
#include <limits>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/physics/geometry.h"
#include "platform/physics/ray.h"

namespace sk::platform {

class App;

class Collider : public Component {
 public:
  bool isTrigger = false;
  // The collider in world space, from its object's current transform.
  virtual Shape worldShape() const = 0;
  // The collider's own numbers (center, sizes, axis), so that a change made in code is seen.
  using Params = std::array<float, 8>;
  virtual Params params() const = 0;
  // Enabled on a shown object: in the physics world.
  void onEnable() override;
  void onDisable() override;
};

class BoxCollider final : public Collider {
 public:
  Vec3 center{0.0f};
  Vec3 size{1.0f};
  Shape worldShape() const override;
  Params params() const override { return {center.x, center.y, center.z, size.x, size.y, size.z, 0, 0}; }
  static void reflect(Reflect<BoxCollider>& r);
};

class SphereCollider final : public Collider {
 public:
  Vec3 center{0.0f};
  float radius = 0.5f;
  Shape worldShape() const override;
  Params params() const override { return {center.x, center.y, center.z, radius, 0, 0, 0, 0}; }
  static void reflect(Reflect<SphereCollider>& r);
};

class CapsuleCollider final : public Collider {
 public:
  Vec3 center{0.0f};
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;  // 0 = x, 1 = y, 2 = z
  Shape worldShape() const override;
  Params params() const override {
    return {center.x, center.y, center.z, radius, height, static_cast<float>(direction), 0, 0};
  }
  static void reflect(Reflect<CapsuleCollider>& r);
};

// A body: moved by the physics under gravity unless kinematic.
class Rigidbody final : public Component {
 public:
  bool isKinematic = false;
  bool useGravity = true;
  float mass = 1.0f;
  float drag = 0.0f;
  Vec3 velocity{0.0f};
  void onEnable() override;
  void onDisable() override;
  static void reflect(Reflect<Rigidbody>& r);
};

// Registers the collider classes and gives every app its physics step (frame step 4).
void registerPhysicsClasses(ClassRegistry& registry);
void installPhysics(App& app);

}  // namespace sk::platform
