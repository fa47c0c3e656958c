// PowerUp: the combo meter. Its object carries a capsule trigger volume and follows the player
// vehicle; while a pursuer stays inside, the meter (the fill of the image tagged "pelmo") fills at
// 1/1.3 per second, otherwise it drains at the same rate. A full meter starts the combo (kills then
// raise the controller's EnemyCount and pay a bonus) and counts once per filling for the ladder; an
// empty meter ends it and puts the multiplier back to 1.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sk::run {
class RuvoGameController;
}

namespace sk::challenges {

class PowerUp : public platform::Component {
 public:
  static constexpr float kRate = 0.7692308f;  // per second: full from empty, or empty from full, in 1.3 s

  platform::ObjectRef Animatio;    // combo animation, shown while the combo is active
  bool PowerActive = false;        // the combo is active (pursuers read it)
  platform::ObjectRef Combo;       // combo display, shown while the combo is active
  platform::ObjectRef combocount;  // the multiplier label: a UI text and an animation
  platform::ObjectRef Power;       // the meter image, looked up by the tag "pelmo" every frame
  platform::ObjectRef ground;      // proximity image, looked up by the tag "ground" every frame
  bool ok = false;                 // a pursuer is inside the volume

  void onStart() override;
  void onUpdate() override;
  void onTriggerStay(platform::Collider& other) override;
  void onTriggerExit(platform::Collider& other) override;

  // The meter, 0 … 1 (0 without a meter image).
  float meter() const;
  // Shows or hides the image of `ground` (a pursuer is near).
  void setGroundImage(bool on);
  // Tags whose objects charge the meter.
  static bool charges(const platform::Object& other);

  static void reflect(platform::Reflect<PowerUp>& r);

 private:
  void countFilling();

  platform::ObjectRef Player;
  platform::Ref<run::RuvoGameController> gameController;
  bool one = false;     // "Task1Combo" counted for this filling
  bool second = false;  // "TotalCombo" counted for this filling
};

}  // namespace sk::challenges
