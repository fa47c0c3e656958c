/*
 * Forwards a component's requests to the app that owns it: switching on or off, timed actions and
 * routines. Action names become ids through the class table, and the app schedules, cancels and
 * looks up by id. Scheduling and routine calls need an attached component, since its app and class
 * pointers are null until then.
 */
#include "platform/core/component.h"

#include "platform/core/app.h"

namespace sk::platform {

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Before attachment only the flag changes, as there is no app to tell.
  if (internal_.app && internal_.object) internal_.app->componentEnabledChanged(*this);
}

bool Component::activeAndEnabled() const { return enabled_ && internal_.object && internal_.object->shown(); }

ObjectRef Component::objectRef() const { return ObjectRef(internal_.object); }

const std::string& Component::typeName() const { return internal_.cls->name; }

void Component::invoke(const std::string& action, float delay, Value arg) {
  const int id = internal_.cls->actionId(action);
  // A negative id must not reach the schedule, where −1 marks a routine resumption.
  if (id < 0) {
    internal_.app->log().write(typeName() + ": no action named \"" + action + "\" to schedule");
    return;
  }
  // The negative period makes the timer fire once.
  internal_.app->schedule(*this, id, delay, -1, std::move(arg));
}

void Component::invokeRepeating(const std::string& action, float delay, float period, Value arg) {
  const int id = internal_.cls->actionId(action);
  if (id < 0) {
    internal_.app->log().write(typeName() + ": no action named \"" + action + "\" to schedule");
    return;
  }
  internal_.app->schedule(*this, id, delay, period, std::move(arg));
}

void Component::cancelInvoke(const std::string& action) {
  const int id = internal_.cls->actionId(action);
  if (id >= 0) internal_.app->cancel(*this, id);
}

bool Component::isInvoking(const std::string& action) const {
  const int id = internal_.cls->actionId(action);
  return id >= 0 && internal_.app->pending(*this, id);
}

RoutineId Component::startRoutine(Routine routine) { return internal_.app->startRoutine(*this, std::move(routine)); }

void Component::stopRoutine(RoutineId id) { internal_.app->stopRoutine(id); }

void Component::stopAllRoutines() { internal_.app->stopRoutines(*this); }

}  // namespace sk::platform
