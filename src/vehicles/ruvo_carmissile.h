// The homing missiles, two classes side by side: RuvoCarmissile and RuvoCarmissile1. Both chase the
// player vehicle at any distance, are hurt by "Enemy", "Player" and "Enemy1" contacts, and when their
// object is removed, for whatever reason, they start one more repetition of the controller's score
// clock. A kill during a combo raises the multiplier and plays the kill bonus at once; the missile
// flies on for up to 0.8 s before it explodes. Missiles feed no ladder counter.
//
// RuvoCarmissile1 removes itself 8 s after its set-up and, when removed, asks the spawn-point spawner
// to reopen its helicopter group. RuvoCarmissile has no time limit but ignores repeated "Enemy1"
// contacts for 10 s after a handled one. A RuvoCarmissile whose object is named "(missile 1(Clone)"
// (a copy of the template "(missile 1") removes itself after 8 s as RuvoCarmissile1 does, without
// touching the spawner: its set-up asks for that removal by name.
#pragma once

#include <string_view>

#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "vehicles/pursuer_base.h"

namespace sk::world {
class RuvoSpawnOnPoints;
}

namespace sk::vehicles {

class HomingMissile : public PursuerBase {
 public:
  static constexpr float kLifetime = 8;
  static constexpr float kLatchTime = 10;
  static constexpr float kMaxDieDelay = 0.8f;

  bool misile = false;  // contact latch (used by RuvoCarmissile only)
  platform::Ref<world::RuvoSpawnOnPoints> spwam;

  void onStart() override;
  void onDestroy() override;
  void onTriggerEnter(platform::Collider& other) override;

  void Rotate(float rotateDirection) override;
  void CallAgain();
  // The self-removal after the lifetime: death effect and removal, not a kill.
  void destroy();

  float steering() override;

 protected:
  // Whether this missile removes itself kLifetime seconds after its set-up.
  virtual bool timeLimited() const = 0;
  // Whether "Enemy1" contacts are held off by the latch.
  virtual bool latches() const = 0;
  // Whether its removal asks the spawn-point spawner to reopen its helicopter group.
  virtual bool releasesSpawner() const = 0;
  // During a combo the kill bonus plays and the score clock stops (its removal starts it again).
  void comboKill(run::RuvoGameController& gc, challenges::PowerUp& meter) override;
  // It flies on for a moment before it explodes.
  void afterKill() override;

  template <class T>
  static void reflectMissile(platform::Reflect<T>& r);
};

class RuvoCarmissile final : public HomingMissile {
 public:
  // The copy name whose set-up asks for the 8-second removal.
  static constexpr std::string_view kTimedName = "(missile 1(Clone)";
  static void reflect(platform::Reflect<RuvoCarmissile>& r);

 protected:
  PursuerShared& shared() const override;
  bool timeLimited() const override;
  bool latches() const override { return true; }
  bool releasesSpawner() const override { return false; }
};

class RuvoCarmissile1 final : public HomingMissile {
 public:
  static void reflect(platform::Reflect<RuvoCarmissile1>& r);

 protected:
  PursuerShared& shared() const override;
  bool timeLimited() const override { return true; }
  bool latches() const override { return false; }
  bool releasesSpawner() const override { return true; }
};

template <class T>
void HomingMissile::reflectMissile(platform::Reflect<T>& r) {
  reflectHead(r);
  r.field("misile", &HomingMissile::misile).field("spwam", &HomingMissile::spwam);
  reflectTail(r);
  r.action("Rotate", &HomingMissile::Rotate)
      .action("DelayedDie", &PursuerBase::DelayedDie)
      .action("CallAgain", &HomingMissile::CallAgain)
      .action("destroy", &HomingMissile::destroy);
}

}  // namespace sk::vehicles
