// Pieces of the game that small fixtures build around the part under test.
#pragma once

#include "common/fixtures.h"

namespace sk::run {
class RuvoGameController;
}

namespace sk::test {

struct ControllerDef {
  // The run has started and a shown "Ground" object stands for the ground plane (so nothing probes
  // for ground).
  bool runOn = false;
};

// The object "GameController", tagged so, holding a controller whose own update is switched off:
// the tests drive the run, or only read and set its fields.
run::RuvoGameController& addController(App& app, const ControllerDef& def = {});

}  // namespace sk::test
