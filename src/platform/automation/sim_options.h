// The command line of `skerryrun sim` (docs/automation.md), read into one struct so that every bad
// argument is one line and the runner itself only runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/clock.h"

namespace sk::platform {

struct SimOptions {
  bool help = false;
  std::string scene;            // empty: the build list's start scene
  int buildIndex = -1;          // -1: by name
  double seconds = 10;
  double fps = 30;
  std::uint64_t seed = 1;
  std::string storePath = ":memory:";
  std::string scriptPath, dumpPath, logPath, assets;
  std::optional<ClockReading> clock;
  std::optional<std::string> worldClock;  // the reward timers' address; empty asks for the device clock
  bool autopilot = false;       // a built-in player steers and restarts runs
  double reportEvery = 0;       // > 0: a line of vitals on standard error every this many seconds
  std::string recordPath;       // write the run as a replay
  std::string replayPath;       // play a replay instead of the options that make a run
  std::string runsPath;         // write each ended run's figures, one JSON line each
  int vehicle = -1;             // >= 0: the garage's vehicle index, stored before the first frame
  int untilRuns = 0;            // > 0: stop after the frame in which this many runs have ended
};

// Reads the arguments (without the program name). On a bad one, returns nothing and sets `error` to
// one line.
std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args, std::string& error);

extern const char* const kSimUsage;

}  // namespace sk::platform
