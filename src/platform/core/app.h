// The running app: owns every object, the class tables, time, timed actions, routines, scenes and
// the services. One app is one run of the game; tests start a fresh one each.
//
// One frame, in this order (see frame()):
//   1. a scene change asked for in the previous frame happens (the last asked wins)
//   2. input is sampled; focus and pause changes, SDK events and finished web requests are delivered
//   3. onStart for every component that is due
//   4. physics steps of 0.02 s of game time (at most 0.1 s worth per frame)
//   5. pointer clicks on UI buttons
//   6. onUpdate
//   7. timed actions and routine resumptions that are due, in the order they fall due
//   8. onLateUpdate
//   9. objects marked for removal are taken out
//  10. settings-store writes of the frame are flushed
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/component.h"
#include "platform/core/frame_system.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"
#include "platform/input/input.h"

namespace sk::platform {

class Store;
class Advertising;
class Analytics;
class Toast;
class ShareBridge;
class WebClient;
struct AdEvent;
namespace internal {
struct Schedule;
}

struct AppConfig {
  std::string assetDir;             // empty: defaultAssetDir()
  std::string storePath = ":memory:";
  std::uint64_t seed = 1;
  double nominalFrameTime = 1.0 / 30;
  std::optional<ClockReading> clockStart;  // none: the machine's clock
  bool loadTemplates = true;        // read assets/templates at start
  bool devMode = false;
  std::FILE* logEcho = nullptr;     // diagnostic lines also go here
};

struct CopyDef {
  std::optional<Vec3> position;  // none: the source's own
  std::optional<Quat> rotation;
  Object* parent = nullptr;
};

class App {
 public:
  using RegisterClasses = std::function<void(ClassRegistry&)>;
  explicit App(AppConfig config = {}, const RegisterClasses& registerClasses = {});
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  ClassRegistry& classes() { return classes_; }
  const AppConfig& config() const { return config_; }
  const std::string& assetDir() const { return assetDir_; }

  // --- objects ---
  // A live root object in the current scene (or a child of `parent`), shown unless told otherwise.
  Object& createObject(std::string name, Object* parent = nullptr);
  // A template root: never updated, found or hit; copies are made from it.
  Object& createTemplate(std::string name);
  Object& createTemplateChild(Object& parent, std::string name);
  // Copies a template or any object; runs onCreate/onEnable of the copy before returning.
  Object& instantiate(const Object& source, const CopyDef& def = {});
  void destroy(Object& obj, float delay = 0);
  const std::vector<std::unique_ptr<Object>>& objects() const { return objects_; }
  std::size_t liveObjectCount() const { return objects_.size(); }
  // Changes whenever live objects come or go, one gains a component or one changes parent, so that a
  // system can keep what it found by walking them until then.
  std::uint64_t structureVersion() const { return structureVersion_; }

  // --- searches over shown objects, in creation order ---
  template <class T>
  T* findComponent() const {
    for (auto& o : objects_)
      if (o->shown())
        if (T* t = o->template getComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> findComponents() const {
    std::vector<T*> out;
    for (auto& o : objects_)
      if (o->shown())
        for (auto& c : o->components())
          if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  Object* findWithTag(std::string_view tag) const;
  std::vector<Object*> findAllWithTag(std::string_view tag) const;
  std::size_t countWithTag(std::string_view tag) const;
  // Every live object with the tag, hidden ones included, in creation order (valid until the next
  // change of objects or tags).
  const std::vector<Object*>& taggedObjects(std::string_view tag) const;
  // A path from a root of the scene ("Canvas/Score"); hidden objects included.
  Object* findObject(std::string_view path) const;
  Object* templateNamed(std::string_view name) const;

  // --- scenes ---
  // Asks for a scene change at the start of the next frame. False (and a log line) for an unknown name.
  [[nodiscard]] bool loadScene(const std::string& name);
  [[nodiscard]] bool loadScene(int buildIndex);
  // Loads a scene file now, outside the build list (tools and tests). Empty on success, else the message.
  [[nodiscard]] std::string loadSceneFile(const std::string& path);
  const std::string& sceneName() const { return sceneName_; }
  int sceneBuildIndex() const;
  const std::vector<std::string>& buildList() const { return buildList_; }
  const std::string& startScene() const { return startScene_; }
  // The file a scene name is read from.
  std::string scenePath(const std::string& name) const;
  // Reads every template file in a folder (the app does this for assets/templates at start).
  // Returns the messages of refused files.
  [[nodiscard]] std::vector<std::string> loadTemplateFolder(const std::string& folder);
  [[nodiscard]] std::string loadTemplateFile(const std::string& path);

  // --- the frame ---
  void frame(double realFrameTime);
  void frame() { frame(config_.nominalFrameTime); }
  void runFrames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  std::uint64_t frameCount() const { return frameCount_; }

  // --- time ---
  float time() const { return static_cast<float>(gameClock_ - sceneStart_); }
  double preciseTime() const { return gameClock_ - sceneStart_; }
  float deltaTime() const { return deltaTime_; }
  float unscaledTime() const { return static_cast<float>(unscaledTime_); }
  float unscaledDeltaTime() const { return unscaledDelta_; }
  float timeScale() const { return requestedScale_; }
  // Whether a removal asked for this moment of the game clock happens at the end of this frame.
  bool removalDue(double at) const { return at <= gameClock_ + 1e-6; }
  void setTimeScale(float s) { requestedScale_ = s < 0 ? 0 : s; }

  // --- focus, pause, quit ---
  void reportFocus(bool focused) { focusEvents_.push_back(focused); }
  void reportPause(bool paused) { pauseEvents_.push_back(paused); }
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  // --- services ---
  Input& input() { return input_; }
  Log& log() { return log_; }
  Random& random() { return random_; }
  DeviceClock& clock() { return *clock_; }
  Store& store() { return *store_; }
  // The SDKs: scripted stand-ins unless a front end installs its own.
  Advertising& ads() { return *ads_; }
  Analytics& analytics() { return *analytics_; }
  Toast& toast() { return *toast_; }
  ShareBridge& share() { return *share_; }
  WebClient& web() { return *web_; }
  void setAds(std::unique_ptr<Advertising> a);
  void setAnalytics(std::unique_ptr<Analytics> a);
  void setToast(std::unique_ptr<Toast> t);
  void setShare(std::unique_ptr<ShareBridge> s);
  // Advertising events handed over in step 2 of this frame.
  const std::vector<AdEvent>& adEvents() const { return adEvents_; }
  void addSystem(FrameSystem* s) { systems_.push_back(s); }
  void removeSystem(FrameSystem* s);
  // The live objects whose own transform was set since the last call, each once, in the order of
  // their first change (a moved parent stands for its whole subtree). Physics reads poses from these
  // alone, so that a still object costs it nothing.
  void takeMovedObjects(std::vector<Object*>& out);

  // Values that one class shares across its instances for the length of this app run.
  template <class T>
  T& shared() {
    // Hot code asks for a few of these every frame: the last ones found are compared by their type
    // record's address first, which spares hashing the type's name (a miss only costs the lookup).
    const std::type_info* type = &typeid(T);
    for (const SharedHit& h : sharedHits_)
      if (h.type == type) return *static_cast<T*>(h.value);
    auto it = shared_.find(typeid(T));
    if (it == shared_.end())
      it = shared_.emplace(typeid(T), std::shared_ptr<void>(std::make_shared<T>())).first;
    sharedHits_[nextSharedHit_++ % sharedHits_.size()] = {type, it->second.get()};
    return *static_cast<T*>(it->second.get());
  }

  // --- timed actions (components call these through their own methods) ---
  void schedule(Component& c, int actionId, double delay, double period, Value arg);
  void cancel(Component& c, int actionId);
  bool pending(const Component& c, int actionId) const;
  // Calls an action by name now; logs one line when the class lacks it.
  bool callAction(Component& c, std::string_view action, const Value& arg = {});

  // --- routines ---
  RoutineId startRoutine(Component& owner, Routine routine);
  void stopRoutine(RoutineId id);
  void stopRoutines(Component& owner);
  bool routineRunning(RoutineId id) const;
  // What the app still holds of timed actions and routines (soak runs watch these for leaks).
  std::size_t pendingTimedActions() const;
  std::size_t runningRoutines() const;

 private:
  // The engine's own parts reach the bookkeeping below; game code never does.
  friend class Object;
  friend class Component;
  friend class SceneBuilder;
  friend struct WaitSeconds;
  friend struct NextFrame;
  friend struct WaitRoutine;

  // Told by objects and components as they change.
  void componentEnabledChanged(Component& c);
  void objectShownChanged(Object& root);
  void structureChanged() { ++structureVersion_; }
  void attachComponent(Object& o, Component& c);
  void retag(Object& o, const std::string& newTag);
  // Told by routines as they wait.
  void resumeAfter(Routine::Handle h, double delay);
  bool waitForRoutine(Routine::Handle waiter, std::uint32_t index, std::uint32_t generation);

  Object& newObject(std::string name);
  void makeLive(std::vector<std::unique_ptr<Object>>& tree, bool runCallbacks);
  void runCreateCallbacks(Object& o);
  void runCreateCallbacks(Component& c);
  void queueStart(Component& c);
  void runStarts();
  void runUpdates();
  void runTimers();
  void runLateUpdates();
  void removeDue();
  void removeBatch(std::vector<Object*> batch);
  void changeScene();
  void deliverEvents();
  void resumeRoutine(std::uint32_t index);
  void finishRoutine(std::uint32_t index);
  Component* componentAt(std::uint32_t index, std::uint32_t generation) const;
  Component::Internal::ActionSchedules* schedulesOf(const Component& c, int actionId, bool create);
  void refreshRunnable(Component& c);
  void addBehaviour(Component& c);
  void readBuildList();
  void dropTemplate(Object* root);

  AppConfig config_;
  std::string assetDir_;
  SlotTable slots_;
  ClassRegistry classes_;
  Log log_;
  Random random_;
  Input input_;
  std::unique_ptr<DeviceClock> clock_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<Advertising> ads_;
  std::unique_ptr<Analytics> analytics_;
  std::unique_ptr<Toast> toast_;
  std::unique_ptr<ShareBridge> share_;
  std::unique_ptr<WebClient> web_;
  std::vector<AdEvent> adEvents_;
  std::vector<FrameSystem*> systems_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> shared_;  // never erased before the app goes
  struct SharedHit {
    const std::type_info* type = nullptr;
    void* value = nullptr;
  };
  std::array<SharedHit, 8> sharedHits_{};
  std::size_t nextSharedHit_ = 0;

  std::vector<std::unique_ptr<Object>> objects_;    // live objects, creation order
  // Live objects by tag, in creation order, so that tag searches skip everything else.
  std::unordered_map<std::string, std::vector<Object*>> byTag_;
  std::vector<std::unique_ptr<Object>> templates_;  // template trees, each node owned here
  std::vector<Component*> behaviours_;              // components of live objects, creation order
  std::vector<Component*> updaters_;                // those of them whose class has updates of its own
  std::vector<Component*> startQueue_;
  std::vector<Object*> removals_;
  std::vector<Object*> moved_;  // see takeMovedObjects; removed objects leave it
  std::uint64_t nextSerial_ = 1;
  std::uint64_t structureVersion_ = 0;
  bool inRemoval_ = false;

  std::unique_ptr<internal::Schedule> schedule_;  // timed actions and routines

  std::vector<std::string> buildList_;
  std::string startScene_;
  std::string sceneName_;
  std::optional<std::string> pendingScene_;

  std::uint64_t frameCount_ = 0;
  double gameClock_ = 0;  // scaled time that never resets: timed actions and routines run on it
  double sceneStart_ = 0;
  double unscaledTime_ = 0;
  float deltaTime_ = 0, unscaledDelta_ = 0;
  float requestedScale_ = 1, frameScale_ = 1;
  double physicsAccumulator_ = 0;
  std::vector<bool> focusEvents_, pauseEvents_;
  bool quitRequested_ = false;
  int targetFrameRate_ = -1;
};

}  // namespace sk::platform
