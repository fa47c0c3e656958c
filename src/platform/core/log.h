// The diagnostic log: plain lines that tests and dumps read.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace sk::platform {

class Log {
 public:
  void write(std::string line);
  const std::vector<std::string>& lines() const { return lines_; }
  // Lines also go to this stream as they are written (nullptr: kept only in memory).
  void echoTo(std::FILE* stream) { echo_ = stream; }
  bool contains(const std::string& line) const;
  std::size_t count(const std::string& line) const;

 private:
  std::vector<std::string> lines_;
  std::FILE* echo_ = nullptr;
};

}  // namespace sk::platform
