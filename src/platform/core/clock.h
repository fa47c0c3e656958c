// The device clock: local date and time with its UTC offset, and a monotonic count of the seconds the
// device has been running, which the user cannot set and which keeps counting while the app sleeps.
// Tests and `sim` replace both together.
#pragma once

#include <chrono>
#include <string>

namespace sk::platform {

struct ClockReading {
  std::chrono::system_clock::time_point utc;
  int offsetMinutes = 0;  // local = utc + offset
};

class DeviceClock {
 public:
  virtual ~DeviceClock() = default;
  virtual ClockReading now() const = 0;
  // The local offset in minutes at an instant (daylight saving time can make it differ from now's).
  virtual int offsetAt(std::chrono::system_clock::time_point utc) const = 0;
  // Monotonic seconds from an arbitrary origin: only differences mean something.
  virtual double elapsedSeconds() const = 0;
  // Called once per frame with the unscaled frame time; a fixed clock advances with it.
  virtual void advance(double /*seconds*/) {}
};

// The machine's real clock.
class SystemClock final : public DeviceClock {
 public:
  ClockReading now() const override;
  int offsetAt(std::chrono::system_clock::time_point utc) const override;
  double elapsedSeconds() const override;
};

// A clock that starts at a given instant and moves only with app time.
class FixedClock final : public DeviceClock {
 public:
  explicit FixedClock(ClockReading start) : start_(start) {}
  ClockReading now() const override;
  int offsetAt(std::chrono::system_clock::time_point) const override { return start_.offsetMinutes; }
  double elapsedSeconds() const override { return running_; }
  void advance(double seconds) override {
    elapsed_ += seconds;
    running_ += seconds;
  }
  // Time that passes without frames, as while the app sleeps in the background.
  void skip(double seconds) { advance(seconds); }
  // Sets the date and time as a user does; the monotonic count goes on unchanged.
  void set(ClockReading r) {
    start_ = r;
    elapsed_ = 0;
  }

 private:
  ClockReading start_;
  double elapsed_ = 0;  // summed as seconds, so that many small frames add up exactly
  double running_ = 0;
};

// The machine's local offset in minutes at an instant, by its time zone (TZ).
int localOffsetMinutes(std::chrono::system_clock::time_point utc);

// Parses "2026-12-23T10:00:00+01:00" (or "Z") for moments from 1900 to 2199 and offsets up to ±14:00;
// false for anything else.
bool parseIsoClock(const std::string& text, ClockReading& out);
// Formats as "2026-12-23T10:00:00+01:00" in local time.
std::string formatIsoClock(const ClockReading& r);

}  // namespace sk::platform
