// The lifecycle of components: onCreate, onEnable, onStart, show and hide, and removal at the end of
// the frame with onDisable and onDestroy.
#include <algorithm>
#include <unordered_set>

#include "platform/core/app.h"
#include "platform/core/internal/schedule.h"

namespace sk::platform {

// Carries components from their first callback to their last. makeLive enters a new tree into the
// app's lists and works out what is shown; runCreateCallbacks, objectShownChanged and
// componentEnabledChanged send onCreate, onEnable and onDisable, and fill the queue from which
// runStarts sends onStart. The created, notified, started and dying flags record each component's
// progress and change before the callback they stand for, so a callback that leads back here does
// not fire twice. removeDue gathers expired objects with their children, and removeBatch takes
// them out.
void App::makeLive(std::vector<std::unique_ptr<Object>>& tree, bool runCallbacks) {
  structureChanged();
  std::vector<Object*> order;
  for (auto& o : tree) {
    o->live_ = true;
    o->staged_ = false;
    o->template_ = false;
    order.push_back(o.get());
    byTag_[o->tag_].push_back(o.get());
    for (auto& c : o->components_) addBehaviour(*c);
    objects_.push_back(std::move(o));
  }
  tree.clear();
  for (Object* o : order)
    if (!o->parent_ || !o->parent_->live_ || std::find(order.begin(), order.end(), o->parent_) == order.end())
      o->refreshShown(o->parent_ ? o->parent_->shown_ : true);
  if (runCallbacks)
    for (Object* o : order) runCreateCallbacks(*o);
}

void App::runCreateCallbacks(Object& o) {
  // The size is read again on each turn because a callback may add components. If one hides the
  // object, the components not yet reached get their onCreate when it is next shown.
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    if (!o.shown_) return;
    runCreateCallbacks(*o.components_[i]);
  }
}

// onCreate the first time its object is shown, then onEnable if it is switched on.
void App::runCreateCallbacks(Component& c) {
  if (c.internal_.dying) return;
  Object& o = *c.internal_.object;
  if (!c.internal_.created) {
    c.internal_.created = true;
    c.onCreate();
  }
  // Tested after onCreate, which may have switched the component off or hidden its object. A
  // component that is switched off still gets onCreate.
  if (c.enabled() && o.shown_ && !c.internal_.notified) {
    c.internal_.notified = true;
    c.onEnable();
  }
  queueStart(c);
}

void App::objectShownChanged(Object& root) {
  // The old state of the whole subtree is noted before refreshShown overwrites it, so that
  // callbacks go just to objects whose state changed.
  std::vector<std::pair<Object*, bool>> before;
  auto collect = [&](auto& self, Object& o) -> void {
    before.emplace_back(&o, o.shown_);
    for (Object* c : o.children_) self(self, *c);
  };
  collect(collect, root);
  root.refreshShown(root.parent_ ? root.parent_->shown_ : true);
  bool anyHidden = false;
  for (auto& [o, was] : before) {
    if (o->shown_ == was) continue;
    for (auto& c : o->components_) refreshRunnable(*c);
    if (o->shown_) {
      runCreateCallbacks(*o);
    } else {
      anyHidden = true;
      for (std::size_t i = 0; i < o->components_.size(); ++i) {
        Component& c = *o->components_[i];
        if (c.internal_.notified) {
          c.internal_.notified = false;
          c.onDisable();
        }
      }
    }
  }
  if (!anyHidden) return;
  // Hiding stops the routines of every component that is no longer shown.
  for (std::uint32_t i = 0; i < schedule_->routines.size(); ++i) {
    internal::RoutineSlot& r = schedule_->routines[i];
    if (!r.handle) continue;
    Component* owner = componentAt(r.ownerIndex, r.ownerGeneration);
    // A routine that hides its own object is still executing here, so stopRoutine only flags it
    // and it ends at its next wait.
    if (owner && !owner->internal_.object->shown_) stopRoutine({i, r.generation});
  }
}

void App::componentEnabledChanged(Component& c) {
  Object& o = *c.internal_.object;
  if (!o.live_ || c.internal_.dying) return;
  refreshRunnable(c);
  if (c.enabled() && o.shown_ && !c.internal_.notified) {
    c.internal_.notified = true;
    c.onEnable();
    queueStart(c);
  } else if (!c.enabled() && c.internal_.notified) {
    // Switching a component off leaves its routines running; hiding its object is what stops them.
    c.internal_.notified = false;
    c.onDisable();
  }
}

void App::queueStart(Component& c) {
  if (c.internal_.started || c.internal_.startQueued) return;
  c.internal_.startQueued = true;
  startQueue_.push_back(&c);
}

void App::runStarts() {
  // The queue is swapped out first, so components queued by an onStart wait for the next call.
  std::vector<Component*> due;
  due.swap(startQueue_);
  for (Component* c : due) {
    // Cleared before the checks below, or a component skipped here could never be queued again.
    c->internal_.startQueued = false;
    if (c->internal_.started || c->internal_.dying) continue;
    if (!c->activeAndEnabled()) continue;  // queued again when it is next enabled and shown
    c->internal_.started = true;
    refreshRunnable(*c);
    c->onStart();
  }
}

void App::removeDue() {
  if (removals_.empty()) return;
  std::vector<Object*> due;
  std::vector<Object*> later;
  for (Object* o : removals_) (removalDue(o->removeAt_) ? due : later).push_back(o);
  if (due.empty()) return;
  removals_ = std::move(later);
  std::vector<Object*> batch;
  std::unordered_set<Object*> seen;
  auto add = [&](auto& self, Object* o) -> void {
    // When a parent and its child are both due, the child turns up twice; seen keeps it from
    // entering the batch a second time.
    if (!seen.insert(o).second) return;
    batch.push_back(o);
    for (Object* c : o->children_) self(self, c);
  };
  for (Object* o : due) add(add, o);
  removeBatch(std::move(batch));
}

void App::removeBatch(std::vector<Object*> batch) {
  if (batch.empty()) return;
  std::unordered_set<Object*> inBatch(batch.begin(), batch.end());
  for (Object* o : batch)
    for (auto& c : o->components_) {
      // Marked across the whole batch before the first callback: a dying component ignores being
      // switched on and cannot start a routine.
      c->internal_.dying = true;
      c->internal_.runnable = false;
    }
  // Every member reads as live until all of their onDisable/onDestroy calls have run.
  for (Object* o : batch)
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.internal_.notified) {
        c.internal_.notified = false;
        c.onDisable();
      }
    }
  for (Object* o : batch)
    for (std::size_t i = 0; i < o->components_.size(); ++i)
      if (o->components_[i]->internal_.created) o->components_[i]->onDestroy();
  for (FrameSystem* s : systems_) s->objectsRemoved(batch);
  // Must come before the slots are released below, as stopRoutines finds a component's routines by
  // its slot and generation.
  for (Object* o : batch)
    for (auto& c : o->components_) stopRoutines(*c);

  for (auto& [tag, list] : byTag_)
    list.erase(std::remove_if(list.begin(), list.end(), [&](Object* o) { return inBatch.count(o) > 0; }), list.end());
  for (Object* o : batch) {
    if (o->parent_ && !inBatch.count(o->parent_)) {
      auto& sib = o->parent_->children_;
      sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
    }
    o->live_ = false;
  }
  auto isDying = [](Component* c) { return c->internal_.dying; };
  behaviours_.erase(std::remove_if(behaviours_.begin(), behaviours_.end(), isDying), behaviours_.end());
  updaters_.erase(std::remove_if(updaters_.begin(), updaters_.end(), isDying), updaters_.end());
  startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(), isDying), startQueue_.end());
  // A child with a later removal time of its own may go early with its parent, and callbacks may
  // have called destroy() on members of the batch; neither may leave a dangling pointer here.
  removals_.erase(std::remove_if(removals_.begin(), removals_.end(), [&](Object* o) { return inBatch.count(o) > 0; }),
                  removals_.end());
  if (std::any_of(batch.begin(), batch.end(), [](Object* o) { return o->moved_; }))
    std::erase_if(moved_, [&](Object* o) { return inBatch.count(o) > 0; });
  for (Object* o : batch) {
    for (auto& c : o->components_) slots_.release(c->slot_.index);
    slots_.release(o->slot_.index);
  }
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                [&](const std::unique_ptr<Object>& o) { return !o->live_ && inBatch.count(o.get()); }),
                 objects_.end());
  structureChanged();
}

}  // namespace sk::platform
