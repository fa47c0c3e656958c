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

void FillOut::onUpdate() {
  Object* panel = object().child(0);
  Store& store = app().store();
  const bool offered = panel && panel->shown();
  if (offered && !visible) {
    invoke("close1", kCloseDelay);
    visible = true;
  }
  if (services::AdsDirector* ads = adsDirector.get(); ads && ads->again1) {
    keys::set(store, keys::check, 1);
    if (panel) panel->setActive(false);
    if (gameController) gameController->StartGameAgain();
    ads->again1 = false;
  }
  Image* fill = panelImage(panel);
  if (!fill) return;
  const bool available = keys::get(store, keys::check) == 0;
  if (panel->shown() && available)
    fill->setFillAmount(fill->fillAmount() - app().deltaTime() * kCountdownRate);
  if (fill->fillAmount() <= 0 && available) {
    if (gameController) gameController->GameOver1();
    object().setActive(false);
  }
}

void FillOut::close1() {
  if (Object* c = Close.get()) c->setActive(true);
}

void FillOut::close() {
  if (Object* panel = object().child(0)) panel->setActive(false);
  if (gameController) gameController->GameOver1();
}

void FillOut::reflect(Reflect<FillOut>& r) {
  r.field("gameController", &FillOut::gameController)
      .field("adsDirector", &FillOut::adsDirector)
      .field("Close", &FillOut::Close)
      .field("visible", &FillOut::visible);
  r.action("close", &FillOut::close).action("close1", &FillOut::close1);
}

}  // namespace sk::run
