/*
 * Reads the arguments of the simulator's command line into a SimOptions, or gives back nothing and
 * one line of error. A single pass takes flags alone and other options with the argument after
 * them, checking ranges as it goes; rules between options wait until the end, so the order of the
 * arguments does not matter to them. The helpers `number` and `whole` accept a text only if all of
 * it is a number. An option given twice keeps its last value.
 */
#include "platform/automation/sim_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace sk::platform {

const char* const kSimUsage =
    "usage: skerryrun sim [--scene NAME|FILE | --build-index N] [--seconds S] [--fps F] [--seed N]\n"
    "                     [--store PATH|:memory:] [--script FILE] [--dump FILE] [--log FILE]\n"
    "                     [--clock ISO-8601-with-offset] [--world-clock URL] [--assets DIR] [--autopilot]\n"
    "                     [--report S] [--vehicle N] [--record FILE] [--runs FILE] [--until-runs N]\n"
    "       skerryrun sim --replay FILE [--dump FILE] [--log FILE] [--runs FILE] [--assets DIR]\n";

namespace {

// strtod stops at the first character it cannot use, so "30fps" leaves `end` short of the
// terminator and is refused. An empty text would pass that test, hence its own; isfinite turns
// away "inf", "nan" and overflows such as "1e999".
bool number(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0' && std::isfinite(out);
}

// Digits only, no sign, no exponent, within `max`: "1e30" or "4294967296" for an int is refused, not
// rounded or wrapped.
bool whole(const std::string& s, std::uint64_t max, std::uint64_t& out) {
  // The largest 64-bit value has 20 digits, so anything longer is refused, leading zeros included.
  if (s.empty() || s.size() > 20) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  // strtoull sets errno on overflow but does not clear it on success, so a leftover ERANGE would
  // refuse a good number. The range test is still needed for 20 digits: 99999999999999999999 does
  // not fit.
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(s.c_str(), &end, 10);
  if (errno == ERANGE || *end != '\0' || v > max) return false;
  out = v;
  return true;
}

}  // namespace

std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args, std::string& error) {
  SimOptions o;
  std::vector<std::string> makesRun;  // options a replay brings along itself
  auto fail = [&error](std::string line) {
    error = std::move(line);
    return std::nullopt;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "--help") {
      o.help = true;
      continue;
    }
    if (a == "--autopilot") {
      o.autopilot = true;
      makesRun.push_back(a);
      continue;
    }
    if (i + 1 >= args.size()) return fail("missing value after " + a);
    // The next argument is taken as the value whatever it looks like, even when it starts with
    // dashes, and the loop moves past it.
    const std::string& v = args[++i];
    double n = 0;
    std::uint64_t w = 0;
    // Options named here only say where output goes, how often to report, where assets lie or
    // which replay to play. A new option counts as making a run, and so clashes with --replay,
    // unless it is added to this list.
    if (a != "--dump" && a != "--log" && a != "--assets" && a != "--replay" && a != "--runs" && a != "--report")
      makesRun.push_back(a);
    if (a == "--scene") {
      // Empty text is refused because an empty `scene` means "not given" in the test after the
      // loop; replayPath works the same way.
      if (v.empty()) return fail("--scene takes a scene name or file");
      o.scene = v;
    } else if (a == "--build-index") {
      if (!whole(v, static_cast<std::uint64_t>(std::numeric_limits<int>::max()), w))
        return fail("--build-index takes a whole number from 0 to 2147483647");
      o.buildIndex = static_cast<int>(w);
    } else if (a == "--seconds") {
      if (!number(v, n) || n < 0 || n > 1e6) return fail("--seconds takes a number of seconds from 0 to 1000000");
      o.seconds = n;
    } else if (a == "--fps") {
      if (!number(v, n) || n < 1 || n > 1000) return fail("--fps takes a number from 1 to 1000");
      o.fps = n;
    } else if (a == "--seed") {
      if (!whole(v, std::numeric_limits<std::uint64_t>::max(), w))
        return fail("--seed takes a whole number from 0 to 18446744073709551615");
      o.seed = w;
    } else if (a == "--store") {
      if (v.empty()) return fail("--store takes a file path or :memory:");
      o.storePath = v;
    } else if (a == "--script") {
      if (v.empty()) return fail("--script takes a file");
      o.scriptPath = v;
    } else if (a == "--dump") {
      if (v.empty()) return fail("--dump takes a file, or - for standard output");
      o.dumpPath = v;
    } else if (a == "--log") {
      if (v.empty()) return fail("--log takes a file");
      o.logPath = v;
    } else if (a == "--clock") {
      ClockReading r;
      if (!parseIsoClock(v, r))
        return fail("--clock takes a time from 1900 to 2199 like 2026-12-23T10:00:00+01:00");
      o.clock = r;
    } else if (a == "--world-clock") {
      o.worldClock = v;  // an empty address is how a run asks for the device clock
    } else if (a == "--assets") {
      if (v.empty()) return fail("--assets takes a folder");
      o.assets = v;
    } else if (a == "--report") {
      if (!number(v, n) || n <= 0 || n > 1e6) return fail("--report takes a number of seconds above 0");
      o.reportEvery = n;
    } else if (a == "--record") {
      if (v.empty()) return fail("--record takes a file");
      o.recordPath = v;
    } else if (a == "--replay") {
      if (v.empty()) return fail("--replay takes a replay file");
      o.replayPath = v;
    } else if (a == "--runs") {
      if (v.empty()) return fail("--runs takes a file");
      o.runsPath = v;
    } else if (a == "--until-runs") {
      // Zero is refused because untilRuns uses it for "no limit".
      if (!whole(v, 1000000, w) || w == 0) return fail("--until-runs takes a whole number from 1 to 1000000");
      o.untilRuns = static_cast<int>(w);
    } else if (a == "--vehicle") {
      if (!whole(v, 1000, w)) return fail("--vehicle takes a garage index from 0 to 1000");
      o.vehicle = static_cast<int>(w);
    } else {
      return fail("unknown argument " + a + " (try --help)");
    }
  }
  if (!o.scene.empty() && o.buildIndex >= 0) return fail("give --scene or --build-index, not both");
  // The error names the first clashing option as typed: with --fps 60 --seed 2 beside --replay, it
  // is --fps.
  if (!o.replayPath.empty() && !makesRun.empty())
    return fail("--replay brings its own run; " + makesRun.front() + " cannot go with it");
  return o;
}

}  // namespace sk::platform
