/*
 * Builds a row of vehicle copies and moves it by drag, key or wheel, with currentCharacter naming
 * the copy that labels, buttons and purchases refer to. Every movement goes through MoveAndScale,
 * which derives a copy's size and depth from its distance to the centre. Drags push the row
 * directly, while a release or a step hands over to a glide routine that settleRow finishes.
 * Purchases and rewards are written to the store, and the widgets are refreshed from it in
 * onUpdate.
 */
#include "garage/character_scroller.h"

#include <algorithm>
#include <cmath>

#include "garage/character.h"
#include "garage/character_manager.h"
#include "platform/core/app.h"
#include "platform/physics/physics.h"
#include "platform/store/store.h"
#include "run/keys.h"
#include "services/ads_director.h"
#include "vehicles/ruvo_car.h"

namespace sk::garage {

using namespace platform;

namespace {

// An empty reference is passed over, so a scene may leave out widgets it doesn't use.
void show(const ObjectRef& r, bool on) {
  if (Object* o = r.get()) o->setActive(on);
}
// Switches the object that carries the component, not just the component.
template <class T>
void show(const Ref<T>& r, bool on) {
  if (T* c = r.get()) c->object().setActive(on);
}
void setText(Object* o, const std::string& text) {
  if (!o) return;
  if (Text* t = o->getComponent<Text>()) t->text = text;
}

}  // namespace

// --- set-up -------------------------------------------------------------------------------------------

void CharacterScroller::onCreate() {
  app().setTimeScale(1);
  Store& store = app().store();
  // The marker makes the seeding a one-time step: without it, each visit to the menu would reset
  // the counters and undo the advertisements already watched.
  if (run::keys::get(store, run::keys::First) == run::keys::kMarkerSet) return;
  for (const PrimeCounter& c : primeCounters) store.setInt(run::keys::carouselVideo(c.name), c.ads);
  run::keys::set(store, run::keys::First, run::keys::kMarkerSet);
}

void CharacterScroller::onStart() {
  adsDirector = Ref<services::AdsDirector>(services::AdsDirector::find(app()));
  CharacterManager* manager = CharacterManager::Instance(app());
  if (!manager) {
    app().log().write("CharacterScroller: no CharacterManager");
    return;
  }
  const int current = manager->clampedIndex();
  const Quat rotation = quatFromEuler(originalRotation);
  for (std::size_t i = 0; i < manager->characters.size(); ++i) {
    Object* source = manager->characters[i].get();
    if (!source) continue;
    Object& copy = app().instantiate(*source, {.position = centerPoint, .rotation = rotation});
    if (auto* car = copy.getComponent<vehicles::RuvoCar>()) car->setEnabled(false);
    if (auto* animator = copy.getComponent<Animator>()) animator->setEnabled(false);
    if (auto* ch = copy.getComponent<Character>()) {
      ch->setEnabled(true);
      // This is the index in the manager's list, not in listCharacter. The two differ once an
      // empty template has been skipped, and the stored selection refers to the manager's list.
      ch->characterSequenceNumber = static_cast<int>(i);
    } else {
      app().log().write("CharacterScroller: vehicle \"" + source->name() + "\" has no Character");
    }
    listCharacter.push_back(copy.ref());
    copy.setLocalScale(originalScale);
    // With a spacing of 3 and vehicle 2 selected, vehicle 0 starts 6 to the left of the centre and
    // vehicle 3 starts 3 to the right.
    const float offset = characterSpace * static_cast<float>(static_cast<int>(i) - current);
    copy.setPosition(centerPoint + Vec3(offset, 0, 0));
    copy.setParent(&object());
    // A zero move leaves x alone and gives the copy the size and depth that belong to its place.
    MoveAndScale(copy, {0, 0, 0});
    if (static_cast<int>(i) == current) currentCharacter = copy.ref();
  }
  // Reached without a current copy when the selected template is empty or the list is; in the
  // second case the search finds nothing either and the reference stays empty.
  if (!currentCharacter) currentCharacter = ObjectRef(FindCharacterNearestToCenter());
  // An empty marker lets the first update set up the buttons.
  lastCurrentCharacter = {};
}

// --- the row ------------------------------------------------------------------------------------------

void CharacterScroller::MoveAndScale(Object& tf, Vec3 moveVector) const {
  Vec3 p = tf.position() + moveVector;
  const float d = std::fabs(p.x - centerPoint.x);
  const float half = characterSpace * 0.5f;
  if (d < half) {
    const float f = 1 - d / half;
    tf.setLocalScale(originalScale * (minScale + (maxScale - minScale) * f));
    p.z = centerPoint.z + moveForwardAmount * f;
  } else {
    tf.setLocalScale(originalScale * minScale);
    p.z = centerPoint.z;
  }
  tf.setPosition(p);
}

// Compares x only, since depth changes with the distance itself. Copies that no longer exist are
// skipped, and an empty row gives null.
Object* CharacterScroller::FindCharacterNearestToCenter() const {
  Object* best = nullptr;
  float bestDistance = 0;
  for (const ObjectRef& r : listCharacter) {
    Object* o = r.get();
    if (!o) continue;
    const float d = std::fabs(o->position().x - centerPoint.x);
    if (!best || d < bestDistance) {  // a tie keeps the earlier copy
      best = o;
      bestDistance = d;
    }
  }
  return best;
}

// A null argument must give -1: a list entry whose object is gone also reads as null and would
// otherwise match.
int CharacterScroller::indexOf(const Object* copy) const {
  for (std::size_t i = 0; i < listCharacter.size(); ++i)
    if (copy && listCharacter[i].get() == copy) return static_cast<int>(i);
  return -1;
}

Character* CharacterScroller::centred() const {
  Object* o = currentCharacter.get();
  return o ? o->getComponent<Character>() : nullptr;
}

// Recomputes each x from the list index instead of adding to it, which removes the rounding error
// that many small moves leave behind. It relies on currentCharacter already naming the copy that
// belongs in the centre.
void CharacterScroller::settleRow() {
  const int centre = indexOf(currentCharacter.get());
  if (centre < 0) return;
  for (std::size_t i = 0; i < listCharacter.size(); ++i) {
    Object* o = listCharacter[i].get();
    if (!o) continue;
    Vec3 p = o->position();
    p.x = centerPoint.x + characterSpace * static_cast<float>(static_cast<int>(i) - centre);
    o->setPosition(p);
    MoveAndScale(*o, {0, 0, 0});
  }
}

Routine CharacterScroller::SnapAndRotate(float snapDistance) {
  gliding = true;
  const float distance = std::fabs(snapDistance);
  if (distance > 0 && snapTime > 0) {
    const float speed = distance / snapTime;
    const float sign = snapDistance / distance;
    app().log().write(formatFloat(speed));
    // Counting down what is left ends the glide exactly, whatever the rounding of the steps.
    float left = distance;
    while (left > 0) {
      // The cap at what is left keeps a long frame from carrying the row past the centre.
      const float step = std::min(speed * app().unscaledDeltaTime(), left);
      for (const ObjectRef& r : listCharacter)
        if (Object* o = r.get()) MoveAndScale(*o, {sign * step, 0, 0});
      left = step >= left ? 0 : left - step;
      if (left > 0) co_await NextFrame{};
    }
  }
  settleRow();
  gliding = false;
}

void CharacterScroller::glideTo(Object& target) {
  // A new glide replaces a running one, so two never push the row at once.
  if (app().routineRunning(glide_)) stopRoutine(glide_);
  // Set before the glide starts, because settleRow lays out the row around this copy. It also
  // makes further steps during a glide count from the destination, not from where the row happens
  // to be.
  currentCharacter = target.ref();
  glide_ = startRoutine(SnapAndRotate(centerPoint.x - target.position().x));
}

void CharacterScroller::Step(int delta) {
  if (listCharacter.empty()) return;
  int index = indexOf(currentCharacter.get());
  // If the current copy is gone, stepping counts from whichever copy stands nearest the centre.
  if (index < 0) index = indexOf(FindCharacterNearestToCenter());
  if (index < 0) return;
  const int last = static_cast<int>(listCharacter.size()) - 1;
  // At either end the target is the current copy itself, so a further step merely centres it
  // again.
  const int target = std::clamp(index + delta, 0, last);
  if (Object* o = listCharacter[static_cast<std::size_t>(target)].get()) glideTo(*o);
  focused_ = {};  // the main button takes the focus back
}

// --- every frame --------------------------------------------------------------------------------------

void CharacterScroller::onUpdate() {
  // Paid before the labels and buttons are refreshed, so the same frame shows the lower counter or
  // the unlocked vehicle.
  payPrimeReward();
  // The buttons are refreshed on each update except when this marker equals the current copy.
  // dragStep sets it so on release, which holds the buttons back for that frame; the next update
  // clears it here.
  if (currentCharacter.get() == lastCurrentCharacter.get()) lastCurrentCharacter = {};
  dragStep();
  keyStep();
  refreshLabels();
  if (currentCharacter.get() != lastCurrentCharacter.get()) refreshButtons();
  // Taken last, so that keyStep can tell where the focus stood before the next frame's arrows
  // moved it.
  focusAtEnd_ = ObjectRef(ui(app()).focus());
}

void CharacterScroller::payPrimeReward() {
  services::AdsDirector* ads = adsDirector.get();
  if (!ads || !ads->prime1) return;
  // Cleared before the checks below, so one reward is used at most once, even when it lapses.
  ads->prime1 = false;
  // Only a locked prime vehicle still counting down is paid; anything else lets the reward lapse
  // rather than push a counter below 0 or pay a vehicle that needs nothing.
  Character* ch = centred();
  if (!ch || !ch->isPrime || ch->IsUnlocked()) return;
  const int needed = ch->adsNeeded();
  if (needed <= 0) return;
  Store& store = app().store();
  store.setInt(videoKeyOf(ch->object()), needed - 1);
  // The last advertisement takes the counter from 1 to 0 and stores the unlock in the same commit,
  // so the player needn't press the unlock button afterwards.
  if (needed == 1) store.setInt(ch->characterName, 1);
  store.commit();
}

void CharacterScroller::dragStep() {
  const Input& in = app().input();
  const float now = app().unscaledTime();
  if (in.pointerDown()) {
    startPos = in.pointerPosition();
    startTime = now;
    hasMoved = false;
  } else if (in.pointerHeld()) {
    endPos = in.pointerPosition();
    endTime = now;
    // Travel is measured from the last accepted step, not from the press, so a slow drag adds up
    // over frames until it reaches swipeThresholdX.
    const float dx = std::fabs(startPos.x - endPos.x);
    const float interval = endTime - startTime;
    // No time between the two readings gives no speed: the travel waits for the next frame.
    if (dx >= swipeThresholdX && std::fabs(startPos.y - endPos.y) <= swipeThresholdY && interval > 0) {
      // The first step of a drag takes the row over from a running glide; a press that doesn't
      // move leaves the glide alone.
      if (!hasMoved && app().routineRunning(glide_)) stopRoutine(glide_);
      hasMoved = true;
      const float direction = startPos.x - endPos.x >= 0 ? -1.0f : 1.0f;
      // The row follows the pointer's speed. For 20 pixels in 0.02 s the speed is 100, and with a
      // factor of 0.25 and a frame of 0.02 s the row moves 0.5 units.
      const float speed = dx / interval / 10;
      const Vec3 move(direction * speed * scrollSpeedFactor * app().unscaledDeltaTime(), 0, 0);
      for (const ObjectRef& r : listCharacter)
        if (Object* o = r.get()) MoveAndScale(*o, move);
      // Updated during the drag too, so labels and buttons follow the copy passing the centre.
      currentCharacter = ObjectRef(FindCharacterNearestToCenter());
      startPos = endPos;
      startTime = endTime;
    }
  }
  if (in.pointerUp() && hasMoved) {
    hasMoved = false;
    lastCurrentCharacter = currentCharacter;
    if (Object* o = currentCharacter.get()) glideTo(*o);
  }
}

void CharacterScroller::keyStep() {
  const Input& in = app().input();
  const float axis = in.axisRaw(changeItemButton);
  // On a row of the menu's own buttons (a grid) the arrows walk that row: the focus stood there when
  // this frame's arrows moved it.
  const Object* before = focusAtEnd_.get();
  const Object* row = before ? before->parent() : nullptr;
  if (axis != 0 && row && row->getComponent<GridLayout>()) {
    // Latching without a step means a key still held when the focus leaves the grid doesn't move
    // the row; the axis must return to 0 first.
    stepLatched = true;
  } else if (axis != 0) {
    // The arrows that step the row also move the focus: it goes back to the main button.
    focused_ = {};
  }
  if (stepLatched) {
    if (axis == 0) stepLatched = false;
  } else if (axis != 0) {
    stepLatched = true;
    Step(axis > 0 ? 1 : -1);
  }
  // The wheel bypasses the latch: each frame with wheel movement steps once, however far it
  // turned.
  const float wheel = in.wheel();
  if (wheel != 0) Step(wheel < 0 ? 1 : -1);  // turning the wheel toward the player moves on
}

void CharacterScroller::refreshLabels() {
  Store& store = app().store();
  if (Text* t = totalcoins.get()) t->text = formatInt(run::keys::get(store, run::keys::Money));
  Character* ch = centred();
  if (!ch) return;
  setText(nameText.get(), ch->displayName);
  if (ch->isPrime) {
    if (Prime.size() > 1) setText(Prime[1].get(), formatInt(ch->adsNeeded()));
    show(pricearea, false);
  } else if (ch->isFree) {
    show(pricearea, false);
  } else {
    if (Text* t = pricetext.get()) t->text = formatInt(ch->price);
    show(pricearea, !ch->IsUnlocked());
  }
}

// Picks the button that suits the centred vehicle's kind and state. The choice has to match what
// refreshButtons shows, or the focus would land on a hidden button.
Object* CharacterScroller::mainButton() const {
  const Character* ch = centred();
  if (!ch) return nullptr;
  const bool unlocked = ch->IsUnlocked();
  if (ch->isPrime) return unlocked ? PrimeGo.get() : (Prime.empty() ? nullptr : Prime[0].get());
  if (!unlocked) return unlockbutton ? &unlockbutton->object() : nullptr;
  return Go ? &Go->object() : nullptr;
}

void CharacterScroller::refreshButtons() {
  const Character* ch = centred();
  if (!ch) return;
  const bool unlocked = ch->IsUnlocked();
  const ObjectRef watch = Prime.empty() ? ObjectRef() : Prime[0];
  show(lockbutton, false);
  show(PrimeSelect, false);
  show(unlockbutton, ch->coinPriced() && !unlocked);
  show(Go, !ch->isPrime && unlocked);
  show(Ads, !ch->isPrime);
  show(PrimeGo, ch->isPrime && unlocked);
  show(watch, ch->isPrime && !unlocked);
  if (!ch->isPrime || unlocked) show(selectbuton, false);  // a locked prime vehicle leaves it as it is
  Object* main = mainButton();
  // Focus is given only when the main button changes or focused_ was cleared; setting it on each
  // refresh would pull the player off any other button.
  if (main && focused_.get() != main) {
    ui(app()).setFocus(main);
    focused_ = main->ref();
  }
}

// --- actions ------------------------------------------------------------------------------------------

void CharacterScroller::Unlockbutton() {
  Character* ch = centred();
  // Unlock returns false when coins are short or an advertisement was asked for, and the buttons
  // then stay as they are.
  if (!ch || !ch->Unlock()) return;
  if (!ch->isPrime) {
    show(unlockbutton, false);
    show(selectbuton, false);
    show(Go, true);
  } else {
    if (!Prime.empty()) show(Prime[0], false);
    show(PrimeSelect, false);
    show(PrimeGo, true);
  }
}

void CharacterScroller::SelectButton() {
  app().log().write("Select");
  const Character* ch = centred();
  CharacterManager* manager = CharacterManager::Instance(app());
  // Only a vehicle the player may drive becomes the choice.
  if (ch && manager && ch->IsUnlocked()) manager->setCurrentCharacterIndex(ch->characterSequenceNumber);
}

void CharacterScroller::go() {
  const Character* ch = centred();
  CharacterManager* manager = CharacterManager::Instance(app());
  // A locked vehicle leaves the earlier selection stored, but the scene is loaded all the same.
  if (ch && manager && ch->IsUnlocked()) manager->setCurrentCharacterIndex(ch->characterSequenceNumber);
  app().log().write("Play");
  static_cast<void>(app().loadScene(0));  // a missing build index is logged by the app
}

void CharacterScroller::onTriggerEnter(Collider& other) {
  const Character* ch = other.object().getComponent<Character>();
  MeshRenderer* floor = Floor.get();
  if (!ch || !floor || floor->materials.empty()) return;
  // Prime vehicles take material 1 and coin-priced ones 0. A free one gets an index past the end,
  // which the next check rejects, so the floor keeps its material.
  const std::size_t pick = ch->isPrime ? 1 : (ch->isFree ? mat.size() : 0);
  if (pick < mat.size()) floor->materials.front() = mat[pick];
}

void CharacterScroller::reflect(Reflect<CharacterScroller>& r) {
  using C = CharacterScroller;
  // Tuning, scene references and running state are all registered; glide_, focused_ and
  // focusAtEnd_ are not.
  r.field("minScale", &C::minScale)
      .field("maxScale", &C::maxScale)
      .field("characterSpace", &C::characterSpace)
      .field("moveForwardAmount", &C::moveForwardAmount)
      .field("swipeThresholdX", &C::swipeThresholdX)
      .field("swipeThresholdY", &C::swipeThresholdY)
      .field("snapTime", &C::snapTime)
      .field("scrollSpeedFactor", &C::scrollSpeedFactor)
      .field("centerPoint", &C::centerPoint)
      .field("originalScale", &C::originalScale)
      .field("originalRotation", &C::originalRotation)
      .field("changeItemButton", &C::changeItemButton)
      .field("primeCounters", &C::primeCounters)
      .field("totalcoins", &C::totalcoins)
      .field("pricearea", &C::pricearea)
      .field("pricetext", &C::pricetext)
      .field("selectbuton", &C::selectbuton)
      .field("unlockbutton", &C::unlockbutton)
      .field("lockbutton", &C::lockbutton)
      .field("Go", &C::Go)
      .field("Floor", &C::Floor)
      .field("mat", &C::mat)
      .field("Prime", &C::Prime)
      .field("Ads", &C::Ads)
      .field("PrimeGo", &C::PrimeGo)
      .field("PrimeSelect", &C::PrimeSelect)
      .field("nameText", &C::nameText)
      .field("listCharacter", &C::listCharacter)
      .field("currentCharacter", &C::currentCharacter)
      .field("lastCurrentCharacter", &C::lastCurrentCharacter)
      .field("startPos", &C::startPos)
      .field("endPos", &C::endPos)
      .field("startTime", &C::startTime)
      .field("endTime", &C::endTime)
      .field("hasMoved", &C::hasMoved)
      .field("adsDirector", &C::adsDirector)
      .field("gliding", &C::gliding)
      .field("stepLatched", &C::stepLatched);
  r.action("Unlockbutton", &C::Unlockbutton)
      .action("SelectButton", &C::SelectButton)
      .action("go", &C::go)
      .action("Exit", &C::Exit)
      .action("Step", &C::Step);
}

}  // namespace sk::garage
