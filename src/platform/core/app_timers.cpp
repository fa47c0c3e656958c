// Timed actions and routines: both wait on the game clock in one heap, so that what falls due in
// one frame runs in the order it fell due.
#include <algorithm>
#include <cmath>

#include "platform/core/app.h"
#include "platform/core/internal/schedule.h"

namespace sk::platform {

using internal::Timer;
using internal::TimerKey;
using internal::TimerLater;
using internal::RoutineSlot;
using internal::kDueSlack;

// Runs timed actions and routine wake-ups from one heap ordered by due time. schedule and
// resumeAfter push timers; runTimers pops those that are due and calls the action or resumes the
// routine. cancel and stopRoutine do not search the heap: they raise a generation number, and a
// timer carrying an older one is dropped when its turn comes. A routine runs from one wait to the
// next inside resumeRoutine, which passes it to finishRoutine once it is done or has been asked to
// stop.
Component::Internal::ActionSchedules* App::schedulesOf(const Component& c, int actionId, bool create) {
  auto& list = const_cast<Component&>(c).internal_.schedules;
  for (auto& s : list)
    if (s.action == actionId) return &s;
  if (!create) return nullptr;
  list.push_back({actionId, 0, 0});
  return &list.back();
}

void App::schedule(Component& c, int actionId, double delay, double period, Value arg) {
  auto* s = schedulesOf(c, actionId, true);
  ++s->pending;
  Timer t;
  // A negative delay counts as 0. An infinite or NaN one is put 1e30 ahead, which in practice
  // never comes.
  t.due = gameClock_ + (std::isfinite(delay) ? std::max(0.0, delay) : 1e30);
  t.seq = schedule_->seq++;
  t.frameAsked = frameCount_;
  t.compIndex = c.slot_.index;
  t.compGeneration = slots_.generation(c.slot_.index);
  t.actionId = actionId;
  t.routineIndex = t.routineGeneration = 0;
  t.cancelGeneration = s->generation;
  t.period = period;
  t.arg = std::move(arg);
  schedule_->push(std::move(t));
}

void App::cancel(Component& c, int actionId) {
  if (auto* s = schedulesOf(c, actionId, false)) {
    // Timers queued before this carry the old generation and are skipped by runTimers; one
    // scheduled afterwards carries the new one and runs.
    ++s->generation;
    s->pending = 0;
  }
}

bool App::pending(const Component& c, int actionId) const {
  auto* s = const_cast<App*>(this)->schedulesOf(c, actionId, false);
  return s && s->pending > 0;
}

bool App::callAction(Component& c, std::string_view action, const Value& arg) {
  const int id = c.internal_.cls->actionId(action);
  if (id < 0) {
    log_.write(c.typeName() + ": no action named \"" + std::string(action) + "\"");
    return false;
  }
  c.internal_.cls->actions[static_cast<std::size_t>(id)].call(c, arg);
  return true;
}

void App::runTimers() {
  while (!schedule_->timers.empty() && schedule_->timers.front().due <= gameClock_ + kDueSlack) {
    std::pop_heap(schedule_->timers.begin(), schedule_->timers.end(), TimerLater{});
    const TimerKey key = schedule_->timers.back();
    schedule_->timers.pop_back();
    Timer& t = schedule_->records[key.record];
    // Anything scheduled during this frame runs in a later frame at the earliest.
    if (t.frameAsked == frameCount_) {
      // Set aside until the loop ends: put straight back, it would be due again at once and the
      // loop would never finish.
      schedule_->deferred.push_back(key);
      continue;
    }
    schedule_->freeRecords.push_back(key.record);  // the record stays readable until the next push
    if (t.actionId < 0) {
      const std::uint32_t ri = t.routineIndex;
      if (ri < schedule_->routines.size() && schedule_->routines[ri].generation == t.routineGeneration && schedule_->routines[ri].handle)
        resumeRoutine(ri);
      continue;
    }
    // Whether the component is shown or switched on is not asked, so timed actions run on hidden
    // components too.
    Component* c = componentAt(t.compIndex, t.compGeneration);
    if (!c) continue;
    auto* s = schedulesOf(*c, t.actionId, false);
    if (!s || s->generation != t.cancelGeneration) continue;
    --s->pending;
    const ActionInfo& action = c->internal_.cls->actions[static_cast<std::size_t>(t.actionId)];
    // Moved out of the record now, since the push below may reuse it.
    Value arg = std::move(t.arg);
    if (t.period >= 0) {
      // Re-armed before the call, so that the action may cancel itself.
      Timer next = t;
      next.arg = arg;
      next.seq = schedule_->seq++;
      // A period this short means once per frame: stamped with this frame, the timer is deferred
      // to a later one. A longer period counts from the last due time, not from the clock, so a
      // late frame catches up: period 0.5, due 1.0 and clock 2.2 give calls for 1.0, 1.5 and 2.0,
      // and the next is due at 2.5.
      if (t.period < 1e-4) {
        next.due = gameClock_;
        next.frameAsked = frameCount_;
      } else {
        next.due = t.due + t.period;
      }
      ++s->pending;
      schedule_->push(std::move(next));
    }
    action.call(*c, arg);
  }
  for (const TimerKey& k : schedule_->deferred) {
    schedule_->timers.push_back(k);
    std::push_heap(schedule_->timers.begin(), schedule_->timers.end(), TimerLater{});
  }
  schedule_->deferred.clear();
}

// --- routines -----------------------------------------------------------------------------------

RoutineId App::startRoutine(Component& owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return {};
  if (!owner.internal_.object || !owner.internal_.object->shown_ || owner.internal_.dying) {
    log_.write(owner.typeName() + ": a routine cannot start on a hidden object");
    h.destroy();
    return {};
  }
  std::uint32_t index;
  if (!schedule_->freeRoutines.empty()) {
    index = schedule_->freeRoutines.back();
    schedule_->freeRoutines.pop_back();
  } else {
    index = static_cast<std::uint32_t>(schedule_->routines.size());
    schedule_->routines.push_back({});
  }
  RoutineSlot& r = schedule_->routines[index];
  r.handle = h;
  r.ownerIndex = owner.slot_.index;
  r.ownerGeneration = slots_.generation(owner.slot_.index);
  r.running = false;
  r.stopRequested = false;
  h.promise().app = this;
  h.promise().index = index;
  // Noted before the first run, which happens right here and may already end the routine and raise
  // the slot's generation; the id then reads as not running.
  const RoutineId id{index, r.generation};
  resumeRoutine(index);
  return id;
}

void App::resumeRoutine(std::uint32_t index) {
  Routine::Handle h = schedule_->routines[index].handle;
  // Destroying a coroutine that is not suspended is undefined, so while this is set stopRoutine
  // only leaves a request, carried out once resume() has returned.
  schedule_->routines[index].running = true;
  h.resume();
  schedule_->routines[index].running = false;  // the table may have grown: index again
  if (h.done() || schedule_->routines[index].stopRequested) finishRoutine(index);
}

void App::finishRoutine(std::uint32_t index) {
  RoutineSlot& r = schedule_->routines[index];
  Routine::Handle h = r.handle;
  // The slot is emptied and its generation raised before destroy(), because destructors of the
  // routine's locals may call back into the app.
  r.handle = {};
  ++r.generation;
  r.stopRequested = false;
  auto waiters = std::move(r.waiters);
  r.waiters.clear();
  schedule_->freeRoutines.push_back(index);
  if (h) h.destroy();
  for (auto [wi, wg] : waiters) {
    Timer t{};
    t.due = gameClock_;
    t.seq = schedule_->seq++;
    // Frame 0 gets past the same-frame check in runTimers, so a waiter can go on in the very frame
    // in which the other routine finished or was stopped.
    t.frameAsked = 0;
    t.actionId = -1;
    t.routineIndex = wi;
    t.routineGeneration = wg;
    schedule_->push(std::move(t));
  }
}

void App::stopRoutine(RoutineId id) {
  if (id.index >= schedule_->routines.size()) return;
  RoutineSlot& r = schedule_->routines[id.index];
  if (!r.handle || r.generation != id.generation) return;
  if (r.running)
    r.stopRequested = true;
  else
    finishRoutine(id.index);
}

void App::stopRoutines(Component& owner) {
  for (std::uint32_t i = 0; i < schedule_->routines.size(); ++i) {
    RoutineSlot& r = schedule_->routines[i];
    if (r.handle && r.ownerIndex == owner.slot_.index &&
        r.ownerGeneration == slots_.generation(owner.slot_.index))
      stopRoutine({i, r.generation});
  }
}

bool App::routineRunning(RoutineId id) const {
  return id.index < schedule_->routines.size() && schedule_->routines[id.index].handle && schedule_->routines[id.index].generation == id.generation;
}

void App::resumeAfter(Routine::Handle h, double delay) {
  const std::uint32_t index = h.promise().index;
  Timer t{};
  t.due = gameClock_ + (std::isfinite(delay) ? std::max(0.0, delay) : 1e30);
  t.seq = schedule_->seq++;
  // With a delay of 0 the timer is due at once, but this stamp holds it back until a later frame;
  // NextFrame relies on that.
  t.frameAsked = frameCount_;
  t.actionId = -1;
  t.routineIndex = index;
  t.routineGeneration = schedule_->routines[index].generation;
  schedule_->push(std::move(t));
}

bool App::waitForRoutine(Routine::Handle waiter, std::uint32_t index, std::uint32_t generation) {
  // Returning false from await_suspend tells the coroutine not to suspend, so waiting for a
  // routine that has already ended goes straight on.
  if (index >= schedule_->routines.size() || !schedule_->routines[index].handle || schedule_->routines[index].generation != generation)
    return false;
  const std::uint32_t wi = waiter.promise().index;
  schedule_->routines[index].waiters.emplace_back(wi, schedule_->routines[wi].generation);
  return true;
}

void WaitSeconds::await_suspend(Routine::Handle h) const { h.promise().app->resumeAfter(h, seconds); }
void NextFrame::await_suspend(Routine::Handle h) const { h.promise().app->resumeAfter(h, 0); }
bool WaitRoutine::await_suspend(Routine::Handle h) const {
  return h.promise().app->waitForRoutine(h, index, generation);
}

std::size_t App::pendingTimedActions() const {
  // Counts the records in use, which include routine waits, and cancelled actions until their time
  // comes up.
  return schedule_->records.size() - schedule_->freeRecords.size();
}

std::size_t App::runningRoutines() const {
  return schedule_->routines.size() - schedule_->freeRoutines.size();
}

}  // namespace sk::platform
