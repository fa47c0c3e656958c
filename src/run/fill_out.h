// FillOut: the continue offer. Its first child is the panel; the panel's image fill is the 3-second
// countdown. A granted "Again" reward continues the run; a decline or the countdown running out ends it.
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

  static void reflect(platform::Reflect<FillOut>& r);
};

}  // namespace sk::run
