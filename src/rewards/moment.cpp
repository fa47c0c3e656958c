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
  std::string_view shape;  // 'd' a digit, '+' a sign
};
constexpr Token kTokens[] = {
    {"yyyy", "%4Y", "dddd"}, {"MM", "%2m", "dd"}, {"dd", "%2d", "dd"},     {"HH", "%2H", "dd"},
    {"mm", "%2M", "dd"},     {"ss", "%2S", "dd"}, {"zzz", "%Ez", "+dd:dd"},
};

// A shape holds kDigit and kSign for those kinds of character, and any other character as itself.
constexpr char kDigit = '\x01', kSign = '\x02';
std::string shapeOf(std::string_view pattern) {  // 'd' a digit, '+' a sign
  std::string s(pattern);
  for (char& c : s) c = c == 'd' ? kDigit : c == '+' ? kSign : c;
  return s;
}

// The date library is handed only text of the expected shape: some malformed offsets make it negate
// the most negative number.
bool fitsShape(std::string_view text, std::string_view shape) {
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const char c = text[i];
    const bool fits = shape[i] == kDigit ? c >= '0' && c <= '9' : shape[i] == kSign ? c == '+' || c == '-' : c == shape[i];
    if (!fits) return false;
  }
  return true;
}

// The date::parse format of a custom pattern and the shape of a text that matches it.
bool translate(std::string_view format, std::string& out, std::string& shape, std::size_t& zoneAt,
               std::string& error) {
  out.clear();
  shape.clear();
  zoneAt = std::string::npos;
  auto literal = [&](char c) {
    if (c == '%') out += "%%";
    else out += c;
    shape += c;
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
          if (t.pattern == "zzz") zoneAt = shape.size();
          out += t.parse;
          shape += shapeOf(t.shape);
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

bool plausibleOffset(std::chrono::minutes m) { return m.count() >= -14 * 60 && m.count() <= 14 * 60; }

std::string offsetText(int minutes) {
  const int a = minutes < 0 ? -minutes : minutes;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%c%02d:%02d", minutes < 0 ? '-' : '+', (a / 60) % 100, a % 60);
  return buf;
}

}  // namespace

std::optional<Moment> parseExact(std::string_view text, std::string_view format, const OffsetAt& localOffsetAt,
                                 std::string& error) {
  std::string fmt, shape;
  std::size_t zoneAt = 0;
  if (!translate(format, fmt, shape, zoneAt, error)) return std::nullopt;
  const bool hasZone = zoneAt != std::string::npos;
  const std::string quoted = "\"" + std::string(text) + "\"";
  if (!fitsShape(text, shape)) {
    error = "the time " + quoted + " does not match the format \"" + std::string(format) + "\"";
    return std::nullopt;
  }
  std::istringstream in{std::string(text)};
  Moment m;
  if (hasZone) {
    date::sys_seconds tp;
    std::chrono::minutes offset{0};
    in >> date::parse(fmt, tp, offset);  // with an offset in the text, the instant comes out in UTC
    // The offset must be one a zone can have, written as itself ("+12:99" reads as 13:39 otherwise).
    if (!in.fail() && (!plausibleOffset(offset) || text.substr(zoneAt, 6) != offsetText(static_cast<int>(offset.count()))))
      in.setstate(std::ios::failbit);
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
  // "dddd-dd-ddTdd:dd:dd", up to seven fraction digits, then "Z" or an offset.
  const std::string head = shapeOf("dddd-dd-ddTdd:dd:dd");
  if (text.size() < head.size() + 1 || !fitsShape(text.substr(0, head.size()), head)) return std::nullopt;
  std::string_view rest = text.substr(head.size());
  if (rest.front() == '.') {
    std::size_t digits = 1;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    if (digits == 1 || digits > 8) return std::nullopt;
    rest = rest.substr(digits);
  }
  if (rest != "Z" && !fitsShape(rest, shapeOf("+dd:dd"))) return std::nullopt;
  std::istringstream in{std::string(text)};
  date::sys_time<Ticks> tp;
  std::chrono::minutes offset{0};
  if (text.back() == 'Z') in >> date::parse("%FT%TZ", tp);
  else in >> date::parse("%FT%T%Ez", tp, offset);
  if (in.fail() || in.peek() != std::char_traits<char>::eof()) return std::nullopt;
  if (rest != "Z" && (!plausibleOffset(offset) || rest != offsetText(static_cast<int>(offset.count()))))
    return std::nullopt;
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
