// One reward step of a timer's list, as the scene lists it.
#pragma once

#include <string>

#include "platform/core/reflect.h"

namespace sk::rewards {

struct Reward {
  std::string unit;    // what is given, shown after the amount
  int reward = 0;      // the amount
  std::string sprite;  // its picture

  static void reflect(platform::Reflect<Reward>& r) {
    r.field("unit", &Reward::unit).field("reward", &Reward::reward).field("sprite", &Reward::sprite);
  }
};

// The message a reward screen shows for a claim: "You got 50 coins!", or "You got chest!" for a reward
// without an amount.
inline std::string rewardMessage(const Reward& r) {
  if (r.reward >= 1) return "You got " + std::to_string(r.reward) + " " + r.unit + "!";
  return "You got " + r.unit + "!";
}

// "unit reward" for log lines.
inline std::string describe(const Reward& r) { return r.unit + " " + std::to_string(r.reward); }

}  // namespace sk::rewards
