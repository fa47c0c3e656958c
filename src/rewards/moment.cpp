#include "rewards/moment.h"

#include <date/date.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace sk::rewards {

using std::chrono::system_clock;

Moment fromClock(const platform::ClockReading& r) { return {date::floor<Ticks>(r.utc), r.offsetMinutes}; }

Moment later(Moment m, double seconds) {
  // Far past any span the timers use, and inside what the ticks can hold.
  constexpr double kLimit = 1.0e11;
  if (!std::isfinite(seconds)) return m;
  seconds = std::fmax(-kLimit, std::fmin(kLimit, seconds));
  m.utc += std::chrono::round<Ticks>(std::chrono::duration<double>(seconds));
  return m;
}

double secondsBetween(const Moment& a, const Moment& b) {
  return std::chrono::duration<double>(b.utc - a.utc).count();
}

system_clock::time_point toSystem(Instant t) {
  // Instants past the system clock's range (about 1678 … 2262) ask for the offset at its edge.
  constexpr auto kEdge = std::chrono::duration_cast<Ticks>(std::chrono::years(290));
  const Ticks since = std::clamp(t.time_since_epoch(), -kEdge, kEdge);
  return system_clock::time_point(std::chrono::duration_cast<system_clock::duration>(since));
}

namespace {

// One token of the custom pattern: what date::parse reads for it and how many characters it takes.
struct Token {
  std::string_view pattern;
  std::string_view parse;
  std::size_t width;
};
constexpr Token kTokens[] = {
    {"yyyy", "%4Y", 4}, {"MM", "%2m", 2}, {"dd", "%2d", 2}, {"HH", "%2H", 2},
    {"mm", "%2M", 2},   {"ss", "%2S", 2}, {"zzz", "%Ez", 6},
};

// The date::parse format of a custom pattern and the exact length of a text that matches it.
bool translate(std::string_view format, std::string& out, std::size_t& width, bool& hasZone, std::string& error) {
  out.clear();
  width = 0;
  hasZone = false;
  auto literal = [&](char c) {
    if (c == '%') out += "%%";
    else out += c;
    ++width;
  };
  for (std::size_t i = 0; i < format.size();) {
    const char c = format[i];
    if (c == '\'') {
      const std::size_t end = format.find('\'', i + 1);
      if (end == std::string_view::npos) {
        error = "the time format has an unclosed quote";
        return false;
      }
      for (std::size_t j = i + 1; j < end; ++j) literal(format[j]);
      i = end + 1;
      continue;
    }
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      bool known = false;
      for (const Token& t : kTokens) {
        if (format.substr(i, t.pattern.size()) == t.pattern) {
          out += t.parse;
          width += t.width;
          hasZone = hasZone || t.pattern == "zzz";
          i += t.pattern.size();
          known = true;
          break;
        }
      }
      if (!known) {
        error = "the time format uses an unsupported pattern at \"" + std::string(format.substr(i)) + "\"";
        return false;
      }
      continue;
    }
    literal(c);
    ++i;
  }
  return true;
}

std::string offsetText(int minutes) {
  const int a = minutes < 0 ? -minutes : minutes;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%c%02d:%02d", minutes < 0 ? '-' : '+', (a / 60) % 100, a % 60);
  return buf;
}

}  // namespace

std::optional<Moment> parseExact(std::string_view text, std::string_view format, const OffsetAt& localOffsetAt,
                                 std::string& error) {
  std::string fmt;
  std::size_t width = 0;
  bool hasZone = false;
  if (!translate(format, fmt, width, hasZone, error)) return std::nullopt;
  const std::string quoted = "\"" + std::string(text) + "\"";
  if (text.size() != width) {
    error = "the time " + quoted + " does not match the format \"" + std::string(format) + "\"";
    return std::nullopt;
  }
  std::istringstream in{std::string(text)};
  Moment m;
  if (hasZone) {
    date::sys_seconds tp;
    std::chrono::minutes offset{0};
    in >> date::parse(fmt, tp, offset);  // with an offset in the text, the instant comes out in UTC
    if (!in.fail()) m.utc = Instant(tp);
  } else {
    date::local_seconds lt;
    in >> date::parse(fmt, lt);
    if (!in.fail()) {
      // Device local time: the offset of that local time, found from the offset now near it.
      const Instant guess(lt.time_since_epoch());
      m.utc = guess - std::chrono::minutes(localOffsetAt(toSystem(guess)));
      m.utc = guess - std::chrono::minutes(localOffsetAt(toSystem(m.utc)));
    }
  }
  if (in.fail() || in.peek() != std::char_traits<char>::eof()) {
    error = "the time " + quoted + " does not match the format \"" + std::string(format) + "\"";
    return std::nullopt;
  }
  m.offsetMinutes = localOffsetAt(toSystem(m.utc));
  return m;
}

std::string formatRoundTrip(const Moment& m) {
  const auto local = date::floor<Ticks>(m.utc) + std::chrono::minutes(m.offsetMinutes);
  return date::format("%FT%T", date::local_time<Ticks>(local.time_since_epoch())) + offsetText(m.offsetMinutes);
}

std::optional<Moment> parseRoundTrip(std::string_view text) {
  if (text.size() < 20) return std::nullopt;
  std::istringstream in{std::string(text)};
  date::sys_time<Ticks> tp;
  std::chrono::minutes offset{0};
  if (text.back() == 'Z') in >> date::parse("%FT%TZ", tp);
  else in >> date::parse("%FT%T%Ez", tp, offset);
  if (in.fail() || in.peek() != std::char_traits<char>::eof()) return std::nullopt;
  Moment m;
  m.utc = tp;
  m.offsetMinutes = static_cast<int>(offset.count());
  return m;
}

std::string formatSpan(double seconds) {
  if (!std::isfinite(seconds)) seconds = 0;
  const double clamped = std::fmax(-9.0e15, std::fmin(9.0e15, seconds));
  const auto whole = static_cast<long long>(std::trunc(clamped));  // toward zero, as span components are
  const long long h = (whole / 3600) % 24, m = (whole / 60) % 60, s = whole % 60;
  char buf[32];
  auto two = [](long long v) { return v < 0 ? -v : v; };
  std::snprintf(buf, sizeof buf, "%s%02lld:%02lld:%02lld", whole < 0 ? "-" : "", two(h), two(m), two(s));
  return buf;
}

}  // namespace sk::rewards
