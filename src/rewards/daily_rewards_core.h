// The base of the reward timers: the timer's notion of the current time, taken once per app run from
// the world clock (or the device clock), looked up by timer number, and remaining times as text.
//
// "Now" is a start moment plus the device's monotonic time elapsed since it, so time spent paused,
// in the background or in long frames counts in full, and setting the device clock during a run
// changes nothing until the next refresh.
#pragma once

#include <string>

#include "platform/core/app.h"
#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"
#include "rewards/moment.h"
#include "rewards/signal.h"
#include "rewards/world_clock.h"

namespace sk::rewards {

// The part of every timer that does not depend on its concrete class.
class RewardClock : public platform::Component {
 public:
  int instanceId = 0;
  bool isSingleton = true;
  std::string worldClockUrl;  // empty: the configured address (worldClockAddress)
  std::string worldClockFMT = "yyyy-MM-dd'T'HH:mmzzz";
  bool useWorldClockApi = true;
  WorldClock worldClock;
  std::string errorMessage;
  bool isErrorConnect = false;
  Moment now;  // not in dumps: without --clock it is the machine's time, and dumps must repeat
  int maxRetries = 3;
  float requestTimeout = 10;  // seconds one attempt may take
  // Told when the timer is ready (false, "") or failed (true, the error); the concrete timers call it.
  Signal<bool, std::string> onInitialize;

  // Makes `now` valid: the device clock at once, or the world clock once its fetch has ended.
  platform::Routine InitializeDate();
  // Reloads `now` from the world-clock time or the device clock.
  void RefreshTime();
  // Advances `now` to this frame.
  virtual void TickTime();
  // "HH:MM:SS" with the span's hours component (0 … 23).
  static std::string GetFormattedTime(double spanSeconds) { return formatSpan(spanSeconds); }

  bool initialized() const { return isInitialized; }
  // The stored key of a base word for this timer: the word alone for number 0, else "{word}_{number}".
  std::string keyFor(std::string_view base) const;

  // On resume `now` is reloaded; nothing happens before the time is known.
  void onPause(bool paused) override;

 protected:
  template <class T>
  static void reflectCore(platform::Reflect<T>& r) {
    r.field("instanceId", &RewardClock::instanceId)
        .field("isSingleton", &RewardClock::isSingleton)
        .field("worldClockUrl", &RewardClock::worldClockUrl)
        .field("worldClockFMT", &RewardClock::worldClockFMT)
        .field("useWorldClockApi", &RewardClock::useWorldClockApi)
        .field("worldClock", &RewardClock::worldClock)
        .field("errorMessage", &RewardClock::errorMessage)
        .field("isErrorConnect", &RewardClock::isErrorConnect)
        .field("maxRetries", &RewardClock::maxRetries)
        .field("requestTimeout", &RewardClock::requestTimeout)
        .field("isInitialized", &RewardClock::isInitialized);
  }

  bool isInitialized = false;
  // A later object with a singleton's number: it removes itself and starts nothing.
  bool duplicate = false;

 private:
  void startFrom(Moment m);
  Moment base_;
  double baseElapsed_ = 0;
  bool worldClockInUse_ = false;
};

template <class T>
class DailyRewardsCore : public RewardClock {
 public:
  // The first live timer of class T with this number, or none.
  static T* GetInstance(platform::App& app, int id) {
    for (T* t : app.findComponents<T>())
      if (t->instanceId == id && !t->object().dying()) return t;
    return nullptr;
  }
  // Live timers of class T with this timer's number.
  int GetInstanceCount() const {
    int n = 0;
    for (T* t : app().template findComponents<T>())
      if (t->instanceId == instanceId && !t->object().dying()) ++n;
    return n;
  }

  // A singleton survives scene loads, and the one that existed first stays: a later one with the same
  // number removes itself (two made together keep the first, rather than both going).
  void onCreate() override {
    if (!isSingleton) return;
    object().dontDestroyOnLoad();
    if (GetInstanceCount() > 1 && GetInstance(app(), instanceId) != static_cast<T*>(this)) {
      duplicate = true;
      object().destroy();
    }
  }
};

}  // namespace sk::rewards
