/*
 * Runs a shop panel whose display copy, balance and ownership follow the app's store. Opening
 * reads the balance and the stored index, works out the largest stats, clears the run's vehicle
 * away and calls ChangeItem, which builds the copy; paging and a finished purchase go through
 * ChangeItem too. SelectItem either buys the current item or hands its template to startRun, which
 * gives the game controller a new player vehicle and hides the shop. The largest stats must be
 * known before ChangeItem runs, because the bars are shares of them. Closing without a choice puts
 * a vehicle back through putBackRunVehicle.
 */
#include "garage/ruvo_shop.h"

#include <algorithm>

#include "garage/character.h"
#include "garage/character_manager.h"
#include "platform/core/app.h"
#include "platform/presentation/presentation.h"
#include "platform/store/store.h"
#include "run/keys.h"
#include "run/ruvo_game_controller.h"
#include "vehicles/ruvo_car.h"

namespace sk::garage {

using namespace platform;

namespace {

constexpr int kCheckMoneyThreshold = 200;

// A null object or one without a Text is passed over, so callers can hand in the result of a find
// unchecked.
void setText(Object* o, const std::string& text) {
  if (!o) return;
  if (Text* t = o->getComponent<Text>()) t->text = text;
}
void setFill(Object* o, float v) {
  if (!o) return;
  if (Image* img = o->getComponent<Image>()) img->setFillAmount(v);
}
// Sets the layer on the object and then on each descendant by recursion, so child parts land on
// the same layer as the root.
void setLayerTree(Object& o, int layer) {
  o.setLayer(layer);
  for (std::size_t i = 0; i < o.childCount(); ++i) setLayerTree(*o.child(i), layer);
}
// A bar of 0 (or of an item list whose largest value is 0) is empty, never not-a-number.
float share(float value, float max) { return max > 0 ? std::clamp(value / max, 0.0f, 1.0f) : 0.0f; }
// The yaw of an object, read back in [0, 360).
float yawOf(const Object& o) { return o.eulerAngles().y; }

}  // namespace

// The lookup repeats on each call until a controller is found and is then kept in the field. It
// can return null, which callers must check.
run::RuvoGameController* RuvoShop::controller() {
  if (!gameController) gameController = Ref<run::RuvoGameController>(app().findComponent<run::RuvoGameController>());
  return gameController.get();
}

// --- set-up -------------------------------------------------------------------------------------------

void RuvoShop::onStart() {
  if (items.empty()) return;
  controller();
  // The handlers capture this Ref and test it before each call, instead of relying on a bare this
  // pointer.
  Ref<RuvoShop> self(this);
  if (Button* b = buttonNextItem.get()) b->addHandler([self] { if (self) self->ChangeItem(1); });
  if (Button* b = buttonPrevItem.get()) b->addHandler([self] { if (self) self->ChangeItem(-1); });
  if (Button* b = buttonSelectItem.get()) b->addHandler([self] { if (self) self->SelectItem(); });
}

void RuvoShop::onEnable() {
  if (Object* cam = shopCamera.get()) cam->setActive(true);
  hideMiniMap();
  // The field's present value is the fallback, so a store without the key leaves the balance as
  // the scene set it.
  moneyLeft = app().store().getInt(moneyKey, moneyLeft);
  showMoney();
  // The scan runs only while all four maxima are 0, so values set in the scene or found at an
  // earlier opening are kept. With cars of speed 20 and 40, speedMax becomes 40 and the slower car
  // fills half its bar.
  if (speedMax == 0 && rotateSpeedMax == 0 && healthMax == 0 && damageMax == 0) {
    for (index = 0; index < static_cast<int>(items.size()); ++index) {
      const Object* icon = items[static_cast<std::size_t>(index)].itemIcon.get();
      const auto* car = icon ? icon->getComponent<vehicles::RuvoCar>() : nullptr;
      // Items without a template or a RuvoCar add nothing to the maxima.
      if (!car) continue;
      speedMax = std::max(speedMax, car->speed);
      rotateSpeedMax = std::max(rotateSpeedMax, car->rotateSpeed);
      healthMax = std::max(healthMax, car->health);
      damageMax = std::max(damageMax, static_cast<float>(car->damage));
    }
  }
  // The stored index may not fit the list; the ChangeItem(0) below brings it into range before it
  // is used.
  currentItem = app().store().getInt(currentItemKey, currentItem);
  // startRun leaves this set, so it must be cleared here for SelectItem to work when the shop is
  // shown again.
  selecting_ = false;
  removeRunVehicle();
  ChangeItem(0);
  focusSelect();
}

void RuvoShop::onDisable() {
  if (Object* cam = shopCamera.get()) cam->setActive(false);
  restoreMiniMap();
  if (Object* icon = currentIcon.get()) {
    // The yaw is kept so that the copy made at the next opening goes on from the same angle.
    itemRotation = yawOf(*icon);
    icon->destroy();
  }
  currentIcon = {};
}

void RuvoShop::hideMiniMap() {
  run::RuvoGameController* gc = controller();
  Object* map = gc ? gc->miniMap.get() : nullptr;
  // One the HUD already hides stays as it is, and is left hidden on closing.
  if (!map || !map->activeSelf()) return;
  map->setActive(false);
  // Set only when this shop did the hiding; restoreMiniMap therefore never shows a map that
  // something else had hidden.
  hiddenMiniMap_ = map->ref();
}

void RuvoShop::restoreMiniMap() {
  if (Object* map = hiddenMiniMap_.get()) map->setActive(true);
  hiddenMiniMap_ = {};
}

void RuvoShop::showMoney() { setText(moneyText.get(), formatInt(moneyLeft) + moneySign); }

// Puts the UI focus on the select button, and does nothing when that button is not set.
void RuvoShop::focusSelect() {
  if (Button* b = buttonSelectItem.get()) ui(app()).setFocus(&b->object());
}

// --- paging -------------------------------------------------------------------------------------------

void RuvoShop::ChangeItem(int changeValue) {
  if (items.empty()) return;
  const int last = static_cast<int>(items.size()) - 1;
  // Past either end wraps round; a stored index far outside the list lands on an end too.
  currentItem = wrapAdd(currentItem, changeValue);
  // With four items last is 3: 3 + 1 gives 4 and becomes 0, and 0 - 1 gives -1 and becomes 3. A
  // stored 9 opened with a step of 0 becomes 0.
  if (currentItem > last) currentItem = 0;
  else if (currentItem < 0) currentItem = last;
  if (Object* icon = currentIcon.get()) {
    itemRotation = yawOf(*icon);
    icon->destroy();
  }
  // Cleared before the template check, so an item without one leaves no reference to the destroyed
  // copy.
  currentIcon = {};
  ShopItem& item = items[static_cast<std::size_t>(currentItem)];
  Object* source = item.itemIcon.get();
  if (!source) return;
  Object& copy = app().instantiate(*source, {.position = itemIconPosition, .rotation = Quat(1, 0, 0, 0)});
  // Only the yaw carries over from the previous copy; pitch and roll start at 0.
  copy.setEulerAngles({0, itemRotation, 0});
  // The template may carry another tag. Without "Player" on it, the copy is passed over by the tag
  // search in removeRunVehicle, which startRun calls while the copy still exists.
  copy.setTag("Untagged");
  setLayerTree(copy, displayLayer);
  // The display copy is a picture of the vehicle: it neither drives nor steers.
  if (auto* car = copy.getComponent<vehicles::RuvoCar>()) car->setEnabled(false);
  hideRunOnlyParts(copy);
  currentIcon = copy.ref();
  if (Animation* a = copy.getComponent<Animation>()) a->play();
  fillStats(copy);
  // The key is built from the copy's name, the same one SelectItem writes at a purchase. The
  // item's own lockState is the fallback, so an item set to 1 in the scene is owned without a
  // store entry.
  item.lockState = app().store().getInt(run::keys::shopOwned(copy.name()), item.lockState);
  if (item.lockState == 1) {
    if (Text* t = priceText.get()) t->text = "GO!";
    // Only an owned item is stored as the current one; paging over locked items leaves the last
    // owned choice in the store.
    app().store().setInt(currentItemKey, currentItem);
  } else if (Text* t = priceText.get()) {
    t->text = formatInt(item.price) + moneySign;
  }
}

// Each bar is the car's value as a share of the largest in the shop, while the text beside it
// shows the plain value: speed 30 with speedMax 40 fills 0.75 and reads 30. A copy without a
// RuvoCar leaves the previous bars and texts.
void RuvoShop::fillStats(Object& copy) {
  const auto* car = copy.getComponent<vehicles::RuvoCar>();
  if (!car) return;
  Object& self = object();
  setFill(self.find("Base/Stats/Speed/Full"), share(car->speed, speedMax));
  setFill(self.find("Base/Stats/RotateSpeed/Full"), share(car->rotateSpeed, rotateSpeedMax));
  setFill(self.find("Base/Stats/Health/Full"), share(car->health, healthMax));
  setFill(self.find("Base/Stats/Damage/Full"), share(static_cast<float>(car->damage), damageMax));
  setText(self.find("Base/Stats/Speed/Text"), formatFloat(car->speed));
  setText(self.find("Base/Stats/RotateSpeed/Text"), formatFloat(car->rotateSpeed));
  setText(self.find("Base/Stats/Health/Text"), formatFloat(car->health));
  setText(self.find("Base/Stats/Damage/Text"), formatInt(car->damage));
}

// --- buying and selecting -----------------------------------------------------------------------------

void RuvoShop::SelectItem() {
  // selecting_ is set once a run is starting, so a second press cannot place another vehicle.
  if (items.empty() || selecting_) return;
  // currentItem is a public, reflected field and can be changed without ChangeItem, so it is
  // clamped before it indexes the list.
  currentItem = std::clamp(currentItem, 0, static_cast<int>(items.size()) - 1);
  ShopItem& item = items[static_cast<std::size_t>(currentItem)];
  Object* source = item.itemIcon.get();
  if (item.lockState == 1) {
    if (source) startRun(*source);
    return;
  }
  // A locked item without a template cannot be bought: its ownership key is made from the
  // template's name.
  if (!source) return;
  Store& store = app().store();
  // Coins earned while the shop was open count: the balance is read at the moment of buying.
  moneyLeft = store.getInt(moneyKey, moneyLeft);
  // A negative price counts as 0, so a purchase never adds coins.
  const int cost = std::max(item.price, 0);
  // A balance equal to the price is enough: 1000 coins buy an item of 1000 and leave 0, while 999
  // are refused with nothing stored.
  if (moneyLeft < cost) {
    showMoney();
    return;
  }
  item.lockState = 1;
  // Deduction first, then ownership, in one commit: the purchase is stored whole or not at all.
  moneyLeft -= cost;
  store.setInt(moneyKey, moneyLeft);
  // The suffix makes the key equal to the one ChangeItem reads from the display copy's name; a
  // change to either side would lose track of owned vehicles.
  store.setInt(run::keys::shopOwned(source->name() + "(Clone)"), 1);
  store.commit();
  showMoney();
  if (Object* icon = currentIcon.get(); icon && unlockEffect)
    app().instantiate(*unlockEffect, {.position = icon->position(), .rotation = icon->rotation()});
  // A step of 0 rebuilds the copy of the same item and reads its ownership again, which turns the
  // price into "GO!" and stores it as the current item.
  ChangeItem(0);
}

// Takes the item's template, not the display copy, whose RuvoCar is disabled and whose layer is
// changed. Without a controller no vehicle is placed and the shop just closes.
void RuvoShop::startRun(Object& source) {
  run::RuvoGameController* gc = controller();
  if (Object* g = Ground.get()) g->setActive(false);
  if (gc) {
    selecting_ = true;
    // A vehicle already on the road gives way first, and its clock stops: one "Player", one clock.
    removeRunVehicle();
    gc->cancelInvoke("ScorePerSecond");
    // Must follow removeRunVehicle, which destroys whatever is tagged "Player" and would take the
    // new vehicle too.
    Object& copy = app().instantiate(source);
    copy.setTag("Player");
    gc->playerObject = Ref<vehicles::RuvoCar>(copy.getComponent<vehicles::RuvoCar>());
    gc->ok = true;  // the controller places no second vehicle
    if (Object* follow = gc->Follow.get()) follow->setActive(true);
    gc->gameStarted = true;
    // Called last, once the player, the follow object and both flags are in place.
    gc->StartGame();
  }
  if (Object* icon = currentIcon.get()) icon->destroy();
  // Cleared before the object is hidden, so onDisable finds no copy to destroy a second time.
  currentIcon = {};
  if (Object* cam = shopCamera.get()) cam->setActive(false);
  object().setActive(false);
}

// Works in two passes: first the vehicle the controller refers to, whatever its tag, then any
// object tagged "Player". The reference may point to a template, which must not be destroyed.
void RuvoShop::removeRunVehicle() {
  run::RuvoGameController* gc = controller();
  if (!gc) return;
  if (vehicles::RuvoCar* old = gc->playerObject.get(); old && !old->object().isTemplate()) {
    old->object().setTag("Untagged");
    old->object().destroy();
  }
  while (Object* other = app().findWithTag("Player")) {
    // The loop ends because each object found loses the tag before the next search, even if
    // destroying it takes effect later.
    other->setTag("Untagged");
    other->destroy();
  }
}

void RuvoShop::putBackRunVehicle() {
  run::RuvoGameController* gc = controller();
  if (!gc) return;
  const vehicles::RuvoCar* standing = gc->playerObject.get();
  // A vehicle that still stands is kept. A template or one already being destroyed does not count
  // as standing.
  if (standing && !standing->object().isTemplate() && !standing->object().dying()) return;
  CharacterManager* manager = CharacterManager::Instance(app());
  if (!manager || manager->characters.empty()) return;
  // The vehicle comes from the character manager's current choice, not from the shop's
  // currentItem, so a locked item left on display is not driven.
  Object* source = manager->characters[static_cast<std::size_t>(manager->clampedIndex())].get();
  if (!source || !source->getComponent<vehicles::RuvoCar>()) return;
  Object& copy = app().instantiate(*source);
  copy.setTag("Player");
  gc->playerObject = Ref<vehicles::RuvoCar>(copy.getComponent<vehicles::RuvoCar>());
  // Sets the same two flags as startRun but does not call StartGame.
  gc->ok = true;
  gc->gameStarted = true;
}

// The showOnClose panels and the run's vehicle come back only through here; startRun hides the
// shop without either.
void RuvoShop::Close() {
  object().setActive(false);
  for (const ObjectRef& r : showOnClose)
    if (Object* o = r.get()) o->setActive(true);
  putBackRunVehicle();
}

void RuvoShop::click() { static_cast<void>(app().loadScene("RuvoGame")); }  // an unknown name is logged by the app

// --- every frame --------------------------------------------------------------------------------------

void RuvoShop::onUpdate() {
  if (items.empty()) return;
  // The speed is in degrees per second: 100 with a frame of 0.02 s turns the copy by 2 degrees,
  // about the world's vertical axis.
  if (Object* icon = currentIcon.get()) icon->rotate({0, itemSpinSpeed * app().deltaTime(), 0}, Space::World);
  const Input& in = app().input();
  const float axis = in.axisRaw(changeItemButton);
  // The arrows that page also move the focus along the button row: it stays on select.
  if (axis != 0) focusSelect();
  // One press gives one step. With the axis at 1, 1, 0, -1 over four frames, the first pages
  // forward, the second is ignored, the third only releases the latch and the fourth pages back.
  if (buttonPressed) {
    if (axis == 0 || in.buttonUp(selectItemButton)) buttonPressed = false;
    return;
  }
  if (axis > 0) {
    // Goes through the button, so a key press runs the same handlers as a click on it.
    if (Button* b = buttonNextItem.get()) b->click();
  } else if (axis < 0) {
    if (Button* b = buttonPrevItem.get()) b->click();
  }
  // A "Submit" the focus already clicked a button with is taken and reads as not gone down here.
  if (in.buttonDown(selectItemButton))
    if (Button* b = buttonSelectItem.get()) b->click();
  // Holding select also sets the latch, so paging waits until the button is let go or a frame
  // finds the axis at 0.
  if (axis != 0 || in.button(selectItemButton)) buttonPressed = true;
}

// selecting_ and hiddenMiniMap_ are left out: they hold passing state of one opening, not scene
// settings.
void RuvoShop::reflect(Reflect<RuvoShop>& r) {
  using S = RuvoShop;
  r.field("gameController", &S::gameController)
      .field("Ground", &S::Ground)
      .field("moneyLeft", &S::moneyLeft)
      .field("moneyText", &S::moneyText)
      .field("priceText", &S::priceText)
      .field("moneySign", &S::moneySign)
      .field("moneyKey", &S::moneyKey)
      .field("currentItem", &S::currentItem)
      .field("currentItemKey", &S::currentItemKey)
      .field("items", &S::items)
      .field("currentIcon", &S::currentIcon)
      .field("unlockEffect", &S::unlockEffect)
      .field("buttonNextItem", &S::buttonNextItem)
      .field("buttonPrevItem", &S::buttonPrevItem)
      .field("buttonSelectItem", &S::buttonSelectItem)
      .field("changeItemButton", &S::changeItemButton)
      .field("selectItemButton", &S::selectItemButton)
      .field("buttonPressed", &S::buttonPressed)
      .field("shopCamera", &S::shopCamera)
      .field("itemIconPosition", &S::itemIconPosition)
      .field("itemSpinSpeed", &S::itemSpinSpeed)
      .field("itemRotation", &S::itemRotation)
      .field("displayLayer", &S::displayLayer)
      .field("speedMax", &S::speedMax)
      .field("rotateSpeedMax", &S::rotateSpeedMax)
      .field("healthMax", &S::healthMax)
      .field("damageMax", &S::damageMax)
      .field("index", &S::index)
      .field("showOnClose", &S::showOnClose);
  // These four methods can be reached by name as actions; renaming a string breaks whatever refers
  // to it.
  r.action("ChangeItem", &S::ChangeItem)
      .action("SelectItem", &S::SelectItem)
      .action("Close", &S::Close)
      .action("click", &S::click);
}

// --- companions ---------------------------------------------------------------------------------------

void CheckMoney::onUpdate() {
  // Exactly 200 is enough and 199 is not. The store is read each frame, so a purchase shows at
  // once.
  const bool rich = run::keys::get(app().store(), run::keys::Money) >= kCheckMoneyThreshold;
  if (Animator* a = object().getComponent<Animator>()) a->setEnabled(rich);
}

// Only ever hides: nothing here shows the object again. An unset Shop counts as not shown.
void Checkshop::onUpdate() {
  const Object* shop = Shop.get();
  if (!shop || !shop->shown()) object().setActive(false);
}

}  // namespace sk::garage
