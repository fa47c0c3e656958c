/*
 * Gives a reward timer its current time. InitializeDate picks the source, waits for the world
 * clock if that is in use, and sets either isInitialized or the error fields. TickTime then
 * advances now from the start moment, and RefreshTime takes a new start from the same source.
 */
#include "rewards/daily_rewards_core.h"

#include "run/keys.h"

namespace sk::rewards {

using namespace platform;

Routine RewardClock::InitializeDate() {
  WorldClockBuilder& b = worldClockBuilder(app());
  const std::string url = worldClockUrl.empty() ? worldClockAddress(app()) : worldClockUrl;
  if (useWorldClockApi && url.empty() && !b.toldNoAddress) {
    // The flag sits on the shared builder, so several timers log this once.
    b.toldNoAddress = true;
    app().log().write("No world-clock address is set: the reward timers use the device clock");
  }
  if (!useWorldClockApi || url.empty()) {
    worldClockInUse_ = false;
    RefreshTime();
    isInitialized = true;
    co_return;
  }
  worldClockInUse_ = true;
  const FetchDef def{url, maxRetries, worldClockFMT, requestTimeout};
  // The first timer here starts the fetch; any other waits for it, moving it on as well.
  while (!WorldClockBuilder::InitializeWorldClock(app(), def)) co_await NextFrame{};
  if (b.currentState == State::Initialized) {
    worldClock = b.instance;
    RefreshTime();
    isInitialized = true;
  } else {
    isErrorConnect = true;
    errorMessage = b.errorMessage;
  }
}

void RewardClock::startFrom(Moment m) {
  base_ = m;
  // Moment and elapsed time must be taken together, or TickTime would add the wrong span.
  baseElapsed_ = app().clock().elapsedSeconds();
  now = m;
}

void RewardClock::RefreshTime() {
  if (worldClockInUse_) startFrom(worldClockBuilder(app()).current(app()));
  else startFrom(fromClock(app().clock().now()));
}

void RewardClock::TickTime() {
  if (!isInitialized) return;
  DeviceClock& clock = app().clock();
  now = later(base_, clock.elapsedSeconds() - baseElapsed_);
  // The offset is looked up for the new instant, so it follows a daylight-saving change during a
  // run.
  now.offsetMinutes = clock.offsetAt(toSystem(now.utc));
}

std::string RewardClock::keyFor(std::string_view base) const { return run::keys::rewardKey(base, instanceId); }

void RewardClock::onPause(bool paused) {
  if (!isInitialized || duplicate) return;
  if (!paused) RefreshTime();
}

}  // namespace sk::rewards
