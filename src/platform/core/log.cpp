/*
 * Appends lines to a bounded in-memory log, echoing them to a stream if one is set, and searches
 * them by exact match.
 */
#include "platform/core/log.h"

#include <algorithm>

namespace sk::platform {

void Log::write(std::string line) {
  if (echo_) {
    std::fputs(line.c_str(), echo_);
    std::fputc('\n', echo_);
  }
  // Lines pushed out here no longer count in contains() or count().
  if (lines_.size() >= kMaxLines) {
    lines_.pop_front();
    ++dropped_;
  }
  lines_.push_back(std::move(line));
}

bool Log::contains(const std::string& line) const {
  return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

std::size_t Log::count(const std::string& line) const {
  return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line));
}

}  // namespace sk::platform
