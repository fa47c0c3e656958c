#pragma once
// Where the desktop back ends send their diagnostic lines. The front end hands in the engine's log;
// without one, lines go to stderr.

#include <cstdio>
#include <functional>
#include <string_view>

namespace sk::desktop {

using LogFn = std::function<void(std::string_view line)>;

inline void logLine(const LogFn& log, std::string_view line) {
  if (log) {
    log(line);
  } else {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
}

}  // namespace sk::desktop
