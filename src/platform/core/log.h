// The diagnostic log: plain lines that tests and dumps read.
#pragma once

#include <cstddef>
#include <cstdio>
#include <deque>
#include <string>
#include <utility>

namespace sk::platform {

// Keeps the newest kMaxLines lines, so an hours-long run holds a bounded log; what went is counted.
class Log {
 public:
  static constexpr std::size_t kMaxLines = 10000;

  void write(std::string line);
  const std::deque<std::string>& lines() const { return lines_; }
  // Lines that the bound pushed out, oldest first, since the app started.
  std::size_t dropped() const { return dropped_; }
  // Lines also go to this stream as they are written (nullptr: kept only in memory).
  void echoTo(std::FILE* stream) { echo_ = stream; }
  // Puts back a log as another app had it (a replay starts from the log its recording opened with).
  void restore(std::deque<std::string> lines, std::size_t dropped) {
    lines_ = std::move(lines);
    dropped_ = dropped;
  }
  bool contains(const std::string& line) const;
  std::size_t count(const std::string& line) const;

 private:
  std::deque<std::string> lines_;
  std::size_t dropped_ = 0;
  std::FILE* echo_ = nullptr;
};

}  // namespace sk::platform
