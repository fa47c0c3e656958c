#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "platform/core/app.h"
#include "platform/physics/dynamic_tree.h"

namespace sk::platform {

namespace {
constexpr float kGravity = -9.81f;

Pose poseOf(const Object& o) { return {o.position(), o.rotation(), o.lossyScale()}; }

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const Aabb& b) { return finite(b.min) && finite(b.max); }

bool samePose(const Pose& a, const Pose& b) {
  return a.position == b.position && a.rotation == b.rotation && a.scale == b.scale;
}
}  // namespace

Shape BoxCollider::worldShape() const { return makeObb({center, size}, poseOf(object())); }
Shape SphereCollider::worldShape() const { return makeSphere({center, radius}, poseOf(object())); }
Shape CapsuleCollider::worldShape() const {
  return makeCapsule({center, radius, height, direction}, poseOf(object()));
}

void BoxCollider::reflect(Reflect<BoxCollider>& r) {
  r.field("isTrigger", &BoxCollider::isTrigger).field("center", &BoxCollider::center).field("size", &BoxCollider::size);
}
void SphereCollider::reflect(Reflect<SphereCollider>& r) {
  r.field("isTrigger", &SphereCollider::isTrigger)
      .field("center", &SphereCollider::center)
      .field("radius", &SphereCollider::radius);
}
void CapsuleCollider::reflect(Reflect<CapsuleCollider>& r) {
  r.field("isTrigger", &CapsuleCollider::isTrigger)
      .field("center", &CapsuleCollider::center)
      .field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction);
}
void Rigidbody::reflect(Reflect<Rigidbody>& r) {
  r.field("isKinematic", &Rigidbody::isKinematic)
      .field("useGravity", &Rigidbody::useGravity)
      .field("mass", &Rigidbody::mass)
      .field("drag", &Rigidbody::drag)
      .field("velocity", &Rigidbody::velocity);
}

// The physics of one app: every enabled collider of a shown object sits in the broad-phase tree.
class PhysicsWorld final : public FrameSystem {
 public:
  explicit PhysicsWorld(App& app) : app_(app) {}

  void fixedStep(float dt) override {
    ++step_;
    moveBodies(dt);
    sync(step_);
    findContacts();
  }

  // Brings the tree up to date with the transforms as they are now. A collider found moved is tested
  // for contacts in step `testAt`: a ray cast between steps syncs for the next one, so that a move it
  // picks up is not lost to the step that comes after (which then sees the pose as unchanged).
  void sync(std::uint64_t testAt) {
    for (Entry& e : entries_) {
      Collider* c = e.collider.get();
      if (!c) continue;
      const Pose p = poseOf(c->object());
      const Collider::Params params = c->params();
      if (samePose(p, e.pose) && params == e.params) continue;
      e.params = params;
      const Vec3 displacement = p.position - e.pose.position;
      e.pose = p;
      e.shape = c->worldShape();
      const Aabb box = boundsOf(e.shape);
      if (!finite(box)) continue;  // a broken transform keeps the collider where it last was
      // Re-inserted (and so reported with new pairs) only when it leaves its fat box.
      const std::size_t i = static_cast<std::size_t>(&e - entries_.data());
      if (tree_.move(e.proxy, box, finite(displacement) ? displacement : Vec3(0))) refitAt_[i] = testAt;
      movedAt_[i] = testAt;
    }
  }

  void add(Collider& c) {
    if (byComponent_.count(c.slotInfo().index)) return;
    int index;
    if (!freeEntries_.empty()) {
      index = freeEntries_.back();
      freeEntries_.pop_back();
    } else {
      index = static_cast<int>(entries_.size());
      entries_.emplace_back();
    }
    Entry& e = entries_[static_cast<std::size_t>(index)];
    e.collider = Ref<Collider>(&c);
    e.object = c.object().ref();
    e.pose = poseOf(c.object());
    e.params = c.params();
    e.shape = c.worldShape();
    Aabb box = boundsOf(e.shape);
    if (!finite(box)) {
      app_.log().write("collider on \"" + c.object().path() + "\" has a broken transform; it is placed at the origin");
      box = Aabb{};
    }
    e.proxy = tree_.insert(box, static_cast<std::uint64_t>(index));
    // Tested in the next step whatever it does.
    if (movedAt_.size() < entries_.size()) {
      movedAt_.resize(entries_.size(), 0);
      refitAt_.resize(entries_.size(), 0);
    }
    movedAt_[static_cast<std::size_t>(index)] = refitAt_[static_cast<std::size_t>(index)] = step_ + 1;
    byComponent_[c.slotInfo().index] = index;
  }

  // Ends the collider's contacts without a leave.
  void remove(Collider& c) {
    auto it = byComponent_.find(c.slotInfo().index);
    if (it == byComponent_.end()) return;
    const int index = it->second;
    byComponent_.erase(it);
    Entry& e = entries_[static_cast<std::size_t>(index)];
    if (e.proxy != kNullProxy) tree_.remove(e.proxy);
    // Its contacts end without a leave.
    std::erase_if(candidates_, [index](const Candidate& c) { return c.key.first == index || c.key.second == index; });
    e = Entry{};
    freeEntries_.push_back(index);
  }

  void addBody(Rigidbody& b) {
    Ref<Rigidbody> r(&b);
    if (std::find(bodies_.begin(), bodies_.end(), r) == bodies_.end()) bodies_.push_back(r);
  }
  void removeBody(Rigidbody& b) {
    Ref<Rigidbody> r(&b);
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), r), bodies_.end());
  }

  RaycastHit raycast(const RayDef& def) {
    if (syncedFrame_ != app_.frameCount()) {
      sync(step_ + 1);
      syncedFrame_ = app_.frameCount();
    }
    RaycastHit best;
    const float len = glm::length(def.direction);
    if (!(len > 1e-12f) || !(def.maxDistance > 0)) return best;
    const Vec3 dir = def.direction / len;
    const float maxDistance = std::isfinite(def.maxDistance) ? def.maxDistance : 1e9f;
    TreeRay ray{def.origin, dir, maxDistance};
    int bestEntry = -1;
    tree_.rayCast(ray, [&](ProxyId proxy, const TreeRay& clipped) -> float {
      const int index = static_cast<int>(tree_.userData(proxy));
      Entry& e = entries_[static_cast<std::size_t>(index)];
      Collider* c = e.collider.get();
      if (!c || !c->enabled() || !c->object().shown()) return clipped.maxDistance;
      if (!(def.layerMask & (1 << c->object().layer()))) return clipped.maxDistance;
      // The exact test uses the collider as it stands now.
      const auto d = platform::raycast(c->worldShape(), def.origin, dir, clipped.maxDistance);
      if (!d) return clipped.maxDistance;
      if (bestEntry < 0 || *d < best.distance || (*d == best.distance && index < bestEntry)) {
        bestEntry = index;
        best.hit = true;
        best.distance = *d;
        best.point = def.origin + dir * *d;
        best.collider = e.collider;
        best.object = c->object().ref();
      }
      return *d;
    });
    return best;
  }

 private:
  struct Entry {
    Ref<Collider> collider;
    ObjectRef object;
    ProxyId proxy = kNullProxy;
    Pose pose;
    Shape shape;
    Collider::Params params{};
  };
  using Key = std::pair<int, int>;  // entry indices, first < second
  enum class Event { Enter, Stay, Exit };
  struct Candidate {
    Key key;
    bool touching;
  };
  struct PendingEvent {
    Key key;
    Event event;
    Ref<Collider> a, b;  // who the pair was when the event was found
  };

  void moveBodies(float dt) {
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
      Rigidbody* body = bodies_[i].get();
      if (!body || body->isKinematic || body->object().dying()) continue;
      if (body->useGravity) body->velocity.y += kGravity * dt;
      if (body->drag > 0) body->velocity *= 1.0f / (1.0f + body->drag * dt);
      Object& o = body->object();
      o.setPosition(o.position() + body->velocity * dt);
    }
  }

  bool valid(const Entry& e) const {
    const Collider* c = e.collider.get();
    return c && c->enabled() && c->object().shown() && !c->object().dying();
  }

  // Candidates are the pairs whose fat boxes overlap, kept sorted by key: found when a collider
  // enters or leaves its fat box, kept until the boxes part. Only candidates with a collider that
  // moved this step are tested exactly again; the others keep what they had. Events are gathered
  // first and delivered after, since a handler may switch colliders off or remove them.
  void findContacts() {
    tree_.collectMovedPairs(pairs_);
    fresh_.clear();
    for (const ProxyPair& p : pairs_) {
      int a = static_cast<int>(tree_.userData(p.a)), b = static_cast<int>(tree_.userData(p.b));
      if (a > b) std::swap(a, b);
      fresh_.push_back({{a, b}, false});
    }
    std::sort(fresh_.begin(), fresh_.end(), [](auto& x, auto& y) { return x.key < y.key; });
    merged_.clear();
    std::merge(candidates_.begin(), candidates_.end(), fresh_.begin(), fresh_.end(), std::back_inserter(merged_),
               [](auto& x, auto& y) { return x.key < y.key; });
    candidates_.clear();
    events_.clear();
    for (std::size_t i = 0; i < merged_.size(); ++i) {
      Candidate c = merged_[i];
      // A pair found again keeps the state it had.
      while (i + 1 < merged_.size() && merged_[i + 1].key == c.key) c.touching |= merged_[++i].touching;
      const auto a = static_cast<std::size_t>(c.key.first), b = static_cast<std::size_t>(c.key.second);
      // Most pairs sit still: they keep their state without a look at either collider.
      const bool refit = refitAt_[a] == step_ || refitAt_[b] == step_;
      const bool moved = refit || movedAt_[a] == step_ || movedAt_[b] == step_;
      if (!moved && !c.touching) {
        candidates_.push_back(c);
        continue;
      }
      const Entry& ea = entries_[a];
      const Entry& eb = entries_[b];
      // Fat boxes change only when a collider is re-inserted.
      if (refit && !overlaps(tree_.fatAabb(ea.proxy), tree_.fatAabb(eb.proxy))) {
        if (c.touching) events_.push_back({c.key, Event::Exit, ea.collider, eb.collider});
        continue;
      }
      if (moved) {
        const bool now = valid(ea) && valid(eb) && ea.object.get() != eb.object.get() &&
                         (ea.collider->isTrigger || eb.collider->isTrigger) && overlaps(ea.shape, eb.shape);
        if (now && !c.touching) events_.push_back({c.key, Event::Enter, ea.collider, eb.collider});
        if (!now && c.touching) events_.push_back({c.key, Event::Exit, ea.collider, eb.collider});
        c.touching = now;
      }
      if (c.touching) events_.push_back({c.key, Event::Stay, ea.collider, eb.collider});
      candidates_.push_back(c);
    }
    // Delivered from a copy: handlers may end contacts (removing candidates) as they run; an event
    // whose pair has changed since is dropped.
    const std::vector<PendingEvent> events = std::move(events_);
    for (const PendingEvent& e : events)
      if (entries_[static_cast<std::size_t>(e.key.first)].collider == e.a &&
          entries_[static_cast<std::size_t>(e.key.second)].collider == e.b && e.a && e.b)
        deliver(e.key, e.event);
  }

  void deliver(const Key& k, Event ev) {
    Entry& ea = entries_[static_cast<std::size_t>(k.first)];
    Entry& eb = entries_[static_cast<std::size_t>(k.second)];
    Ref<Collider> ca = ea.collider, cb = eb.collider;
    ObjectRef oa = ea.object, ob = eb.object;
    send(oa, cb, ev);
    send(ob, ca, ev);
  }

  void send(ObjectRef target, Ref<Collider> other, Event ev) {
    Object* o = target.get();
    if (!o || o->dying() || !o->shown()) return;
    for (std::size_t i = 0; i < o->components().size(); ++i) {
      Collider* c = other.get();
      if (!c || c->object().dying()) return;
      Component& comp = *o->components()[i];
      if (!comp.enabled() || !o->shown()) continue;
      switch (ev) {
        case Event::Enter: comp.onTriggerEnter(*c); break;
        case Event::Stay: comp.onTriggerStay(*c); break;
        case Event::Exit: comp.onTriggerExit(*c); break;
      }
    }
  }

  App& app_;
  DynamicTree tree_;
  std::vector<Entry> entries_;
  std::vector<int> freeEntries_;
  std::map<std::uint32_t, int> byComponent_;  // collider slot → entry
  std::vector<Candidate> candidates_;  // sorted by key
  // Per entry, the last step in which it moved and in which its fat box changed.
  std::vector<std::uint64_t> movedAt_, refitAt_;
  std::vector<Candidate> fresh_, merged_;
  std::vector<PendingEvent> events_;
  std::vector<ProxyPair> pairs_;
  std::vector<Ref<Rigidbody>> bodies_;
  std::uint64_t syncedFrame_ = ~0ull;
  std::uint64_t step_ = 0;
};

namespace {
struct PhysicsHolder {
  std::unique_ptr<PhysicsWorld> world;
};
}  // namespace

void registerPhysicsClasses(ClassRegistry& registry) {
  registry.add<BoxCollider>("BoxCollider");
  registry.add<SphereCollider>("SphereCollider");
  registry.add<CapsuleCollider>("CapsuleCollider");
  registry.add<Rigidbody>("Rigidbody");
}

PhysicsWorld& worldOf(App& app) {
  auto& holder = app.shared<PhysicsHolder>();
  if (!holder.world) {
    holder.world = std::make_unique<PhysicsWorld>(app);
    app.addSystem(holder.world.get());
  }
  return *holder.world;
}

void installPhysics(App& app) { worldOf(app); }

RaycastHit raycast(App& app, const RayDef& ray) { return worldOf(app).raycast(ray); }

void Collider::onEnable() { worldOf(app()).add(*this); }
void Collider::onDisable() { worldOf(app()).remove(*this); }
void Rigidbody::onEnable() { worldOf(app()).addBody(*this); }
void Rigidbody::onDisable() { worldOf(app()).removeBody(*this); }

}  // namespace sk::platform
