// The app: its services, the frame and its time. Objects and their lifecycle are in app_objects.cpp
// and app_lifecycle.cpp, timed actions and routines in app_timers.cpp, scenes in scene/scene_loader.cpp.
#include "platform/core/app.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/asset_dir.h"
#include "platform/core/builtin.h"
#include "platform/core/internal/schedule.h"
#include "platform/physics/physics.h"
#include "platform/sdk/sdk.h"
#include "platform/store/store.h"
#include "platform/web/web.h"

namespace sk::platform {

namespace {
constexpr double kMaxFrameTime = 1.0 / 3;  // longer real frames count as this
constexpr double kFixedStep = 0.02;
// Caps a frame at five fixed steps of 0.02 s. A frame of 1/3 s at normal scale still moves the
// game clock by all of it, while physics drops what exceeds the cap.
constexpr double kMaxPhysicsPerFrame = 0.1;
}  // namespace

// The log is set up before the store opens, since the store's callback writes to it. Classes are
// registered, the caller's last, before any template is loaded.
App::App(AppConfig config, const RegisterClasses& registerClasses)
    : config_(std::move(config)), random_(config_.seed), schedule_(std::make_unique<internal::Schedule>()) {
  assetDir_ = config_.assetDir.empty() ? defaultAssetDir() : config_.assetDir;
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
    // With the error_code form a missing folder gives false instead of throwing, so an app without
    // templates still starts.
    if (std::filesystem::is_directory(folder, ec))
      for (const std::string& e : loadTemplateFolder(folder)) log_.write(e);
  }
}

App::~App() {
  // Quitting removes every live object in one batch, so onDestroy runs at quit too.
  std::vector<Object*> all;
  for (auto& o : objects_) all.push_back(o.get());
  removeBatch(std::move(all));
  // Routines are destroyed after the objects' onDestroy has run, and the list is cleared so that
  // no dead handle stays in it.
  for (auto& r : schedule_->routines)
    if (r.handle) r.handle.destroy();
  schedule_->routines.clear();
  templates_.clear();
  // Syncing last takes in what onDestroy wrote to the store.
  if (store_) store_->sync();
}

void App::setAds(std::unique_ptr<Advertising> a) { ads_ = std::move(a); }
void App::setAnalytics(std::unique_ptr<Analytics> a) { analytics_ = std::move(a); }
void App::setToast(std::unique_ptr<Toast> t) { toast_ = std::move(t); }
void App::setShare(std::unique_ptr<ShareBridge> s) { share_ = std::move(s); }

void App::removeSystem(FrameSystem* s) { systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end()); }

void App::takeMovedObjects(std::vector<Object*>& out) {
  out.clear();
  // Swapping hands over the list and leaves moved_ the caller's emptied buffer, so its capacity is
  // reused. The flags are cleared along with it to keep them in step with the list.
  out.swap(moved_);
  for (Object* o : out) o->moved_ = false;
}

// --- the frame ----------------------------------------------------------------------------------

void App::frame(double realFrameTime) {
  ++frameCount_;
  // The first frame counts as nominalFrameTime, whatever real time was passed in.
  double real = frameCount_ == 1 ? config_.nominalFrameTime : realFrameTime;
  // Written as a negation so that NaN, which fails every comparison, becomes 0 like a negative
  // time.
  if (!(real >= 0)) real = 0;
  real = std::min(real, kMaxFrameTime);
  // A full-screen advertisement stands game time still and takes the input; the time scale asked for
  // is kept and comes back when it closes.
  const bool adShowing = ads_->fullScreenShowing();
  frameScale_ = adShowing ? 0.0f : requestedScale_;
  input_.setBlocked(adShowing);
  unscaledDelta_ = static_cast<float>(real);
  deltaTime_ = static_cast<float>(real * frameScale_);

  changeScene();  // 1
  gameClock_ += static_cast<double>(deltaTime_);
  unscaledTime_ += real;
  clock_->advance(real);

  deliverEvents();  // 2
  runStarts();      // 3

  physicsAccumulator_ = std::min(physicsAccumulator_ + deltaTime_, kMaxPhysicsPerFrame);  // 4
  // Leftover time carries over: at 30 frames a second, three frames run 1, 2 and 2 steps. The
  // slack lets a step run when rounding leaves the sum a hair under 0.02, which can take the
  // remainder just below zero; the line after the loop resets it.
  while (physicsAccumulator_ >= kFixedStep - internal::kDueSlack) {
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
    // The count is fixed and the list indexed, so a handler that adds a behaviour neither gets it
    // called in this round nor upsets the loop if the vector grows.
    const std::size_t n = behaviours_.size();
    for (std::size_t i = 0; i < n; ++i) {
      Component* c = behaviours_[i];
      if (!c->internal_.dying && c->enabled() && c->internal_.object->shown_) call(*c);
    }
  };
  std::vector<bool> focus;
  // Events are swapped out before any handler runs, so one queued by a handler waits for the next
  // frame instead of changing the list being walked.
  focus.swap(focusEvents_);
  for (bool f : focus) broadcast([f](Component& c) { c.onFocus(f); });
  std::vector<bool> pause;
  pause.swap(pauseEvents_);
  for (bool p : pause) {
    if (p) store_->sync();
    broadcast([p](Component& c) { c.onPause(p); });
  }
}

void App::refreshRunnable(Component& c) {
  // A cached answer for the update passes, which test only this flag. It has to be refreshed
  // whenever one of the four conditions changes, or a component keeps updating, or stays idle,
  // wrongly.
  c.internal_.runnable = c.internal_.started && !c.internal_.dying && c.enabled() && c.internal_.object->shown_;
}

void App::addBehaviour(Component& c) {
  behaviours_.push_back(&c);
  // Without class information a component counts as having every hook, so it is never left out of
  // the updates.
  const unsigned hooks = c.internal_.cls ? c.internal_.cls->hooks : kAllHooks;
  if (hooks & (kHookUpdate | kHookLateUpdate)) updaters_.push_back(&c);
  Object& o = *c.internal_.object;
  // Systems are told only when the object gains a hook it did not have; a second component with
  // the same hooks ends here.
  if ((o.hooks_ | hooks) == o.hooks_) return;
  o.hooks_ |= hooks;
  for (FrameSystem* s : systems_) s->hooksAdded(o);
}

void App::runUpdates() {
  // Components added during the pass are not started yet, so the fixed count loses nothing.
  const std::size_t n = updaters_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = updaters_[i];
    if (c->internal_.runnable) c->onUpdate();
  }
}

void App::runLateUpdates() {
  const std::size_t n = updaters_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = updaters_[i];
    // The flag is read afresh, so a component whose runnable was cleared during onUpdate or a
    // timer gets no late update this frame.
    if (c->internal_.runnable) c->onLateUpdate();
  }
}

}  // namespace sk::platform
