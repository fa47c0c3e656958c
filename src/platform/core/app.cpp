#include "platform/core/app.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "platform/core/builtin.h"
#include "platform/physics/physics.h"
#include "platform/sdk/sdk.h"
#include "platform/store/store.h"
#include "platform/web/json.h"
#include "platform/web/web.h"

namespace sk::platform {


namespace {
constexpr double kDueSlack = 1e-6;        // rounding allowance when a timer falls due
constexpr double kMaxFrameTime = 1.0 / 3;  // longer real frames count as this
constexpr double kFixedStep = 0.02;
constexpr double kMaxPhysicsPerFrame = 0.1;
}  // namespace

App::App(AppConfig config, const RegisterClasses& registerClasses)
    : config_(std::move(config)), random_(config_.seed) {
  assetDir_ = config_.assetDir.empty() ? std::string(SK_ASSET_DIR) : config_.assetDir;
  log_.echoTo(config_.logEcho);
  if (config_.clockStart)
    clock_ = std::make_unique<FixedClock>(*config_.clockStart);
  else
    clock_ = std::make_unique<SystemClock>();
  store_ = Store::open(config_.storePath, [this](const std::string& line) { log_.write(line); });
  ads_ = std::make_unique<ScriptedAds>();
  analytics_ = std::make_unique<ScriptedAnalytics>();
  toast_ = std::make_unique<OverlayToast>();
  share_ = std::make_unique<ScriptedShare>();
  web_ = std::make_unique<WebClient>();
  registerBuiltinClasses(classes_);
  registerPhysicsClasses(classes_);
  if (registerClasses) registerClasses(classes_);
  startBuiltinSystems(*this);
  readBuildList();
  if (config_.loadTemplates) {
    const std::string folder = assetDir_ + "/templates";
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec))
      for (const std::string& e : loadTemplateFolder(folder)) log_.write(e);
  }
}

App::~App() {
  // Quitting removes every live object in one batch, so onDestroy runs at quit too.
  std::vector<Object*> all;
  for (auto& o : objects_) all.push_back(o.get());
  removeBatch(std::move(all));
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  templates_.clear();
  if (store_) store_->sync();
}

void App::readBuildList() {
  const std::string path = assetDir_ + "/build.json";
  std::ifstream in(path);
  if (!in) return;
  std::ostringstream text;
  text << in.rdbuf();
  JsonResult parsed = parseJson(text.str());
  if (parsed && !parsed.value.is_object()) parsed.error = "expected an object with \"scenes\" and \"start\"";
  if (!parsed) {
    log_.write(path + ": " + parsed.error + "; no scenes by build index");
    return;
  }
  const Json& doc = parsed.value;
  if (doc.contains("scenes") && doc["scenes"].is_array())
    for (auto& s : doc["scenes"])
      if (s.is_string()) buildList_.push_back(s.get<std::string>());
  if (doc.contains("start") && doc["start"].is_string())
    startScene_ = doc["start"].get<std::string>();
  else if (!buildList_.empty())
    startScene_ = buildList_.front();
}

void App::setAds(std::unique_ptr<Advertising> a) { ads_ = std::move(a); }
void App::setAnalytics(std::unique_ptr<Analytics> a) { analytics_ = std::move(a); }
void App::setToast(std::unique_ptr<Toast> t) { toast_ = std::move(t); }
void App::setShare(std::unique_ptr<ShareBridge> s) { share_ = std::move(s); }

void App::removeSystem(FrameSystem* s) { systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end()); }

const ClassInfo* App::classOf(const Component& c) const { return c.internal_.cls; }

// --- objects ------------------------------------------------------------------------------------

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
  behaviours_.push_back(&c);
  if (o.shown_) runCreateCallbacks(c);
}

namespace {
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
  Object* root = copy(copy, source, nullptr);
  root->name_ = source.name_ + "(Clone)";
  root->localPosition_ = def.position ? *def.position : source.position();
  root->localRotation_ = def.rotation ? glm::normalize(*def.rotation) : source.rotation();
  root->localScale_ = source.lossyScale();
  if (def.parent) {
    root->parent_ = def.parent;
    def.parent->children_.push_back(root);
    if (!def.position) root->localPosition_ = source.localPosition_;
    if (!def.rotation) root->localRotation_ = source.localRotation_;
    root->localScale_ = source.localScale_;
  }
  for (auto& [from, to] : remap.components)
    for (const FieldInfo& f : to->internal_.cls->fields)
      if (f.remap) f.remap(to, remap);
  makeLive(tree, true);
  return *root;
}

void App::makeLive(std::vector<std::unique_ptr<Object>>& tree, bool runCallbacks) {
  std::vector<Object*> order;
  for (auto& o : tree) {
    o->live_ = true;
    o->staged_ = false;
    o->template_ = false;
    order.push_back(o.get());
    byTag_[o->tag_].push_back(o.get());
    for (auto& c : o->components_) behaviours_.push_back(c.get());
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
  if (c.enabled() && o.shown_ && !c.internal_.notified) {
    c.internal_.notified = true;
    c.onEnable();
  }
  queueStart(c);
}

void App::objectShownChanged(Object& root) {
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
  for (std::uint32_t i = 0; i < routines_.size(); ++i) {
    RoutineSlot& r = routines_[i];
    if (!r.handle) continue;
    Component* owner = componentAt(r.ownerIndex, r.ownerGeneration);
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
    c.internal_.notified = false;
    c.onDisable();
  }
}

void App::queueStart(Component& c) {
  if (c.internal_.started || c.internal_.startQueued) return;
  c.internal_.startQueued = true;
  startQueue_.push_back(&c);
}

void App::destroy(Object& obj, float delay) {
  if (!obj.live_) {
    log_.write("cannot remove \"" + obj.name_ + "\": it is not part of the scene");
    return;
  }
  const double at = gameClock_ + std::max(0.0, static_cast<double>(delay));
  if (obj.removeAt_ < 0) removals_.push_back(&obj);
  if (obj.removeAt_ < 0 || at < obj.removeAt_) obj.removeAt_ = at;
}

Component* App::componentAt(std::uint32_t index, std::uint32_t generation) const {
  return static_cast<Component*>(slots_.get(index, generation));
}

// --- searches -----------------------------------------------------------------------------------

namespace {
const std::vector<Object*> kNoObjects;
}

// Objects are made live in creation order, so each tag's list stays in that order by appending; a
// retagged object goes in by its serial.
void App::retag(Object& o, const std::string& newTag) {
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
    if (Object* f = o->find(path.substr(slash + 1))) return f;
  }
  return nullptr;
}

// --- the frame ----------------------------------------------------------------------------------

void App::frame(double realFrameTime) {
  ++frameCount_;
  double real = frameCount_ == 1 ? config_.nominalFrameTime : realFrameTime;
  if (!(real >= 0)) real = 0;
  real = std::min(real, kMaxFrameTime);
  frameScale_ = requestedScale_;
  unscaledDelta_ = static_cast<float>(real);
  deltaTime_ = static_cast<float>(real * frameScale_);

  changeScene();  // 1
  gameClock_ += static_cast<double>(deltaTime_);
  unscaledTime_ += real;
  clock_->advance(real);

  deliverEvents();  // 2
  runStarts();      // 3

  physicsAccumulator_ = std::min(physicsAccumulator_ + deltaTime_, kMaxPhysicsPerFrame);  // 4
  while (physicsAccumulator_ >= kFixedStep - kDueSlack) {
    physicsAccumulator_ -= kFixedStep;
    for (FrameSystem* s : systems_) s->fixedStep(static_cast<float>(kFixedStep));
  }
  if (physicsAccumulator_ < 0) physicsAccumulator_ = 0;

  for (FrameSystem* s : systems_) s->afterStarts();  // 5
  runUpdates();      // 6
  runTimers();       // 7
  runLateUpdates();  // 8
  removeDue();       // 9
  store_->flushFrame();  // 10
}

void App::deliverEvents() {
  input_.sample(unscaledDelta_);
  // The SDK stand-ins run on unscaled time; an advertisement's overlay takes the focus away.
  ads_->tick(unscaledDelta_);
  for (FocusChange f : ads_->takeFocusChanges()) focusEvents_.push_back(f == FocusChange::Regained);
  adEvents_ = ads_->takeEvents();
  toast_->tick(unscaledDelta_);
  web_->poll();
  auto broadcast = [this](auto call) {
    const std::size_t n = behaviours_.size();
    for (std::size_t i = 0; i < n; ++i) {
      Component* c = behaviours_[i];
      if (!c->internal_.dying && c->enabled() && c->internal_.object->shown_) call(*c);
    }
  };
  std::vector<bool> focus;
  focus.swap(focusEvents_);
  for (bool f : focus) broadcast([f](Component& c) { c.onFocus(f); });
  std::vector<bool> pause;
  pause.swap(pauseEvents_);
  for (bool p : pause) {
    if (p) store_->sync();
    broadcast([p](Component& c) { c.onPause(p); });
  }
}

void App::runStarts() {
  std::vector<Component*> due;
  due.swap(startQueue_);
  for (Component* c : due) {
    c->internal_.startQueued = false;
    if (c->internal_.started || c->internal_.dying) continue;
    if (!c->activeAndEnabled()) continue;  // queued again when it is next enabled and shown
    c->internal_.started = true;
    refreshRunnable(*c);
    c->onStart();
  }
}

void App::refreshRunnable(Component& c) {
  c.internal_.runnable = c.internal_.started && !c.internal_.dying && c.enabled() && c.internal_.object->shown_;
}

void App::runUpdates() {
  // Components added during the pass are not started yet, so the fixed count loses nothing.
  const std::size_t n = behaviours_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = behaviours_[i];
    if (c->internal_.runnable) c->onUpdate();
  }
}

void App::runLateUpdates() {
  const std::size_t n = behaviours_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = behaviours_[i];
    if (c->internal_.runnable) c->onLateUpdate();
  }
}

// --- timed actions ------------------------------------------------------------------------------

Component::Internal::ActionSchedules* App::schedulesOf(const Component& c, int actionId, bool create) {
  auto& list = const_cast<Component&>(c).internal_.schedules;
  for (auto& s : list)
    if (s.action == actionId) return &s;
  if (!create) return nullptr;
  list.push_back({actionId, 0, 0});
  return &list.back();
}

void App::pushTimer(Timer t) {
  std::uint32_t record;
  if (!freeTimerRecords_.empty()) {
    record = freeTimerRecords_.back();
    freeTimerRecords_.pop_back();
    timerRecords_[record] = std::move(t);
  } else {
    record = static_cast<std::uint32_t>(timerRecords_.size());
    timerRecords_.push_back(std::move(t));
  }
  const Timer& r = timerRecords_[record];
  timers_.push_back({r.due, r.seq, record});
  std::push_heap(timers_.begin(), timers_.end(), TimerLater{});
}

void App::schedule(Component& c, int actionId, double delay, double period, Value arg) {
  auto* s = schedulesOf(c, actionId, true);
  ++s->pending;
  Timer t;
  t.due = gameClock_ + (std::isfinite(delay) ? std::max(0.0, delay) : 1e30);
  t.seq = timerSeq_++;
  t.frameAsked = frameCount_;
  t.compIndex = c.slot_.index;
  t.compGeneration = slots_.generation(c.slot_.index);
  t.actionId = actionId;
  t.routineIndex = t.routineGeneration = 0;
  t.cancelGeneration = s->generation;
  t.period = period;
  t.arg = std::move(arg);
  pushTimer(std::move(t));
}

void App::cancel(Component& c, int actionId) {
  if (auto* s = schedulesOf(c, actionId, false)) {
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
  while (!timers_.empty() && timers_.front().due <= gameClock_ + kDueSlack) {
    std::pop_heap(timers_.begin(), timers_.end(), TimerLater{});
    const TimerKey key = timers_.back();
    timers_.pop_back();
    Timer& t = timerRecords_[key.record];
    // Anything scheduled during this frame runs in a later frame at the earliest.
    if (t.frameAsked == frameCount_) {
      deferred_.push_back(key);
      continue;
    }
    freeTimerRecords_.push_back(key.record);  // the record stays readable until the next push
    if (t.actionId < 0) {
      const std::uint32_t ri = t.routineIndex;
      if (ri < routines_.size() && routines_[ri].generation == t.routineGeneration && routines_[ri].handle)
        resumeRoutine(ri);
      continue;
    }
    Component* c = componentAt(t.compIndex, t.compGeneration);
    if (!c) continue;
    auto* s = schedulesOf(*c, t.actionId, false);
    if (!s || s->generation != t.cancelGeneration) continue;
    --s->pending;
    const ActionInfo& action = c->internal_.cls->actions[static_cast<std::size_t>(t.actionId)];
    Value arg = std::move(t.arg);
    if (t.period >= 0) {
      // Re-armed before the call, so that the action may cancel itself.
      Timer next = t;
      next.arg = arg;
      next.seq = timerSeq_++;
      if (t.period < 1e-4) {
        next.due = gameClock_;
        next.frameAsked = frameCount_;
      } else {
        next.due = t.due + t.period;
      }
      ++s->pending;
      pushTimer(std::move(next));
    }
    action.call(*c, arg);
  }
  for (const TimerKey& k : deferred_) {
    timers_.push_back(k);
    std::push_heap(timers_.begin(), timers_.end(), TimerLater{});
  }
  deferred_.clear();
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
  if (!freeRoutines_.empty()) {
    index = freeRoutines_.back();
    freeRoutines_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(routines_.size());
    routines_.push_back({});
  }
  RoutineSlot& r = routines_[index];
  r.handle = h;
  r.ownerIndex = owner.slot_.index;
  r.ownerGeneration = slots_.generation(owner.slot_.index);
  r.running = false;
  r.stopRequested = false;
  h.promise().app = this;
  h.promise().index = index;
  const RoutineId id{index, r.generation};
  resumeRoutine(index);
  return id;
}

void App::resumeRoutine(std::uint32_t index) {
  Routine::Handle h = routines_[index].handle;
  routines_[index].running = true;
  h.resume();
  routines_[index].running = false;  // the table may have grown: index again
  if (h.done() || routines_[index].stopRequested) finishRoutine(index);
}

void App::finishRoutine(std::uint32_t index) {
  RoutineSlot& r = routines_[index];
  Routine::Handle h = r.handle;
  r.handle = {};
  ++r.generation;
  r.stopRequested = false;
  auto waiters = std::move(r.waiters);
  r.waiters.clear();
  freeRoutines_.push_back(index);
  if (h) h.destroy();
  for (auto [wi, wg] : waiters) {
    Timer t{};
    t.due = gameClock_;
    t.seq = timerSeq_++;
    t.frameAsked = 0;
    t.actionId = -1;
    t.routineIndex = wi;
    t.routineGeneration = wg;
    pushTimer(std::move(t));
  }
}

void App::stopRoutine(RoutineId id) {
  if (id.index >= routines_.size()) return;
  RoutineSlot& r = routines_[id.index];
  if (!r.handle || r.generation != id.generation) return;
  if (r.running)
    r.stopRequested = true;
  else
    finishRoutine(id.index);
}

void App::stopRoutines(Component& owner) {
  for (std::uint32_t i = 0; i < routines_.size(); ++i) {
    RoutineSlot& r = routines_[i];
    if (r.handle && r.ownerIndex == owner.slot_.index &&
        r.ownerGeneration == slots_.generation(owner.slot_.index))
      stopRoutine({i, r.generation});
  }
}

bool App::routineRunning(RoutineId id) const {
  return id.index < routines_.size() && routines_[id.index].handle && routines_[id.index].generation == id.generation;
}

void App::resumeAfter(Routine::Handle h, double delay) {
  const std::uint32_t index = h.promise().index;
  Timer t{};
  t.due = gameClock_ + (std::isfinite(delay) ? std::max(0.0, delay) : 1e30);
  t.seq = timerSeq_++;
  t.frameAsked = frameCount_;
  t.actionId = -1;
  t.routineIndex = index;
  t.routineGeneration = routines_[index].generation;
  pushTimer(std::move(t));
}

bool App::waitForRoutine(Routine::Handle waiter, std::uint32_t index, std::uint32_t generation) {
  if (index >= routines_.size() || !routines_[index].handle || routines_[index].generation != generation)
    return false;
  const std::uint32_t wi = waiter.promise().index;
  routines_[index].waiters.emplace_back(wi, routines_[wi].generation);
  return true;
}

void WaitSeconds::await_suspend(Routine::Handle h) const { h.promise().app->resumeAfter(h, seconds); }
void NextFrame::await_suspend(Routine::Handle h) const { h.promise().app->resumeAfter(h, 0); }
bool WaitRoutine::await_suspend(Routine::Handle h) const {
  return h.promise().app->waitForRoutine(h, index, generation);
}

// --- removal ------------------------------------------------------------------------------------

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
  startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(), isDying), startQueue_.end());
  removals_.erase(std::remove_if(removals_.begin(), removals_.end(), [&](Object* o) { return inBatch.count(o) > 0; }),
                  removals_.end());
  for (Object* o : batch) {
    for (auto& c : o->components_) slots_.release(c->slot_.index);
    slots_.release(o->slot_.index);
  }
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                [&](const std::unique_ptr<Object>& o) { return !o->live_ && inBatch.count(o.get()); }),
                 objects_.end());
}

}  // namespace sk::platform
