// The app's objects: making, copying, finding and asking for the removal of objects and templates.
#include <algorithm>

#include "platform/core/app.h"

namespace sk::platform {

// Makes objects and answers searches for them. newObject returns an object with a slot and a
// serial but no owner, and the caller must store it: createObject and instantiate pass theirs to
// makeLive, which puts them in the scene, while createTemplate keeps its own in templates_, out of
// reach of the searches by tag and path. destroy only notes a time, and the object stays live
// until removeDue finds that time reached. Tag searches read byTag_, whose lists hold hidden
// objects too, so the finders filter by shown_.
Object& App::newObject(std::string name) {
  auto* o = new Object(*this, std::move(name));
  o->slot_ = {&slots_, slots_.acquire(o)};
  o->serial_ = nextSerial_++;
  return *o;
}

Object& App::createObject(std::string name, Object* parent) {
  Object& o = newObject(std::move(name));
  if (parent) {
    o.parent_ = parent;
    parent->children_.push_back(&o);
  }
  std::vector<std::unique_ptr<Object>> tree;
  tree.emplace_back(&o);
  makeLive(tree, true);
  return o;
}

Object& App::createTemplate(std::string name) {
  Object& o = newObject(std::move(name));
  o.template_ = true;
  templates_.emplace_back(&o);
  return o;
}

Object& App::createTemplateChild(Object& parent, std::string name) {
  // A child is owned by templates_ as well, and its parent holds just a bare pointer. That is why
  // templateNamed passes over entries that have a parent.
  Object& o = createTemplate(std::move(name));
  o.parent_ = &parent;
  parent.children_.push_back(&o);
  return o;
}

Object* App::templateNamed(std::string_view name) const {
  for (auto& t : templates_)
    if (!t->parent_ && t->name_ == name) return t.get();
  return nullptr;
}

void App::attachComponent(Object& o, Component& c) {
  c.internal_.app = this;
  c.internal_.object = &o;
  if (!c.internal_.cls) c.internal_.cls = classes_.find(typeid(c));
  assert(c.internal_.cls && "component class not registered");
  c.slot_ = {&slots_, slots_.acquire(&c)};
  if (!o.live_) return;
  structureChanged();
  addBehaviour(c);
  if (o.shown_) runCreateCallbacks(c);
}

namespace {
// Redirects pointers from the source tree to its copy. A pointer to something outside the tree is
// not in the maps and comes back unchanged, so the copy shares it with the source.
class CopyRemap final : public RemapContext {
 public:
  std::unordered_map<Object*, Object*> objects;
  std::unordered_map<Component*, Component*> components;
  Object* mapObject(Object* o) const override {
    auto it = objects.find(o);
    return it == objects.end() ? o : it->second;
  }
  Component* mapComponent(Component* c) const override {
    auto it = components.find(c);
    return it == components.end() ? c : it->second;
  }
};
}  // namespace

Object& App::instantiate(const Object& source, const CopyDef& def) {
  CopyRemap remap;
  std::vector<std::unique_ptr<Object>> tree;
  // Pre-order copy of the whole tree.
  auto copy = [&](auto& self, const Object& src, Object* parent) -> Object* {
    Object& o = newObject(src.name_);
    tree.emplace_back(&o);
    o.tag_ = src.tag_;
    o.layer_ = src.layer_;
    o.active_ = src.active_;
    o.localPosition_ = src.localPosition_;
    o.localRotation_ = src.localRotation_;
    o.localScale_ = src.localScale_;
    if (parent) {
      o.parent_ = parent;
      parent->children_.push_back(&o);
    }
    remap.objects[const_cast<Object*>(&src)] = &o;
    for (auto& c : src.components_) {
      std::unique_ptr<Component> cc = c->internal_.cls->clone(*c);
      cc->internal_.cls = c->internal_.cls;
      cc->internal_.app = this;
      cc->internal_.object = &o;
      cc->slot_ = {&slots_, slots_.acquire(cc.get())};
      remap.components[c.get()] = cc.get();
      o.components_.push_back(std::move(cc));
    }
    for (Object* ch : src.children_) self(self, *ch, &o);
    return &o;
  };
  // Copied without a parent even when def names one: if that parent lay inside the source, linking
  // first would make the recursion walk into its own copy.
  Object* root = copy(copy, source, nullptr);
  root->name_ = source.name_ + "(Clone)";
  root->localPosition_ = def.position ? *def.position : source.position();
  root->localRotation_ = def.rotation ? glm::normalize(*def.rotation) : source.rotation();
  root->localScale_ = source.lossyScale();
  // Under a parent the source's local values are used as they are; without one the copy takes what
  // position(), rotation() and lossyScale() report. A position given in def goes into the local
  // field either way, so here it is relative to the parent.
  if (def.parent) {
    root->parent_ = def.parent;
    def.parent->children_.push_back(root);
    if (!def.position) root->localPosition_ = source.localPosition_;
    if (!def.rotation) root->localRotation_ = source.localRotation_;
    root->localScale_ = source.localScale_;
  }
  // A field may point to a node copied later, so remapping waits for the whole tree, and it must
  // be done before makeLive lets onCreate read the fields.
  for (auto& [from, to] : remap.components)
    for (const FieldInfo& f : to->internal_.cls->fields)
      if (f.remap) f.remap(to, remap);
  makeLive(tree, true);
  return *root;
}

void App::destroy(Object& obj, float delay) {
  if (!obj.live_) {
    log_.write("cannot remove \"" + obj.name_ + "\": it is not part of the scene");
    return;
  }
  const double at = gameClock_ + std::max(0.0, static_cast<double>(delay));
  // Below zero means not asked yet, so an object is listed once, and the earliest time wins: delay
  // 5 at clock 10 gives 15, delay 2 at clock 11 brings it down to 13, and a delay of 9 after that
  // changes nothing.
  if (obj.removeAt_ < 0) removals_.push_back(&obj);
  if (obj.removeAt_ < 0 || at < obj.removeAt_) obj.removeAt_ = at;
}

Component* App::componentAt(std::uint32_t index, std::uint32_t generation) const {
  // Objects and components share one slot table and the cast is unchecked, so the index must have
  // come from a component.
  return static_cast<Component*>(slots_.get(index, generation));
}

// --- searches -----------------------------------------------------------------------------------

namespace {
const std::vector<Object*> kNoObjects;
}

// Objects are made live in creation order, so each tag's list stays in that order by appending; a
// retagged object goes in by its serial.
void App::retag(Object& o, const std::string& newTag) {
  // o.tag_ must still hold the old tag here; this method does not set the new one.
  auto& old = byTag_[o.tag_];
  old.erase(std::remove(old.begin(), old.end(), &o), old.end());
  auto& list = byTag_[newTag];
  list.insert(std::upper_bound(list.begin(), list.end(), &o,
                               [](const Object* a, const Object* b) { return a->serial_ < b->serial_; }),
              &o);
}

const std::vector<Object*>& App::taggedObjects(std::string_view tag) const {
  auto it = byTag_.find(std::string(tag));
  return it == byTag_.end() ? kNoObjects : it->second;
}

Object* App::findWithTag(std::string_view tag) const {
  for (Object* o : taggedObjects(tag))
    if (o->shown_) return o;
  return nullptr;
}

std::vector<Object*> App::findAllWithTag(std::string_view tag) const {
  std::vector<Object*> out;
  for (Object* o : taggedObjects(tag))
    if (o->shown_) out.push_back(o);
  return out;
}

std::size_t App::countWithTag(std::string_view tag) const {
  std::size_t n = 0;
  for (Object* o : taggedObjects(tag))
    if (o->shown_) ++n;
  return n;
}

Object* App::findObject(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (auto& o : objects_) {
    if (o->parent_ || o->name_ != first) continue;
    if (slash == std::string_view::npos) return o.get();
    // Roots may share a name, so when this one lacks the rest of the path the next is tried.
    if (Object* f = o->find(path.substr(slash + 1))) return f;
  }
  return nullptr;
}

}  // namespace sk::platform
