// The app's timed actions and routine table. Only the app and its tests reach these records; game
// code schedules through Component and awaits the routine types.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/routine.h"
#include "platform/core/value.h"

namespace sk::platform::internal {

inline constexpr double kDueSlack = 1e-6;  // rounding allowance when a timer falls due

struct Timer {
  double due;
  std::uint64_t seq;
  std::uint64_t frameAsked;
  std::uint32_t compIndex, compGeneration;
  std::int32_t actionId;  // −1: a routine resumption
  std::uint32_t routineIndex, routineGeneration;
  std::uint32_t cancelGeneration;
  double period;  // < 0: once
  Value arg;
};

// The heap holds small keys; the records stay put in a slab, so that sifting moves 24 bytes.
struct TimerKey {
  double due;
  std::uint64_t seq;
  std::uint32_t record;
};

struct TimerLater {
  bool operator()(const TimerKey& a, const TimerKey& b) const {
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
  }
};

struct RoutineSlot {
  Routine::Handle handle;
  std::uint32_t generation = 1;
  std::uint32_t ownerIndex = 0, ownerGeneration = 0;
  bool running = false;
  bool stopRequested = false;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> waiters;
};

struct Schedule {
  std::vector<TimerKey> timers;  // a binary heap, soonest first
  std::vector<Timer> records;
  std::vector<std::uint32_t> freeRecords;
  std::vector<TimerKey> deferred;
  std::uint64_t seq = 0;
  std::vector<RoutineSlot> routines;
  std::vector<std::uint32_t> freeRoutines;

  void push(Timer t) {
    std::uint32_t record;
    if (!freeRecords.empty()) {
      record = freeRecords.back();
      freeRecords.pop_back();
      records[record] = std::move(t);
    } else {
      record = static_cast<std::uint32_t>(records.size());
      records.push_back(std::move(t));
    }
    const Timer& r = records[record];
    timers.push_back({r.due, r.seq, record});
    std::push_heap(timers.begin(), timers.end(), TimerLater{});
  }
};

}  // namespace sk::platform::internal
