/*
 * Builds store keys from run-time values: a copy's name in capitals, or a base and a timer number,
 * so "LastReward" and 2 give "LastReward_2".
 */
#include "run/keys.h"

#include "platform/core/math.h"

namespace sk::run::keys {

std::string carouselUnlocked(std::string_view copyName) {
  return platform::upperAscii(std::string(copyName));
}

std::string rewardKey(std::string_view base, int timerNumber) {
  if (timerNumber == 0) return std::string(base);
  return std::string(base) + "_" + std::to_string(timerNumber);
}

}  // namespace sk::run::keys
