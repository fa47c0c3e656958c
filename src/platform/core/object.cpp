/*
 * Keeps a tree of objects that store only local transforms; world values are worked out on demand
 * by walking the parent chain. Setters of world values convert through that chain to local ones
 * and then mark the object moved. Once an object is live, changes of tag, active flag and parent
 * are also passed to the app; before that they are just stored. Each object stores a collider
 * count for its whole subtree, so reparenting must correct both ancestor chains.
 */
#include "platform/core/object.h"

#include <algorithm>

#include "platform/core/app.h"

namespace sk::platform {

Object::~Object() = default;

void Object::setTag(std::string t) {
  if (t == tag_) return;
  // Must run before the assignment: during the call tag() still gives the old tag, while t holds
  // the new one.
  if (live_) app_->retag(*this, t);
  tag_ = std::move(t);
}

void Object::setLayer(int layer) { layer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer); }

void Object::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  if (live_) app_->objectShownChanged(*this);
}

void Object::refreshShown(bool parentShown) {
  // An object that is not live passes false down, so its whole subtree is hidden whatever flags
  // the children have. A root is shown only if the caller passes true.
  shown_ = live_ && active_ && parentShown;
  for (Object* c : children_) c->refreshShown(shown_);
}

// Call it through markMoved(), whose test of moved_ keeps the object from being listed twice.
// Descendants are not listed; movedSinceTaken() finds them by looking up the chain.
void Object::markMovedSlow() {
  moved_ = true;
  app_->moved_.push_back(this);
}

void Object::destroy(float delay) { app_->destroy(*this, delay); }

// A negative removeAt_ (it starts at -1) means that no removal was asked for.
bool Object::dying() const { return removeAt_ >= 0 && app_->removalDue(removeAt_); }

void Object::dontDestroyOnLoad() {
  if (parent_) setParent(nullptr);
  survives_ = true;
}

// --- transform ---

Vec3 Object::position() const {
  if (!parent_) return localPosition_;
  return parent_->transformPoint(localPosition_);
}

Quat Object::rotation() const {
  Quat q = localRotation_;
  for (const Object* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
  return q;
}

Vec3 Object::lossyScale() const {
  Vec3 s = localScale_;
  // A plain product per axis that ignores the rotations in between, so it is only approximate when
  // a rotated child sits under an unevenly scaled parent.
  for (const Object* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

Vec3 Object::transformPoint(Vec3 local) const {
  Vec3 p = local;
  // Scale, then rotation, then position, from the innermost object outwards. With scale 2, no
  // rotation and position (5, 0, 0), the local point (1, 0, 0) becomes (7, 0, 0).
  for (const Object* o = this; o; o = o->parent_) p = o->localPosition_ + o->localRotation_ * (o->localScale_ * p);
  return p;
}

Vec3 Object::inverseTransformPoint(Vec3 world) const {
  // The recursion reaches the root first, so the outermost transform is undone first, the reverse
  // of transformPoint().
  const Vec3 inParent = parent_ ? parent_->inverseTransformPoint(world) : world;
  const Vec3 d = glm::inverse(localRotation_) * (inParent - localPosition_);
  // An axis scaled to 0 has no inverse; 0 keeps infinities and NaN from a division by zero out of
  // the stored transform.
  auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  return {safeDiv(d.x, localScale_.x), safeDiv(d.y, localScale_.y), safeDiv(d.z, localScale_.z)};
}

void Object::setPosition(Vec3 world) {
  localPosition_ = parent_ ? parent_->inverseTransformPoint(world) : world;
  markMoved();
}

void Object::setRotation(Quat world) {
  world = glm::normalize(world);
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world;
  markMoved();
}

void Object::translate(Vec3 d, Space space) {
  setPosition(position() + (space == Space::Self ? rotation() * d : d));
}

void Object::rotate(Vec3 euler, Space space) {
  const Quat q = quatFromEuler(euler);
  if (space == Space::Self) {
    // On the right, q turns about the object's own axes; on the left, as in the other branch,
    // about the world's.
    localRotation_ = glm::normalize(localRotation_ * q);
    markMoved();
  } else {
    setRotation(q * rotation());
  }
}

void Object::lookAt(Vec3 target, Vec3 up) {
  const Vec3 dir = target - position();
  // Written as a negation so that a NaN length returns too. A direction parallel to up also leaves
  // the rotation alone, since it fixes no roll.
  if (!(glm::length(dir) > 1e-6f)) return;
  if (glm::length(glm::cross(glm::normalize(dir), glm::normalize(up))) < 1e-6f) return;
  setRotation(lookRotation(dir, up));
}

// --- hierarchy ---

void Object::setParent(Object* parent, bool keepWorld) {
  if (parent == parent_) return;
  for (Object* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a loop
  // Read before parent_ changes, because all three are computed through the old chain.
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // The old ancestors lose the count of the whole subtree and the new ones gain it; the object's
    // own count stays as it is.
    parent_->countColliders(-collidersBelow_);
  }
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    parent_->countColliders(collidersBelow_);
  }
  // The setters already convert through the new parent. Scale is divided out by hand: a world
  // scale of 2 under a parent scale of 4 is stored as 0.5.
  if (keepWorld) {
    setPosition(wp);
    setRotation(wr);
    const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
    auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
  }
  markMoved();  // its world placement now follows another chain
  if (live_) {
    app_->structureChanged();
    app_->objectShownChanged(*this);
  }
}

std::size_t Object::siblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<std::size_t>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

Object* Object::findChild(std::string_view name) const {
  for (Object* c : children_)
    if (c->name_ == name) return c;
  return nullptr;
}

Object* Object::find(std::string_view path) const {
  const Object* cur = this;
  while (!path.empty() && cur) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    // Empty parts are skipped, so "/A//B" finds the same object as "A/B", and an empty path gives
    // this object itself.
    if (!part.empty()) cur = cur->findChild(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Object*>(cur);
}

std::string Object::path() const {
  std::string p = name_;
  for (const Object* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
  return p;
}

Object* Object::root() {
  Object* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

// --- components ---

Component& Object::attach(std::unique_ptr<Component> c) {
  Component& ref = *c;
  components_.push_back(std::move(c));
  app_->attachComponent(*this, ref);
  return ref;
}

bool Object::sendMessage(std::string_view action, const Value& arg) {
  bool any = false;
  // Index loop: a handler may add components to this object.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    // Refers to the component, not to its slot in the vector, so it stays valid if a handler's
    // addition makes the vector reallocate. The added component gets the message too.
    Component& c = *components_[i];
    const ClassInfo* cls = c.internal_.cls;
    if (!cls) continue;
    const int id = cls->actionId(action);
    if (id < 0) continue;
    any = true;
    cls->actions[static_cast<std::size_t>(id)].call(c, arg);
  }
  return any;
}

}  // namespace sk::platform
