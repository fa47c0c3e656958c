// Moments of the reward timers: an instant with the local offset it is shown in, and the texts they
// are read from and written as. Moments compare as instants, so an offset change never moves one.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/clock.h"

namespace sk::rewards {

// The stored texts carry seven fraction digits: moments live on that grid, so that what is stored
// reads back as the same moment, and its range (about ±29,000 years) holds any date a text can name.
using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
using Instant = std::chrono::time_point<std::chrono::system_clock, Ticks>;

struct Moment {
  Instant utc{};
  int offsetMinutes = 0;  // local = utc + offset
  bool operator==(const Moment&) const = default;
};

// A device clock reading on the grid (rounded down).
Moment fromClock(const platform::ClockReading& r);
// m moved by `seconds` (rounded to the grid).
Moment later(Moment m, double seconds);
// b − a in seconds.
double secondsBetween(const Moment& a, const Moment& b);

// Parses a world-clock time text exactly by a format of the usual custom date patterns: yyyy, MM, dd,
// HH, mm, ss, zzz (±hh:mm), quoted literals and punctuation. `localOffsetAt` gives the device's offset
// at an instant, in which the moment is then expressed; a format without zzz reads device local time.
// On failure returns nothing and sets `error`.
using OffsetAt = std::function<int(std::chrono::system_clock::time_point)>;
std::optional<Moment> parseExact(std::string_view text, std::string_view format, const OffsetAt& localOffsetAt,
                                 std::string& error);

// The round-trip text "yyyy-MM-ddTHH:mm:ss.fffffff+hh:mm" in the moment's own offset.
std::string formatRoundTrip(const Moment& m);
// Reads such a text back (also with "Z" for UTC); nothing for anything else.
std::optional<Moment> parseRoundTrip(std::string_view text);

std::chrono::system_clock::time_point toSystem(Instant t);

// "HH:MM:SS" of a span: its hours component (0 … 23, days dropped), minutes and seconds, truncated.
std::string formatSpan(double seconds);

}  // namespace sk::rewards
