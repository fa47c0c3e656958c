#include "platform/core/clock.h"

#include <date/date.h>

#include <ctime>
#include <sstream>
#include <string_view>

namespace sk::platform {

int localOffsetMinutes(std::chrono::system_clock::time_point utc) {
  const std::time_t t = std::chrono::system_clock::to_time_t(utc);
  std::tm local{};
  localtime_r(&t, &local);
  return static_cast<int>(local.tm_gmtoff / 60);
}

ClockReading SystemClock::now() const {
  ClockReading r;
  r.utc = std::chrono::system_clock::now();
  r.offsetMinutes = localOffsetMinutes(r.utc);
  return r;
}

int SystemClock::offsetAt(std::chrono::system_clock::time_point utc) const { return localOffsetMinutes(utc); }

double SystemClock::elapsedSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ClockReading FixedClock::now() const {
  ClockReading r = start_;
  r.utc += std::chrono::round<std::chrono::system_clock::duration>(std::chrono::duration<double>(elapsed_));
  return r;
}

namespace {

// "yyyy-mm-ddThh:mm:ss" then "Z" or "+hh:mm" / "-hh:mm", by character class: the date library is
// handed only text of this shape (some malformed offsets make it negate the most negative number).
bool hasClockShape(const std::string& text) {
  static constexpr std::string_view kZulu = "dddd-dd-ddTdd:dd:ddZ";
  static constexpr std::string_view kOffset = "dddd-dd-ddTdd:dd:dd+dd:dd";
  const std::string_view shape = text.size() == kZulu.size() ? kZulu : kOffset;
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const char c = text[i];
    const bool fits = shape[i] == 'd' ? c >= '0' && c <= '9' : shape[i] == '+' ? c == '+' || c == '-' : c == shape[i];
    if (!fits) return false;
  }
  return true;
}

}  // namespace

bool parseIsoClock(const std::string& text, ClockReading& out) {
  if (!hasClockShape(text)) return false;
  std::istringstream in(text);
  date::sys_seconds tp;
  std::chrono::minutes offset{0};
  if (text.back() == 'Z') {
    in >> date::parse("%FT%TZ", tp);
  } else {
    in >> date::parse("%FT%T%Ez", tp, offset);
  }
  if (in.fail()) return false;
  in.peek();
  if (!in.eof()) return false;
  // The clock counts nanoseconds in 64 bits (years 1678 to 2262): a moment outside a range well inside
  // that would wrap; offsets beyond those of real time zones are typing mistakes.
  using namespace std::chrono;
  constexpr auto kEarliest = date::sys_days{date::year{1900} / 1 / 1};
  constexpr auto kLatest = date::sys_days{date::year{2200} / 1 / 1};
  if (tp < kEarliest || tp >= kLatest || offset > hours(14) || offset < -hours(14)) return false;
  // date::parse with an offset gives UTC already.
  out.utc = tp;
  out.offsetMinutes = static_cast<int>(offset.count());
  return true;
}

std::string formatIsoClock(const ClockReading& r) {
  const auto local = date::floor<std::chrono::seconds>(r.utc) + std::chrono::minutes(r.offsetMinutes);
  std::string s = date::format("%FT%T", local);
  const int off = r.offsetMinutes < 0 ? -r.offsetMinutes : r.offsetMinutes;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%c%02d:%02d", r.offsetMinutes < 0 ? '-' : '+', off / 60, off % 60);
  return s + buf;
}

}  // namespace sk::platform
