// Components: the behaviour attached to scene objects.
//
// Lifecycle, in the order the callbacks can first run for one component:
//   onCreate  – when its object is created or loaded, if shown; otherwise the first time it is shown
//   onEnable  – each time it becomes enabled and shown
//   onStart   – once, at the start of the first frame after creation in which it is enabled and shown
//   onUpdate  – every frame;  onLateUpdate – every frame, after every onUpdate of the frame
//   onDisable, onDestroy
// A switched-off component gets no lifecycle, update or trigger callbacks; its timed actions still
// fire and its routines go on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/value.h"

namespace sk::platform {

class App;
class Object;
class Collider;
class ClassInfo;
class Routine;
struct RoutineId {
  std::uint32_t index = 0, generation = 0;
};

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  // Copies keep the settings (enabled and the fields of the class), never the identity or state.
  Component(const Component& o) : enabled_(o.enabled_) {}
  Component& operator=(const Component&) = delete;

  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onStart() {}
  virtual void onUpdate() {}
  virtual void onLateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onFocus(bool) {}
  virtual void onPause(bool) {}

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled and on a shown object.
  bool activeAndEnabled() const;

  App& app() const { return *internal_.app; }
  Object& object() const { return *internal_.object; }
  ObjectRef objectRef() const;
  const ClassInfo& classInfo() const { return *internal_.cls; }
  const std::string& typeName() const;

  // Timed actions by name (see App for the rules).
  void invoke(const std::string& action, float delay, Value arg = {});
  void invokeRepeating(const std::string& action, float delay, float period, Value arg = {});
  void cancelInvoke(const std::string& action);
  bool isInvoking(const std::string& action) const;
  // Runs a routine at once up to its first wait.
  RoutineId startRoutine(Routine routine);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();

  const SlotInfo& slotInfo() const { return slot_; }
  // Whether the component belongs to an app yet (a bare `new` one does not).
  bool attached() const { return internal_.app != nullptr; }
  // Its class table, or null before the component is attached.
  const ClassInfo* classOrNull() const { return internal_.cls; }

  // Engine bookkeeping: the app, the scene loader and objects keep it; game code never sees it.
  struct Internal {
    App* app = nullptr;
    Object* object = nullptr;
    const ClassInfo* cls = nullptr;
    bool created = false;    // onCreate has run
    bool notified = false;   // onEnable ran last (not onDisable)
    bool started = false;
    bool startQueued = false;
    bool dying = false;
    bool runnable = false;  // started, enabled and shown: gets onUpdate/onLateUpdate
    struct ActionSchedules {
      std::int32_t action;
      std::uint32_t generation;  // bumped by a cancel, which drops every older schedule
      std::uint32_t pending;
    };
    std::vector<ActionSchedules> schedules;
  };

 private:
  friend class App;
  friend class Object;
  friend class SceneBuilder;
  SlotInfo slot_;
  Internal internal_;
  bool enabled_ = true;
};

}  // namespace sk::platform
