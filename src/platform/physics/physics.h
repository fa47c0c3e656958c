// Physics: colliders, bodies, trigger contacts and ray casts over the scene's shown objects.
//
// Contacts exist between two enabled colliders of shown objects that overlap when at least one of
// them is a trigger: enter in the first step of a contact, stay in every step of it (the first
// included), leave in the first step after it ends; each goes to the components of both objects with
// the other object's collider. Switching a collider off, hiding or removing its object ends its
// contacts without a leave. Colliders on one object never touch each other.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/physics/geometry.h"
#include "platform/physics/ray.h"

namespace sk::platform {

class App;

class Collider;

// One of a collider's own numbers (centre, size, radius, height, axis). Setting it tells the physics,
// which otherwise never looks at a collider whose object stays still. Reads as the plain value.
template <class T>
class ShapeValue {
 public:
  ShapeValue(Collider& owner, T value) : owner_(&owner), value_(value) {}
  // A copied collider makes its own, owned by itself (see the colliders' copy constructors).
  ShapeValue(const ShapeValue&) = delete;
  ShapeValue& operator=(const ShapeValue& o) { return *this = o.value_; }
  ShapeValue& operator=(const T& value);
  operator const T&() const { return value_; }
  const T& get() const { return value_; }

 private:
  Collider* owner_;
  T value_;
};

class Collider : public Component {
 public:
  bool isTrigger = false;
  // The collider in world space, from its object's current transform.
  virtual Shape worldShape() const = 0;
  // The collider's own numbers (centre, sizes, axis).
  using Params = std::array<float, 8>;
  virtual Params params() const = 0;
  // Enabled on a shown object: in the physics world.
  void onEnable() override;
  void onDisable() override;

 protected:
  Collider() = default;
  Collider(const Collider& o) : Component(o), isTrigger(o.isTrigger) {}

 private:
  template <class>
  friend class ShapeValue;
  friend class PhysicsWorld;
  void shapeChanged();
  int entry_ = -1;  // its place in the physics world, while it is in it
};

template <class T>
ShapeValue<T>& ShapeValue<T>::operator=(const T& value) {
  value_ = value;
  owner_->shapeChanged();
  return *this;
}

// Scene files and dumps see a shape value as its plain value.
template <class T>
struct Codec<ShapeValue<T>> {
  static bool read(const Json& v, ShapeValue<T>& out, LoadContext& ctx, std::string& err) {
    T value = out.get();
    if (!Codec<T>::read(v, value, ctx, err)) return false;
    out = value;
    return true;
  }
  static void write(const ShapeValue<T>& v, Json& out) { Codec<T>::write(v.get(), out); }
};

class BoxCollider final : public Collider {
 public:
  ShapeValue<Vec3> center{*this, Vec3(0.0f)};
  ShapeValue<Vec3> size{*this, Vec3(1.0f)};
  BoxCollider() = default;
  BoxCollider(const BoxCollider& o) : Collider(o), center(*this, o.center), size(*this, o.size) {}
  Shape worldShape() const override;
  Params params() const override {
    const Vec3 c = center, s = size;
    return {c.x, c.y, c.z, s.x, s.y, s.z, 0, 0};
  }
  static void reflect(Reflect<BoxCollider>& r);
};

class SphereCollider final : public Collider {
 public:
  ShapeValue<Vec3> center{*this, Vec3(0.0f)};
  ShapeValue<float> radius{*this, 0.5f};
  SphereCollider() = default;
  SphereCollider(const SphereCollider& o) : Collider(o), center(*this, o.center), radius(*this, o.radius) {}
  Shape worldShape() const override;
  Params params() const override {
    const Vec3 c = center;
    return {c.x, c.y, c.z, radius, 0, 0, 0, 0};
  }
  static void reflect(Reflect<SphereCollider>& r);
};

class CapsuleCollider final : public Collider {
 public:
  ShapeValue<Vec3> center{*this, Vec3(0.0f)};
  ShapeValue<float> radius{*this, 0.5f};
  ShapeValue<float> height{*this, 2.0f};
  ShapeValue<int> direction{*this, 1};  // 0 = x, 1 = y, 2 = z
  CapsuleCollider() = default;
  CapsuleCollider(const CapsuleCollider& o)
      : Collider(o), center(*this, o.center), radius(*this, o.radius), height(*this, o.height),
        direction(*this, o.direction) {}
  Shape worldShape() const override;
  Params params() const override {
    const Vec3 c = center;
    return {c.x, c.y, c.z, radius, height, static_cast<float>(direction.get()), 0, 0};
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

// What the physics of one app has done since it started: a collider that stays still adds nothing
// to `posesRead` or `reinserted`.
struct PhysicsStats {
  std::uint64_t steps = 0;
  std::uint64_t posesRead = 0;   // colliders whose pose was read again after their object moved
  std::uint64_t reinserted = 0;  // colliders put back in the broad-phase tree after leaving their fat box
};
PhysicsStats physicsStats(App& app);

// Registers the collider classes and gives every app its physics step (frame step 4).
void registerPhysicsClasses(ClassRegistry& registry);
void installPhysics(App& app);

}  // namespace sk::platform
