/*
 * Runs the continue offer from its update: it notices the panel, schedules the decline control,
 * takes a granted reward and drains the countdown. An offer ends in StartGameAgain or GameOver1 on
 * the controller, and offered guards the reward, the countdown and the decline so that one offer
 * has one outcome. The stored check key carries the used continue over to the controller's
 * GameOver.
 */
#include "run/fill_out.h"

#include "platform/core/app.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"
#include "run/keys.h"
#include "run/ruvo_game_controller.h"
#include "services/ads_director.h"

namespace sk::run {

using namespace platform;

namespace {
constexpr float kCountdownRate = 0.33333334f;  // a full panel empties in 3 s
constexpr float kCloseDelay = 1.5f;

Image* panelImage(Object* panel) { return panel ? panel->getComponent<Image>() : nullptr; }
}  // namespace

void FillOut::onStart() {
  adsDirector = Ref<services::AdsDirector>(services::AdsDirector::find(app()));
  gameController = Ref<RuvoGameController>(app().findComponent<RuvoGameController>());
}

bool FillOut::offered() const {
  const Object* panel = object().child(0);
  return panel && panel->shown() && keys::get(app().store(), keys::check) == 0;
}

void FillOut::onUpdate() {
  Object* panel = object().child(0);
  const bool shownNow = panel && panel->shown();
  // visible is not cleared in these methods, so close1 is scheduled for the first showing only.
  if (shownNow && !visible) {
    invoke("close1", kCloseDelay);
    visible = true;
  }
  if (services::AdsDirector* ads = adsDirector.get(); ads && ads->again1) {
    // Cleared whether or not the reward is honoured, so one grant is handled once.
    ads->again1 = false;
    if (offered()) {
      // Set before the run resumes: the next GameOver finds it non-zero and goes straight to
      // GameOver1.
      keys::set(app().store(), keys::check, 1);
      panel->setActive(false);
      if (gameController) gameController->StartGameAgain();
    } else {
      // A reward that comes when no offer waits for it must not place a vehicle mid-run.
      app().log().write("FillOut: an \"Again\" reward came with no continue offer shown; dropped");
    }
  }
  Image* fill = panelImage(panel);
  // After a reward was taken above, offered is false here, so the countdown cannot also end the
  // run.
  if (!fill || !offered()) return;
  // A frame of 0.3 s takes about 0.1 off the fill.
  fill->setFillAmount(fill->fillAmount() - app().deltaTime() * kCountdownRate);
  if (fill->fillAmount() <= 0) {
    if (gameController) gameController->GameOver1();
    object().setActive(false);
  }
}

void FillOut::close1() {
  if (Object* c = Close.get()) c->setActive(true);
}

void FillOut::close() {
  // Declined once: a second press, or one after the offer ended, must not end the run again.
  if (!offered()) return;
  object().child(0)->setActive(false);
  if (gameController) gameController->GameOver1();
}

void FillOut::reflect(Reflect<FillOut>& r) {
  r.field("gameController", &FillOut::gameController)
      .field("adsDirector", &FillOut::adsDirector)
      .field("Close", &FillOut::Close)
      .field("visible", &FillOut::visible);
  // onUpdate schedules "close1" by this same text; keep the two alike.
  r.action("close", &FillOut::close).action("close1", &FillOut::close1);
}

}  // namespace sk::run
