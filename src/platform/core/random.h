// The app's seeded random source: the same seed gives the same run on every machine.
#pragma once

#include <cstdint>

namespace sk::platform {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { reseed(seed); }
  void reseed(std::uint64_t seed);
  std::uint32_t next();
  // a … b − 1; a when the range is empty.
  int range(int a, int b);
  // a … b, both ends included.
  float range(float a, float b);
  // 0 … 1, both ends included.
  float value();

 private:
  std::uint32_t s_[4];
};

}  // namespace sk::platform
