/*
 * Obtains the current time from a web service through a small state machine that callers poll once
 * a frame or more. InitializeWorldClock keeps its progress in the builder shared through the app:
 * it sends one attempt at a time, and hands a successful answer to take. The state ends in take or
 * fail, and after that no further request is sent. A caller must see Initialized before it uses
 * current, which moves the fetched moment on by the device's elapsed seconds. The address
 * functions stand apart: the fetch reads only def.url.
 */
#include "rewards/world_clock.h"

#include <chrono>
#include <cstdlib>
#include <limits>

#include "platform/core/app.h"
#include "platform/web/json.h"
#include "platform/web/web.h"

#ifndef SK_WORLD_CLOCK_URL
#define SK_WORLD_CLOCK_URL ""
#endif

namespace sk::rewards {

using namespace platform;

namespace {

// given is separate from url so that an address set on purpose wins even when it is empty.
struct AddressSetting {
  bool given = false;
  std::string url;
};

// error is taken by value because a caller may pass b.errorMessage itself; the copy avoids moving
// a string onto itself.
void fail(App& app, WorldClockBuilder& b, std::string error) {
  b.errorMessage = std::move(error);
  b.currentState = State::FailedToInitialize;
  app.log().write("Error Loading World Clock:" + b.errorMessage);
}

// Reads the answer; on any fault the state ends failed with a clear text, never half set.
void take(App& app, WorldClockBuilder& b, const FetchDef& def, const std::string& text) {
  // An empty answer after an earlier failed attempt reports that attempt's error, as errorMessage
  // still holds it.
  if (text.empty()) return fail(app, b, b.errorMessage.empty() ? "the world clock sent an empty answer" : b.errorMessage);
  const JsonResult parsed = parseJson(text);
  if (!parsed) return fail(app, b, "the world clock's answer is not JSON: " + parsed.error);
  const std::optional<std::string> when = getString(parsed.value, "currentDateTime");
  if (!when) return fail(app, b, "the world clock's answer has no text \"currentDateTime\"");
  std::string error;
  DeviceClock& clock = app.clock();
  auto offsetAt = [&clock](std::chrono::system_clock::time_point t) { return clock.offsetAt(t); };
  std::optional<Moment> m = parseExact(*when, def.format, offsetAt, error);
  if (!m) return fail(app, b, error);
  // Built aside and moved in once the date has parsed. The other fields are optional and fall back
  // to an empty text or 0.
  WorldClock w;
  w.currentDateTime = *when;
  w.utcOffset = getString(parsed.value, "utcOffset").value_or("");
  w.dayOfTheWeek = getString(parsed.value, "dayOfTheWeek").value_or("");
  w.timeZoneName = getString(parsed.value, "timeZoneName").value_or("");
  w.currentFileTime = getNumber(parsed.value, "currentFileTime").value_or(0);
  w.ordinalDate = getString(parsed.value, "ordinalDate").value_or("");
  w.serviceResponse = getString(parsed.value, "serviceResponse").value_or("");
  // The text has whole minutes: the device's seconds fill them in.
  const auto deviceSeconds = std::chrono::floor<std::chrono::seconds>(clock.now().utc).time_since_epoch().count();
  *m = later(*m, static_cast<double>(((deviceSeconds % 60) + 60) % 60));
  b.instance = std::move(w);
  b.worldClockDate = *m;
  // Pairs the moment with the elapsed clock. With 12:00 in the text, device second 20 and elapsed
  // 50, current gives 12:00:50 at elapsed 80.
  b.worldClockElapsed = clock.elapsedSeconds();
  b.currentState = State::Initialized;
}

}  // namespace

WorldClockBuilder& worldClockBuilder(App& app) { return app.shared<WorldClockBuilder>(); }

bool WorldClockBuilder::InitializeWorldClock(App& app, const FetchDef& def) {
  WorldClockBuilder& b = worldClockBuilder(app);
  // True means ended, not succeeded; currentState tells which.
  if (b.currentState == State::Initialized || b.currentState == State::FailedToInitialize) return true;
  if (b.currentState == State::NotInitialized) b.currentState = State::Initializing;
  // The request test lets the very first call through even on frame 0, which equals steppedFrame's
  // starting value.
  if (b.steppedFrame == app.frameCount() && b.request) return false;
  b.steppedFrame = app.frameCount();
  // Attempts follow each other at once; a failed request is not waited on.
  while (true) {
    if (!b.request) {
      // maxRetries counts all attempts: 3 sends three requests, and 0 fails without sending one.
      if (b.connectrionRetries >= def.maxRetries) {
        fail(app, b, b.errorMessage);
        return true;
      }
      WebOptions opts;
      // Values outside 0 to 3600, both ends excluded, become 10 seconds; 2.5 gives 2500 ms.
      const double timeout = def.timeoutSeconds > 0 && def.timeoutSeconds < 3600 ? def.timeoutSeconds : 10;
      opts.totalTimeout = std::chrono::milliseconds(static_cast<long long>(timeout * 1000));
      opts.connectTimeout = std::min(opts.connectTimeout, opts.totalTimeout);
      b.request = app.web().get(def.url, opts);
    }
    if (!b.request->done()) return false;
    // The move empties b.request, so the next turn of the loop sends a new attempt.
    std::shared_ptr<WebRequest> done = std::move(b.request);
    if (done->ok()) {
      // An answer that arrives but cannot be read is final; only failed requests are tried again.
      take(app, b, def, done->text());
      return true;
    }
    if (b.connectrionRetries < std::numeric_limits<int>::max()) ++b.connectrionRetries;
    app.log().write("Error Loading World Clock. Retrying connection " + std::to_string(b.connectrionRetries));
    b.errorMessage = done->error();
  }
}

Moment WorldClockBuilder::current(App& app) const {
  Moment m = later(worldClockDate, app.clock().elapsedSeconds() - worldClockElapsed);
  // The offset is looked up again for the new moment, since it can change while the app runs, as
  // at a daylight-saving switch.
  m.offsetMinutes = app.clock().offsetAt(toSystem(m.utc));
  return m;
}

std::string worldClockAddress(App& app) {
  const AddressSetting& s = app.shared<AddressSetting>();
  if (s.given) return s.url;
  if (const char* v = std::getenv(kWorldClockVariable)) return v;
  return SK_WORLD_CLOCK_URL;
}

void setWorldClockAddress(App& app, std::string url) {
  AddressSetting& s = app.shared<AddressSetting>();
  s.given = true;
  s.url = std::move(url);
}

}  // namespace sk::rewards
