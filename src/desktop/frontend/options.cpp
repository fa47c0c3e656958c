/*
 * Turns the argument list into a PlayOptions in two stages: a left-to-right pass reads each flag
 * and its value, then checks across flags run once everything has been read. The order of flags
 * therefore does not affect the combination checks, and when a flag is repeated its last value
 * wins. The first problem found ends the parse with a message in `error` and no options.
 */
#include "desktop/frontend/options.h"

#include <cmath>
#include <cstdlib>

namespace sk::desktop {

const char* const kPlayUsage =
    "usage: skerryrun play [options]\n"
    "  -h, --help            show this text and exit\n"
    "  -v, --version         show the version and exit\n"
    "  --fullscreen          start in fullscreen (F11 toggles)\n"
    "  --windowed            start in a window (the default)\n"
    "  --size WxH            window size, e.g. 1280x720\n"
    "  --no-vsync            do not wait for the display's refresh\n"
    "  --store PATH          keep progress in this file instead of the default place\n"
    "  --scene NAME          start in this scene\n"
    "  --mute                no sound\n"
    "  --dev                 developer keys: Delete clears all stored progress\n"
    "  --screenshot FILE     with --seconds: run that long, save a PNG of the last frame, quit\n"
    "  --seconds S           how long a screenshot run lasts (game frames at 30 per second)\n"
    "  --script FILE         scripted input for a screenshot run (see docs/automation.md)\n"
    "  --seed N              the random seed\n"
    "  --replay FILE         show a recorded run (last-run.json, best-run.json in the data folder)\n"
    "  --world-clock URL     the reward timers' world-clock address (overrides SKERRYRUN_WORLD_CLOCK);\n"
    "                        an empty URL makes them use the device clock\n";

namespace {
// strtod stops at the first character it cannot use, so `end` must sit on the terminator: "12px"
// fails, "1e3" passes as 1000. Empty text needs its own check because `end` is on the terminator
// there too. isfinite turns away "inf", "nan" and overflow. `out` is written even when the result
// is false.
bool number(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0' && std::isfinite(out);
}
}  // namespace

std::optional<PlayOptions> parsePlayOptions(const std::vector<std::string>& args, std::string& error) {
  PlayOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as it stands, even one that starts with a dash, and moves `i` onto
    // it so that the loop's own step goes past it. `a` stays bound to the flag.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = "missing value after " + a;
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    double n = 0;
    // Help and version only set a flag; parsing goes on, so a bad argument after them still fails.
    if (a == "-h" || a == "--help") o.help = true;
    else if (a == "-v" || a == "--version") o.version = true;
    else if (a == "--fullscreen") o.fullscreen = true;
    else if (a == "--windowed") o.fullscreen = false;
    else if (a == "--no-vsync") o.vsync = false;
    else if (a == "--dev") o.dev = true;
    else if (a == "--mute") o.mute = true;
    else if (a == "--size") {
      if (!value(v)) return std::nullopt;
      const auto x = v.find('x');
      double w = 0, h = 0;
      // "1280x720" splits at index 4 into "1280" and "720". Only the first x splits, so
      // "640x480x2" fails on "480x2". The range and whole-number tests come before the casts,
      // which keeps the conversion to int exact.
      if (x == std::string::npos || !number(v.substr(0, x), w) || !number(v.substr(x + 1), h) || w < 320 ||
          h < 240 || w > 16384 || h > 16384 || w != std::floor(w) || h != std::floor(h)) {
        error = "--size takes WIDTHxHEIGHT, at least 320x240, e.g. 1280x720";
        return std::nullopt;
      }
      o.width = static_cast<int>(w);
      o.height = static_cast<int>(h);
    } else if (a == "--store") {
      if (!value(o.store)) return std::nullopt;
    } else if (a == "--scene") {
      if (!value(o.scene)) return std::nullopt;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return std::nullopt;
    } else if (a == "--replay") {
      if (!value(o.replay)) return std::nullopt;
    } else if (a == "--script") {
      if (!value(o.script)) return std::nullopt;
    } else if (a == "--world-clock") {
      if (!value(v)) return std::nullopt;
      // Goes through `v` because the field is optional: an empty URL is stored as a set value,
      // distinct from the flag being absent.
      o.worldClock = v;
    } else if (a == "--seconds") {
      if (!value(v)) return std::nullopt;
      if (!number(v, n) || n <= 0 || n > 3600) {
        error = "--seconds takes a number of seconds above 0";
        return std::nullopt;
      }
      o.seconds = n;
    } else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      if (!number(v, n) || n < 0 || n != std::floor(n)) {
        error = "--seed takes a whole number";
        return std::nullopt;
      }
      o.seed = static_cast<std::uint64_t>(n);
    } else {
      error = "unknown argument " + a + " (try --help)";
      return std::nullopt;
    }
  }
  // Zero can only mean that --seconds was not given, since the loop accepts nothing at or below
  // it.
  if (!o.screenshot.empty() && o.seconds <= 0) {
    error = "--screenshot needs --seconds";
    return std::nullopt;
  }
  if (!o.replay.empty() && (!o.script.empty() || !o.scene.empty() || o.seed != 0)) {
    error = "--replay brings its own run; it goes without --script, --scene and --seed";
    return std::nullopt;
  }
  // With the earlier screenshot check, this leaves --screenshot and --seconds either both set or
  // both absent.
  if (o.screenshot.empty() && (o.seconds > 0 || !o.script.empty())) {
    error = "--seconds and --script go with --screenshot";
    return std::nullopt;
  }
  return o;
}

}  // namespace sk::desktop
