// Where the player stands on the challenge ladder, as the stored keys say: the rows of the tables that
// check what a rung counts.
#pragma once

#include <string>

#include "common/fixtures.h"

namespace sk::test {

struct LadderState {
  int rung;       // "Challenge"
  int complete;   // "ChallengeComplete"
  int singlerun;  // "Singlerun"

  void store(App& app) const {
    storeInt(app, "Challenge", rung);
    storeInt(app, "ChallengeComplete", complete);
    storeInt(app, "Singlerun", singlerun);
  }
  // "Rung10Complete0Singlerun0", a row's name.
  std::string name() const {
    return "Rung" + std::to_string(rung) + "Complete" + std::to_string(complete) + "Singlerun" +
           std::to_string(singlerun);
  }
};

}  // namespace sk::test
