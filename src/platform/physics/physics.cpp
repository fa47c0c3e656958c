#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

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
    ++stats_.steps;
    moveBodies(dt);
    sync(step_);
    findContacts();
  }

  // Brings the tree up to date with the transforms as they are now. Only colliders on objects marked
  // moved since the last sync (or below one), and those whose numbers were set, are looked at. A
  // collider found moved is tested for contacts in step `testAt`: a ray cast between steps syncs for
  // the next one, so that a move it picks up is not lost to the step that comes after (which then
  // sees the pose as unchanged).
  void sync(std::uint64_t testAt) {
    app_.takeMovedObjects(movedObjects_);
    for (Object* o : movedObjects_) collectBelow(*o);
    // In entry order, as a visit of every collider would go, so that the tree comes out the same.
    std::sort(dirty_.begin(), dirty_.end());
    dirty_.erase(std::unique(dirty_.begin(), dirty_.end()), dirty_.end());
    for (const int i : dirty_) resync(static_cast<std::size_t>(i), testAt);
    dirty_.clear();
  }

  // The collider's numbers were set in code.
  void shapeChanged(int entry) {
    entries_[static_cast<std::size_t>(entry)].pending = true;
    dirty_.push_back(entry);
  }

  const PhysicsStats& stats() const { return stats_; }

  void hooksAdded(Object& o) override {
    if (auto it = firstOnObject_.find(&o); it != firstOnObject_.end())
      for (int i = it->second - 1; i >= 0; i = entries_[static_cast<std::size_t>(i)].nextOnObject)
        entries_[static_cast<std::size_t>(i)].hooks = o.hooks();
  }

  void add(Collider& c) {
    if (c.entry_ >= 0) return;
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
    e.shape = c.worldShape();
    e.params = c.params();
    e.hooks = c.object().hooks();
    int& first = firstOnObject_[&c.object()];
    e.nextOnObject = first == 0 ? -1 : first - 1;
    first = index + 1;
    c.object().countColliders(1);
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
    c.entry_ = index;
  }

  // Ends the collider's contacts without a leave.
  void remove(Collider& c) {
    if (c.entry_ < 0) return;
    const int index = c.entry_;
    c.entry_ = -1;
    Entry& e = entries_[static_cast<std::size_t>(index)];
    if (e.proxy != kNullProxy) tree_.remove(e.proxy);
    unlinkFromObject(c.object(), index);
    c.object().countColliders(-1);
    // A pending look at it would find the entry empty, or a later collider in it: both harmless.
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
    Shape moved;
    tree_.rayCast(ray, [&](ProxyId proxy, const TreeRay& clipped) -> float {
      const int index = static_cast<int>(tree_.userData(proxy));
      Entry& e = entries_[static_cast<std::size_t>(index)];
      Collider* c = e.collider.get();
      if (!c || !c->enabled() || !c->object().shown()) return clipped.maxDistance;
      if (!(def.layerMask & (1 << c->object().layer()))) return clipped.maxDistance;
      // The exact test uses the collider as it stands now: as last looked at, unless it changed since.
      const bool current = !e.pending && !c->object().movedSinceTaken();
      const Shape& shape = current ? e.shape : (moved = c->worldShape());
      const auto d = platform::raycast(shape, def.origin, dir, clipped.maxDistance);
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
    int nextOnObject = -1;  // the next entry of a collider on the same object
    unsigned hooks = 0;     // its object's, kept up to date by hooksAdded
    bool pending = false;   // its numbers were set since it was last looked at
  };

  // The entries of the colliders on `o` and on everything below it.
  void collectBelow(const Object& o) {
    if (o.collidersBelow() == 0) return;
    if (auto it = firstOnObject_.find(&o); it != firstOnObject_.end())
      for (int i = it->second - 1; i >= 0; i = entries_[static_cast<std::size_t>(i)].nextOnObject) dirty_.push_back(i);
    for (std::size_t k = 0; k < o.childCount(); ++k) collectBelow(*o.child(k));
  }

  void unlinkFromObject(const Object& o, int index) {
    auto it = firstOnObject_.find(&o);
    if (it == firstOnObject_.end()) return;
    const int next = entries_[static_cast<std::size_t>(index)].nextOnObject;
    if (it->second - 1 == index) {
      if (next < 0)
        firstOnObject_.erase(it);
      else
        it->second = next + 1;
      return;
    }
    for (int i = it->second - 1; i >= 0; i = entries_[static_cast<std::size_t>(i)].nextOnObject) {
      int& link = entries_[static_cast<std::size_t>(i)].nextOnObject;
      if (link == index) {
        link = next;
        return;
      }
    }
  }

  void resync(std::size_t i, std::uint64_t testAt) {
    Entry& e = entries_[i];
    Collider* c = e.collider.get();
    if (!c) return;
    e.pending = false;
    ++stats_.posesRead;
    const Pose p = poseOf(c->object());
    const Collider::Params params = c->params();
    if (samePose(p, e.pose) && params == e.params) return;
    e.params = params;
    const Vec3 displacement = p.position - e.pose.position;
    e.pose = p;
    e.shape = c->worldShape();
    const Aabb box = boundsOf(e.shape);
    if (!finite(box)) return;  // a broken transform keeps the collider where it last was
    // Re-inserted (and so reported with new pairs) only when it leaves its fat box.
    if (tree_.move(e.proxy, box, finite(displacement) ? displacement : Vec3(0))) {
      refitAt_[i] = testAt;
      ++stats_.reinserted;
    }
    movedAt_[i] = testAt;
  }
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
    merged_.clear();
    if (fresh_.empty()) {
      merged_.swap(candidates_);  // the common still step: nothing new to merge
    } else {
      std::sort(fresh_.begin(), fresh_.end(), [](auto& x, auto& y) { return x.key < y.key; });
      std::merge(candidates_.begin(), candidates_.end(), fresh_.begin(), fresh_.end(), std::back_inserter(merged_),
                 [](auto& x, auto& y) { return x.key < y.key; });
    }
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
      // Stay goes out every step of a contact, so it is only queued where a component listens.
      if (c.touching && ((ea.hooks | eb.hooks) & kHookTriggerStay))
        events_.push_back({c.key, Event::Stay, ea.collider, eb.collider});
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
    const unsigned hook = ev == Event::Enter ? kHookTriggerEnter : ev == Event::Stay ? kHookTriggerStay : kHookTriggerExit;
    for (std::size_t i = 0; i < o->components().size(); ++i) {
      Component& comp = *o->components()[i];
      // Most components (colliders, meshes) have no contact callbacks: nothing to call.
      if (const ClassInfo* cls = comp.classOrNull(); cls && !(cls->hooks & hook)) continue;
      Collider* c = other.get();
      if (!c || c->object().dying()) return;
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
  std::vector<Candidate> candidates_;  // sorted by key
  // Per entry, the last step in which it moved and in which its fat box changed.
  std::vector<std::uint64_t> movedAt_, refitAt_;
  std::vector<Candidate> fresh_, merged_;
  std::vector<PendingEvent> events_;
  std::vector<ProxyPair> pairs_;
  std::vector<Ref<Rigidbody>> bodies_;
  // Collider entries by object, as 1 + the first entry's index (the rest chained through the entries).
  std::unordered_map<const Object*, int> firstOnObject_;
  std::vector<Object*> movedObjects_;
  std::vector<int> dirty_;  // entries to look at in the next sync
  PhysicsStats stats_;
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

PhysicsStats physicsStats(App& app) { return worldOf(app).stats(); }

void Collider::onEnable() { worldOf(app()).add(*this); }
void Collider::shapeChanged() {
  if (entry_ >= 0) worldOf(app()).shapeChanged(entry_);
}
void Collider::onDisable() { worldOf(app()).remove(*this); }
void Rigidbody::onEnable() { worldOf(app()).addBody(*this); }
void Rigidbody::onDisable() { worldOf(app()).removeBody(*this); }

}  // namespace sk::platform
