/*
 * Runs a combo meter kept in a UI image: trigger callbacks set or clear a flag, and the frame
 * update turns that flag into a rise or fall of the image's fill. Reaching full switches the combo
 * on and counts the filling in the settings store; reaching empty switches it off and rearms the
 * counting. In between nothing switches, so a combo lasts until the meter has drained completely.
 */
#include "challenges/power_up.h"

#include "garage/ruvo_shop.h"
#include "platform/core/app.h"
#include "platform/physics/physics.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"
#include "run/keys.h"
#include "run/ruvo_game_controller.h"

namespace sk::challenges {

using namespace sk::platform;
namespace keys = sk::run::keys;

namespace {

// Pursuer tags that charge the meter; "Enemy1" and "Enemy2" never do.
constexpr std::string_view kChargingTags[] = {"Enemy", "Enemy3", "Enemy4", "Enemy5", "Enemy6", "Enemy7"};

// Null for an empty reference as well as for an object without an image, so callers test one
// pointer.
Image* imageOf(const ObjectRef& o) { return o ? o->getComponent<Image>() : nullptr; }

bool shopShown(const run::RuvoGameController& gc) { return gc.shopMenu && gc.shopMenu->object().shown(); }

// Rungs on which a full meter adds to "TotalCombo" whatever their state; rung 9 only while open.
bool countsTotalCombo(int challenge, int complete) {
  switch (challenge) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
      return true;
    case 9:
      return complete == 0;
    default:
      return false;
  }
}

}  // namespace

bool PowerUp::charges(const Object& other) {
  for (std::string_view t : kChargingTags)
    if (other.compareTag(t)) return true;
  return false;
}

void PowerUp::onStart() {
  gameController = Ref<run::RuvoGameController>(app().findComponent<run::RuvoGameController>());
}

float PowerUp::meter() const {
  const Image* img = imageOf(Power);
  return img ? img->fillAmount() : 0;
}

void PowerUp::setGroundImage(bool on) {
  if (Image* img = imageOf(ground)) img->setEnabled(on);
}

void PowerUp::onUpdate() {
  auto refOf = [](Object* o) { return o ? o->ref() : ObjectRef(); };
  Player = refOf(app().findWithTag("Player"));
  ground = refOf(app().findWithTag("ground"));
  Power = refOf(app().findWithTag("pelmo"));

  // While a vehicle is being replaced two objects may carry the tag; the volume waits for one.
  const bool onePlayer = app().countWithTag("Player") == 1;
  if (auto* volume = object().getComponent<CapsuleCollider>()) volume->setEnabled(onePlayer);
  if (!onePlayer) ok = false;

  Image* bar = imageOf(Power);
  // A 0.02 s frame moves the fill by about 0.015. The thresholds below compare for equality, so
  // they need the fill to stop at exactly 0 and 1.
  if (Player && bar) bar->setFillAmount(bar->fillAmount() + (ok ? kRate : -kRate) * app().deltaTime());

  // meter() also gives 0 when the image is missing, so both tests ask for bar as well; otherwise a
  // missing image would end the combo.
  const float m = meter();
  if (bar && m == 1) {
    countFilling();
    if (Animatio) Animatio->setActive(true);
    PowerActive = true;
    if (Combo) Combo->setActive(true);
  }
  run::RuvoGameController* gc = gameController.get();
  if (bar && m == 0) {
    if (Animatio) Animatio->setActive(false);
    one = false;
    second = false;
    if (Combo) Combo->setActive(false);
    PowerActive = false;
    if (gc) gc->EnemyCount = 1;
  }

  if (gc && gc->gameStarted && !shopShown(*gc) && Player) object().setPosition(Player->position());

  if (Combo && Combo->shown() && combocount && gc)
    if (Text* label = combocount->getComponent<Text>())
      label->text = std::string("X").append(formatInt(gc->EnemyCount));
}

// Runs on each frame the meter is full, so `one` and `second` hold it to one count per filling.
// They reset only at empty: draining from 1 to 0.4 and filling again adds nothing.
void PowerUp::countFilling() {
  Store& store = app().store();
  if (keys::get(store, keys::Singlerun) == 0 && !one && keys::get(store, keys::ChallengeComplete) == 0) {
    one = true;
    keys::add(store, keys::Task1Combo, 1);
  }
  if (countsTotalCombo(keys::get(store, keys::Challenge), keys::get(store, keys::ChallengeComplete))) {
    app().log().write("testing");
    if (!second) {
      second = true;
      const int total = keys::get(store, keys::TotalCombo) + 1;
      keys::set(store, keys::TotalCombo, total);
      app().log().write(std::string("Total Combo ").append(formatInt(total)));
    }
  }
}

void PowerUp::onTriggerStay(Collider& other) {
  if (!charges(other.object())) return;
  ok = true;
  setGroundImage(true);
}

void PowerUp::onTriggerExit(Collider& other) {
  if (!charges(other.object())) return;
  // Clears the flag even if another pursuer is still inside; the next stay callback for that one
  // sets it again.
  ok = false;
  setGroundImage(false);
}

void PowerUp::reflect(Reflect<PowerUp>& r) {
  r.field("Animatio", &PowerUp::Animatio)
      .field("PowerActive", &PowerUp::PowerActive)
      .field("Combo", &PowerUp::Combo)
      .field("combocount", &PowerUp::combocount)
      .field("Power", &PowerUp::Power)
      .field("ground", &PowerUp::ground)
      .field("ok", &PowerUp::ok);
}

}  // namespace sk::challenges
