// Shared test doubles: a component that records the order of its callbacks, and a fresh app.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/app.h"

namespace sk::test {

using namespace sk::platform;

// Every Recorder of one app writes here, in call order.
struct CallLog {
  std::vector<std::string> calls;
  void add(std::string s) { calls.push_back(std::move(s)); }
  std::size_t count(const std::string& s) const;
  void clear() { calls.clear(); }
};

class Recorder : public Component {
 public:
  std::string label = "r";
  int counter = 0;
  float amount = 0;
  std::string text;
  bool flag = false;
  ObjectRef other;
  Ref<Recorder> peer;
  std::vector<int> numbers;

  void onCreate() override { note("create"); }
  void onEnable() override { note("enable"); }
  void onStart() override { note("start"); }
  void onUpdate() override { note("update"); }
  void onLateUpdate() override { note("late"); }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
  void onTriggerEnter(Collider&) override { note("enter"); }
  void onTriggerStay(Collider&) override { note("stay"); }
  void onTriggerExit(Collider&) override { note("exit"); }
  void onFocus(bool f) override { note(f ? "focus" : "blur"); }
  void onPause(bool p) override { note(p ? "pause" : "resume"); }

  void Tick() { ++counter; note("Tick"); }
  void Add(int n) { counter += n; note("Add " + std::to_string(n)); }
  void Scale(float f) { amount = f; }
  void Say(std::string s) { text = s; note("Say " + s); }
  void Flag(bool b) { flag = b; }
  void HideSelf() { object().setActive(false); }

  static void reflect(Reflect<Recorder>& r) {
    r.field("label", &Recorder::label)
        .field("counter", &Recorder::counter)
        .field("amount", &Recorder::amount)
        .field("text", &Recorder::text)
        .field("flag", &Recorder::flag)
        .field("other", &Recorder::other)
        .field("peer", &Recorder::peer)
        .field("numbers", &Recorder::numbers);
    r.action("Tick", &Recorder::Tick)
        .action("Add", &Recorder::Add)
        .action("Scale", &Recorder::Scale)
        .action("Say", &Recorder::Say)
        .action("Flag", &Recorder::Flag)
        .action("HideSelf", &Recorder::HideSelf);
  }

 private:
  void note(const std::string& what) { app().shared<CallLog>().add(label + ":" + what); }
};

// A component that does nothing: the cost of the engine itself.
class Idle : public Component {
 public:
  int ticks = 0;
  void onUpdate() override { ++ticks; }
  static void reflect(Reflect<Idle>& r) { r.field("ticks", &Idle::ticks); }
};

void registerTestClasses(ClassRegistry& r);

// A fresh app with the test classes and the game's classes, no templates from assets, memory store.
std::unique_ptr<App> makeApp(AppConfig config = {});

// makeApp's fixed frame time: 30 frames a second of game time.
inline constexpr float kFrame = 1.0f / 30;
int framesFor(float seconds);
// Runs the frames that make `seconds` of game time at the fixed frame time.
void runSeconds(App& app, float seconds);

// Copies of a template (objects named "<template>(Clone)"), in creation order; with `liveOnly`
// without those marked for removal.
std::vector<Object*> findCopies(const App& app, const std::string& templateName, bool liveOnly = false);
std::size_t countCopies(const App& app, const std::string& templateName, bool liveOnly = false);
// Log lines equal to `line`.
std::size_t logCount(App& app, std::string_view line);

// A first launch opens the daily calendar over the start menu; tests of the menu itself close it with the
// back key, as a player does. Returns whether it was open.
bool closeDailyCalendar(App& app);

// A stored whole number, 0 when absent; and setting one.
int storedInt(App& app, std::string_view key);
void storeInt(App& app, std::string_view key, int value);

// A temporary folder removed at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& text) const;

 private:
  std::string path_;
};

}  // namespace sk::test
