// The device clock: local date and time with its UTC offset. Tests and `sim` replace it.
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
  // Called once per frame with the unscaled frame time; a fixed clock advances with it.
  virtual void advance(double /*seconds*/) {}
};

// The machine's real clock.
class SystemClock final : public DeviceClock {
 public:
  ClockReading now() const override;
};

// A clock that starts at a given instant and moves only with app time.
class FixedClock final : public DeviceClock {
 public:
  explicit FixedClock(ClockReading start) : start_(start) {}
  ClockReading now() const override;
  void advance(double seconds) override { elapsed_ += seconds; }
  void set(ClockReading r) {
    start_ = r;
    elapsed_ = 0;
  }

 private:
  ClockReading start_;
  double elapsed_ = 0;  // summed as seconds, so that many small frames add up exactly
};

// Parses "2026-12-23T10:00:00+01:00" (or "Z") for moments from 1900 to 2199 and offsets up to ±14:00;
// false for anything else.
bool parseIsoClock(const std::string& text, ClockReading& out);
// Formats as "2026-12-23T10:00:00+01:00" in local time.
std::string formatIsoClock(const ClockReading& r);

}  // namespace sk::platform
