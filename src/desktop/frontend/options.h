// The command line of `skerryrun play`, read as Linux games read theirs.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sk::desktop {

struct PlayOptions {
  bool help = false;
  bool version = false;
  bool fullscreen = false;
  int width = 1280, height = 720;
  bool vsync = true;
  std::string store;       // empty: the default place
  bool dev = false;        // developer keys (the Delete-key store reset)
  std::string scene;       // empty: the build list's start scene
  std::string screenshot;  // with seconds: run that long, write a PNG of the last frame, quit
  double seconds = 0;
  std::string script;
  std::uint64_t seed = 0;  // 0: from the clock
  bool mute = false;
  std::string replay;      // show this replay instead of playing
  std::optional<std::string> worldClock;  // the reward timers' world-clock address; none: the default
};

// Reads the arguments (without the program name). On a bad one, returns nothing and sets `error` to
// one line.
std::optional<PlayOptions> parsePlayOptions(const std::vector<std::string>& args, std::string& error);

extern const char* const kPlayUsage;

}  // namespace sk::desktop
