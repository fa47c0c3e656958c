// FillOut: the continue offer. Its first child is the panel; the panel's image fill is the 3-second
// countdown (game time, so it stands still while the advertisement that may buy the continue shows).
// A granted "Again" reward continues the run; a decline or the countdown running out ends it. A reward
// that comes while no offer is up is dropped with a log line, never placing a vehicle mid-run.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sk::services {
class AdsDirector;
}

namespace sk::run {

class RuvoGameController;

class FillOut : public platform::Component {
 public:
  platform::Ref<RuvoGameController> gameController;
  platform::Ref<services::AdsDirector> adsDirector;
  platform::ObjectRef Close;  // the decline control, shown 1.5 s after the panel
  bool visible = false;

  void onStart() override;
  void onUpdate() override;
  void close();
  void close1();

  // The panel is up and the continue of this scene load is still unused.
  bool offered() const;

  static void reflect(platform::Reflect<FillOut>& r);
};

}  // namespace sk::run
