#include "run/highestscore.h"

#include "platform/core/app.h"
#include "platform/core/math.h"
#include "platform/store/store.h"
#include "run/keys.h"
#include "run/ruvo_game_controller.h"

namespace sk::run {

using namespace platform;

void Highestscore::onStart() {
  gameController = Ref<RuvoGameController>(app().findComponent<RuvoGameController>());
  // The store, not the controller's copy, so the label is right even before the controller is set up.
  const int best = app().store().getInt(keys::highScore(app().sceneName()), 0);
  if (Text* label = score.get()) label->text = formatInt(best);
}

void Highestscore::reflect(Reflect<Highestscore>& r) {
  r.field("score", &Highestscore::score).field("gameController", &Highestscore::gameController);
}

}  // namespace sk::run
