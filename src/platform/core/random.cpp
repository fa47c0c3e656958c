/*
 * Expands one 64-bit seed into four words of state that every draw advances, so results depend on
 * the seed and on the number of draws before them; an empty integer range draws nothing.
 */
#include "platform/core/random.h"

namespace sk::platform {

namespace {
std::uint64_t splitmix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}
std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Random::reseed(std::uint64_t seed) {
  for (int i = 0; i < 4; i += 2) {
    // Successive splitmix outputs differ, so the four words are never all zero, a state that the
    // generator could not leave.
    const std::uint64_t v = splitmix(seed);
    s_[i] = static_cast<std::uint32_t>(v);
    s_[i + 1] = static_cast<std::uint32_t>(v >> 32);
  }
}

// xoshiro128**: small, fast and the same everywhere.
std::uint32_t Random::next() {
  const std::uint32_t result = rotl(s_[1] * 5, 7) * 9;
  const std::uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 11);
  return result;
}

int Random::range(int a, int b) {
  if (b <= a) return a;
  // Taken in 64 bits because b - a can overflow an int. The product's high half then scales the
  // draw without a division: with span 6, a draw of 0x80000000 gives a + 3.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  return static_cast<int>(a + static_cast<std::int64_t>((static_cast<std::uint64_t>(next()) * span) >> 32));
}

// A float holds 24 bits exactly, so the top 24 are kept; dividing by the largest such number makes
// 1 reachable.
float Random::value() { return static_cast<float>(next() >> 8) / static_cast<float>((1u << 24) - 1); }

float Random::range(float a, float b) { return a + (b - a) * value(); }

}  // namespace sk::platform
