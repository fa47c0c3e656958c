// The challenge ladder: 21 rungs of combo and kill goals, with all of its state in the settings store.
//
// Challenge watches the stored counters every frame, marks the current rung complete when its goal is
// met (the banner ChallengeCompleted then pays 10 coins after 3 s), drives the progress bar on the
// menu, and advances to the next rung the next time the menu canvas is on screen: 0.5 s later the
// completion animation starts, 3.45 s after that the rung moves on and every counter is cleared.
//
// A rung is marked once: not again while it waits to advance ("ChallengeComplete" = 1) nor while it
// advances, so a one-run goal that still holds cannot show the banner twice or schedule a second Close.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/ui/ui.h"
#include "run/keys.h"

namespace sk::run {
class RuvoGameController;
}

namespace sk::challenges {

// One rung: the stored counter it watches, the goal, whether the counter runs over several runs (a
// total rung, zeroed when marked), and the ChallengeCount entry of its progress bar (−1: none).
struct Rung {
  run::keys::IntKey counter;
  int goal;
  bool total;
  int progressIndex;
};

inline constexpr int kRungs = 21;
extern const std::array<Rung, kRungs> kLadder;

// The rung at this stored index, none past the last rung (or below the first).
std::optional<Rung> rungAt(int challenge);

class Challenge : public platform::Component {
 public:
  platform::Ref<platform::Image> Fill;     // progress bar
  std::vector<float> ChallengeCount;       // progress targets, at least 13 entries
  platform::ObjectRef ChallengeCompleted;  // the banner
  platform::ObjectRef DailyChallenge;      // ladder panel: child 3 is the completion animation

  void onStart() override;
  void onUpdate() override;
  void CheckChallenge();
  void Close();

  bool advancing() const { return advancing_; }
  float progressTarget() const { return temp; }

  static void reflect(platform::Reflect<Challenge>& r);

 private:
  bool menuShown() const;
  void mark();
  void setAnimator(bool on);
  platform::Object* animationObject();

  float temp = 0;  // progress target of the current rung
  platform::Ref<run::RuvoGameController> gameController;
  bool advancing_ = false;  // CheckChallenge ran, Close is pending
  bool warnedCount_ = false;
};

// The banner of a completed rung: pays 10 coins 3 s after it is shown and hides itself.
class ChallengeCompleted : public platform::Component {
 public:
  void onStart() override;
  void onEnable() override;
  void Close();
  static void reflect(platform::Reflect<ChallengeCompleted>& r);

 private:
  bool started_ = false;
};

}  // namespace sk::challenges
