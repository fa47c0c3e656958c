// Highestscore: a label that shows the best score of the active scene, read from the settings store
// before its first frame, whatever the order in which the game controller was set up.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/ui/ui.h"

namespace sk::run {

class RuvoGameController;

class Highestscore : public platform::Component {
 public:
  platform::Ref<platform::Text> score;
  platform::Ref<RuvoGameController> gameController;

  void onStart() override;

  static void reflect(platform::Reflect<Highestscore>& r);
};

}  // namespace sk::run
