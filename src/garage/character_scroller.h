// CharacterScroller: the vehicle carousel of the start menu. Copies of every vehicle template stand in
// a row along x; a sideways drag (mouse or touch) moves the row, and on release the copy nearest the
// centre glides exactly onto it. Arrow keys, the d-pad and the mouse wheel move one vehicle per press
// with the same glide. The centred copy is larger and nearer; the buttons and labels follow its kind
// and state, and `go` stores the choice and loads build index 0.
//
// Every frame, in this order: a "Prime" reward, pointer dragging, the release glide, key and wheel
// steps, labels, buttons. Movement runs on unscaled time: the menu is no run, and a time scale left
// by a paused or lost run must not freeze it.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"
#include "platform/presentation/presentation.h"
#include "platform/ui/ui.h"

namespace sk::services {
class AdsDirector;
}

namespace sk::garage {

class Character;

// A prime vehicle's advertisement counter as first seeded: the copy's name, the advertisements needed.
struct PrimeCounter {
  std::string name;  // the copy's name, e.g. "Phantom(Clone)"
  int ads = 4;
  static void reflect(platform::Reflect<PrimeCounter>& r) {
    r.field("name", &PrimeCounter::name).field("ads", &PrimeCounter::ads);
  }
};

class CharacterScroller : public platform::Component {
 public:
  // --- tuning ---
  float minScale = 1;
  float maxScale = 1.5f;
  float characterSpace = 3;
  float moveForwardAmount = 2;
  float swipeThresholdX = 5;   // pixels of sideways travel that make a drag step
  float swipeThresholdY = 30;  // most vertical travel a drag step may have
  float snapTime = 0.3f;
  float scrollSpeedFactor = 0.25f;
  platform::Vec3 centerPoint{0, 0, 0};
  platform::Vec3 originalScale{1, 1, 1};
  platform::Vec3 originalRotation{0, 0, 0};
  std::string changeItemButton = "Horizontal";  // axis that steps one vehicle per press
  std::vector<PrimeCounter> primeCounters;      // seeded once, on the first carousel ever made

  // --- scene references ---
  platform::Ref<platform::Text> totalcoins;
  platform::ObjectRef pricearea;
  platform::Ref<platform::Text> pricetext;
  platform::Ref<platform::Button> selectbuton, unlockbutton, lockbutton, Go;
  platform::Ref<platform::MeshRenderer> Floor;
  std::vector<platform::Material> mat;      // 0: floor under coin-priced vehicles, 1: under prime ones
  std::vector<platform::ObjectRef> Prime;   // 0: the watch button, 1: the label of ads still needed
  platform::ObjectRef Ads;
  platform::ObjectRef PrimeGo;
  platform::ObjectRef PrimeSelect;
  platform::ObjectRef nameText;             // optional label: the centred vehicle's name

  // --- state ---
  std::vector<platform::ObjectRef> listCharacter;
  platform::ObjectRef currentCharacter;
  platform::ObjectRef lastCurrentCharacter;
  platform::Vec2 startPos{0, 0}, endPos{0, 0};
  float startTime = 0, endTime = 0;  // unscaled seconds
  bool hasMoved = false;
  platform::Ref<services::AdsDirector> adsDirector;
  bool gliding = false;
  bool stepLatched = false;  // one key press steps one vehicle

  // --- actions ---
  void Unlockbutton();
  void SelectButton();
  void go();
  void Exit() {}
  // Steps the centred vehicle by `delta` places (clamped at the ends of the row) with the glide.
  void Step(int delta);

  // --- internals, public for tests ---
  void MoveAndScale(platform::Object& tf, platform::Vec3 moveVector) const;
  platform::Object* FindCharacterNearestToCenter() const;
  platform::Routine SnapAndRotate(float snapDistance);
  // Stops a running glide and starts one that brings `target` to the centre.
  void glideTo(platform::Object& target);
  Character* centred() const;
  int indexOf(const platform::Object* copy) const;

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onTriggerEnter(platform::Collider& other) override;

  static void reflect(platform::Reflect<CharacterScroller>& r);

 private:
  void payPrimeReward();
  void dragStep();
  void keyStep();
  void refreshLabels();
  void refreshButtons();
  // Lays the row out around the centred copy, so that the glide ends exactly on the centre.
  void settleRow();
  platform::Object* mainButton() const;

  platform::RoutineId glide_;
  platform::ObjectRef focused_;     // the main button last given the focus
  platform::ObjectRef focusAtEnd_;  // the UI focus as the last update left it
};

}  // namespace sk::garage
