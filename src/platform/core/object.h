// Scene objects: name, tag, layer, active flag, transform with a parent chain, children, components.
//
// "Shown" means active in the hierarchy: the object and all its ancestors are active. Show and hide
// set the object's own flag. Objects are owned by their app; other code keeps them through handles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/value.h"

namespace sk::platform {

enum class Space { Self, World };

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object();

  App& app() const { return *app_; }
  ObjectRef ref() { return ObjectRef(this); }
  // Unique in the app run and never reused, fixed for the object's life: what dumps and scripts
  // name an object by when several share a path.
  std::uint64_t id() const { return serial_; }
  const SlotInfo& slotInfo() const { return slot_; }

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t);
  bool compareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int layer);

  bool activeSelf() const { return active_; }
  bool shown() const { return shown_; }
  void setActive(bool active);
  bool isTemplate() const { return template_; }
  // Taken out at the end of this frame (it still answers until then). A removal asked with a delay
  // counts only once its time has come.
  bool dying() const;
  // Removal at the end of the first frame by which `delay` seconds of game time have passed.
  void destroy(float delay = 0);
  void dontDestroyOnLoad();
  bool survivesSceneLoad() const { return survives_; }

  // --- transform ---
  // Every setter marks the object moved (see App::takeMovedObjects), so that physics looks only at
  // what moved since its last step.
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p) {
    localPosition_ = p;
    markMoved();
  }
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat q) {
    localRotation_ = glm::normalize(q);
    markMoved();
  }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) {
    localScale_ = s;
    markMoved();
  }
  Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
  void setLocalEulerAngles(Vec3 e) {
    localRotation_ = quatFromEuler(e);
    markMoved();
  }

  Vec3 position() const;
  void setPosition(Vec3 world);
  Quat rotation() const;
  void setRotation(Quat world);
  Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
  void setEulerAngles(Vec3 e) { setRotation(quatFromEuler(e)); }
  Vec3 lossyScale() const;
  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  // Moves along the object's own axes (scale ignored) or the world's.
  void translate(Vec3 delta, Space space = Space::Self);
  // Turns by Euler angles about the object's own axes or the world's.
  void rotate(Vec3 euler, Space space = Space::Self);
  void lookAt(Vec3 target, Vec3 up = Vec3(0, 1, 0));
  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;

  // --- hierarchy ---
  Object* parent() const { return parent_; }
  // Keeps the world placement unless told otherwise. nullptr makes it a root.
  void setParent(Object* parent, bool keepWorld = true);
  std::size_t childCount() const { return children_.size(); }
  Object* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  std::size_t siblingIndex() const;
  // The first direct child of that name, hidden ones included.
  Object* findChild(std::string_view name) const;
  // Walks "/"-separated names from this object.
  Object* find(std::string_view path) const;
  // "Root/Child/Grandchild" from the scene's root (or the template's root).
  std::string path() const;
  Object* root();

  // --- components ---
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // The callbacks (ComponentHook bits) that its live components have of their own.
  unsigned hooks() const { return hooks_; }
  // Colliders in the physics world on this object or below it, so that physics skips a moved
  // subtree without any. The physics counts them in and out on the collider's own object.
  int collidersBelow() const { return collidersBelow_; }
  // Whether its transform or an ancestor's was set since the app's list of moved objects was taken.
  bool movedSinceTaken() const {
    for (const Object* o = this; o; o = o->parent_)
      if (o->moved_) return true;
    return false;
  }
  void countColliders(int delta) {
    for (Object* o = this; o; o = o->parent_) o->collidersBelow_ += delta;
  }
  template <class T>
  T* getComponent() const {
    for (auto& c : components_) {
      // A final class has no subclasses: comparing the exact type spares the cast's search.
      if constexpr (std::is_final_v<T>) {
        const Component& held = *c;
        if (typeid(held) == typeid(T)) return static_cast<T*>(c.get());
      } else if (auto* t = dynamic_cast<T*>(c.get())) {
        return t;
      }
    }
    return nullptr;
  }
  // This object first, then depth first. Hidden descendants are searched when `includeHidden`.
  template <class T>
  T* getComponentInChildren(bool includeHidden = false) const {
    if (auto* t = getComponent<T>()) return t;
    for (Object* ch : children_) {
      if (!includeHidden && !ch->active_) continue;
      if (auto* t = ch->getComponentInChildren<T>(includeHidden)) return t;
    }
    return nullptr;
  }
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeHidden = true) const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Object* ch : children_)
      if (includeHidden || ch->active_) ch->getComponentsInChildren<T>(out, includeHidden);
  }
  template <class T>
  T& addComponent() {
    return static_cast<T&>(attach(std::make_unique<T>()));
  }
  Component& attach(std::unique_ptr<Component> c);

  // A named message to every component of this object that declares an action of that name.
  // Returns whether any component had it.
  bool sendMessage(std::string_view action, const Value& arg = {});

  // Engine bookkeeping.
  struct Internal;

 private:
  friend class App;
  friend class SceneBuilder;
  explicit Object(App& app, std::string name) : app_(&app), name_(std::move(name)) {}
  void refreshShown(bool parentShown);
  // Puts a live object on the app's list of moved objects, once until the list is taken.
  void markMoved() {
    if (!moved_ && live_) markMovedSlow();
  }
  void markMovedSlow();

  App* app_;
  SlotInfo slot_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_ = true;
  bool shown_ = false;
  bool template_ = false;
  bool staged_ = false;  // built by a loader, not yet live
  bool survives_ = false;
  bool live_ = false;    // in the app's object list
  bool moved_ = false;   // on the app's list of moved objects
  unsigned hooks_ = 0;
  int collidersBelow_ = 0;
  double removeAt_ = -1;
  std::uint64_t serial_ = 0;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

// A template whose copies a field creates (by template name in scene files).
using TemplateRef = ObjectRef;

}  // namespace sk::platform
