// The world clock: one fetch per app run, shared by every reward timer. The first timer that finds
// it not yet asked starts the fetch; the others wait for its end. Both end states last for the run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/reflect.h"
#include "rewards/moment.h"

namespace sk::platform {
class App;
class WebRequest;
}  // namespace sk::platform

namespace sk::rewards {

// The service's answer, read by field name. Only currentDateTime is used.
struct WorldClock {
  std::string currentDateTime;
  std::string utcOffset;
  std::string dayOfTheWeek;
  std::string timeZoneName;
  double currentFileTime = 0;
  std::string ordinalDate;
  std::string serviceResponse;

  static void reflect(platform::Reflect<WorldClock>& r) {
    r.field("currentDateTime", &WorldClock::currentDateTime)
        .field("utcOffset", &WorldClock::utcOffset)
        .field("dayOfTheWeek", &WorldClock::dayOfTheWeek)
        .field("timeZoneName", &WorldClock::timeZoneName)
        .field("ordinalDate", &WorldClock::ordinalDate)
        .field("serviceResponse", &WorldClock::serviceResponse);
  }
};

enum class State { NotInitialized = 0, Initializing = 1, Initialized = 2, FailedToInitialize = 3 };

// What one fetch asks for.
struct FetchDef {
  std::string url;
  int maxRetries = 3;
  std::string format = "yyyy-MM-dd'T'HH:mmzzz";
  double timeoutSeconds = 10;
};

// The class-wide fetch state, one per app run (app.shared<WorldClockBuilder>()).
struct WorldClockBuilder {
  std::string errorMessage;
  int connectrionRetries = 0;  // failed attempts so far, never reset
  WorldClock instance;
  Moment worldClockDate;         // the fetched moment …
  double worldClockElapsed = 0;  // … and the device's monotonic seconds when it was taken
  State currentState = State::NotInitialized;

  // Moves the fetch on (at most once a frame, whoever calls); true once the state has ended. The first
  // call starts it. Each waiting timer calls it from its own routine, so no one timer owns the fetch
  // and the removal of one cannot strand the others.
  static bool InitializeWorldClock(platform::App& app, const FetchDef& def);
  // The world-clock time now: the fetched moment plus the monotonic time since.
  Moment current(platform::App& app) const;

  std::shared_ptr<platform::WebRequest> request;  // the attempt under way
  std::uint64_t steppedFrame = 0;
  bool toldNoAddress = false;
};

WorldClockBuilder& worldClockBuilder(platform::App& app);

// --- the address setting ---
// The environment variable that overrides the build's default address.
inline constexpr const char* kWorldClockVariable = "SKERRYRUN_WORLD_CLOCK";
// The address in force: the one a command line gave (setWorldClockAddress), else the environment
// variable, else the build's default. Empty: none configured, the timers use the device clock.
std::string worldClockAddress(platform::App& app);
void setWorldClockAddress(platform::App& app, std::string url);

}  // namespace sk::rewards
