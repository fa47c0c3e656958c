/*
 * Walks the player up a fixed ladder of goals, with the current rung, its counters and the
 * completion flag all kept in the settings store. Each update compares the rung's counter with its
 * goal and raises the flag; once the menu is on screen, a delayed call starts the animation, and a
 * second one moves to the next rung and clears the counters. The flag lives in the store, so a
 * goal met during a run waits there until the menu is shown. A separate banner component pays its
 * coins when it closes.
 */
#include "challenges/challenge.h"

#include "platform/core/app.h"
#include "platform/presentation/presentation.h"
#include "platform/store/store.h"
#include "run/ruvo_game_controller.h"

namespace sk::challenges {

using namespace sk::platform;
namespace keys = sk::run::keys;

namespace {
constexpr float kCheckDelay = 0.5f;   // menu on screen → completion animation
constexpr float kCloseDelay = 3.45f;  // completion animation → next rung
constexpr float kBannerDelay = 3.0f;  // banner shown → paid and hidden
constexpr int kBannerCoins = 10;
constexpr std::size_t kAnimationChild = 3;
}  // namespace

// The stored Challenge number indexes this table, so inserting or reordering rungs changes which
// goal a saved game is on.
const std::array<Rung, kRungs> kLadder = {{
    {keys::Task1Combo, 4, false, -1},        // 0
    {keys::TotalCombo, 5, true, 0},          // 1
    {keys::Task1Combo, 3, false, -1},        // 2
    {keys::TotalCombo, 10, true, 1},         // 3
    {keys::Task1Combo, 12, false, -1},       // 4
    {keys::TotalCombo, 14, true, 2},         // 5
    {keys::Task1Combo, 16, false, -1},       // 6
    {keys::TotalCombo, 20, true, 4},         // 7 (entry 3 serves no rung)
    {keys::TotalCombo, 30, true, 5},         // 8
    {keys::TotalCombo, 40, true, -1},        // 9
    {keys::DestroyTotalCops, 5, true, 6},    // 10
    {keys::DestroyCops, 8, false, -1},       // 11
    {keys::DestroyTotalCops, 10, true, 7},   // 12
    {keys::DestroyCops, 12, false, -1},      // 13
    {keys::DestroyTotalCops, 14, true, 8},   // 14
    {keys::DestroyCops, 16, false, -1},      // 15
    {keys::DestroyTotalCops, 20, true, 9},   // 16
    {keys::DestroyCops, 24, false, -1},      // 17
    {keys::DestroyTotalCops, 30, true, 10},  // 18
    {keys::DestroyTotalCops, 40, true, 11},  // 19
    {keys::DestroyTotalCops, 50, true, 12},  // 20
}};

std::optional<Rung> rungAt(int challenge) {
  // After rung 20 is closed the stored number is 21, which lands here and ends the ladder.
  if (challenge < 0 || challenge >= kRungs) return std::nullopt;
  return kLadder[static_cast<std::size_t>(challenge)];
}

// --- Challenge -------------------------------------------------------------------------------------

void Challenge::onStart() {
  gameController = Ref<run::RuvoGameController>(app().findComponent<run::RuvoGameController>());
}

// A missing controller or menu canvas counts as not shown, so a completed rung just keeps waiting.
bool Challenge::menuShown() const {
  const run::RuvoGameController* gc = gameController.get();
  return gc && gc->Canvasmenu && gc->Canvasmenu->shown();
}

void Challenge::onUpdate() {
  Store& store = app().store();
  const int c = keys::get(store, keys::Challenge);
  const std::optional<Rung> rung = rungAt(c);
  if (!rung) return;  // past the last rung the ladder stays where it is

  // temp only scales the bar; completion is judged by the rung's own goal. Rungs with -1 leave
  // both temp and the bar untouched.
  if (rung->progressIndex >= 0) {
    if (rung->progressIndex < static_cast<int>(ChallengeCount.size())) {
      temp = ChallengeCount[static_cast<std::size_t>(rung->progressIndex)];
    } else if (!warnedCount_) {
      warnedCount_ = true;
      app().log().write("Challenge on \"" + object().path() + "\": ChallengeCount has " +
                        std::to_string(ChallengeCount.size()) + " entries, needs 13; progress target kept");
    }
    if (menuShown() && Fill) Fill->setFillAmount(static_cast<float>(keys::get(store, rung->counter)) / temp);
  }

  // CheckChallenge clears the flag 3.45 s before Close moves on, while a counter such as
  // Task1Combo still meets its goal. Without advancing_ the same rung would complete again in that
  // gap.
  const bool open = keys::get(store, keys::ChallengeComplete) == 0 && !advancing_;
  if (open && keys::get(store, rung->counter) >= rung->goal) {
    mark();
    if (rung->total) keys::set(store, rung->counter, 0);
  }

  // Requested on every update while the flag is up, so CheckChallenge has to tolerate repeated
  // calls.
  if (keys::get(store, keys::ChallengeComplete) == 1 && menuShown()) invoke("CheckChallenge", kCheckDelay);
}

void Challenge::mark() {
  keys::set(app().store(), keys::ChallengeComplete, 1);
  if (ChallengeCompleted) ChallengeCompleted->setActive(true);
}

Object* Challenge::animationObject() {
  return DailyChallenge ? DailyChallenge->child(kAnimationChild) : nullptr;
}

void Challenge::setAnimator(bool on) {
  if (!DailyChallenge) return;
  if (Animator* a = DailyChallenge->getComponent<Animator>()) a->setEnabled(on);
}

// Tests everything again because the menu may have closed during the delay; the flag then stays 1
// and onUpdate asks again. The first call that passes clears the flag and sets advancing_, which
// turns later ones away.
void Challenge::CheckChallenge() {
  Store& store = app().store();
  if (advancing_ || !rungAt(keys::get(store, keys::Challenge))) return;
  if (keys::get(store, keys::ChallengeComplete) != 1 || !menuShown()) return;
  app().log().write("Start Animation");
  if (Object* anim = animationObject()) anim->setActive(true);
  setAnimator(true);
  keys::set(store, keys::ChallengeComplete, 0);
  advancing_ = true;
  invoke("Close", kCloseDelay);
}

void Challenge::Close() {
  Store& store = app().store();
  if (Object* anim = animationObject()) anim->setActive(false);
  app().log().write("Close Animation");
  // Runs about 3.95 s after the menu appears (0.5 + 3.45). All four counters are cleared, not just
  // the finished rung's, so kills or combos gathered meanwhile don't count towards the next goal.
  keys::add(store, keys::Challenge, 1);
  keys::set(store, keys::DestroyTotalCops, 0);
  keys::set(store, keys::DestroyCops, 0);
  keys::set(store, keys::TotalCombo, 0);
  keys::set(store, keys::Task1Combo, 0);
  if (Fill) Fill->setFillAmount(0);
  setAnimator(false);
  advancing_ = false;
}

void Challenge::reflect(Reflect<Challenge>& r) {
  r.field("Fill", &Challenge::Fill)
      .field("ChallengeCount", &Challenge::ChallengeCount)
      .field("ChallengeCompleted", &Challenge::ChallengeCompleted)
      .field("temp", &Challenge::temp)
      .field("DailyChallenge", &Challenge::DailyChallenge);
  // These names must match the strings given to invoke().
  r.action("CheckChallenge", &Challenge::CheckChallenge).action("Close", &Challenge::Close);
}

// --- ChallengeCompleted ----------------------------------------------------------------------------

void ChallengeCompleted::onStart() {
  started_ = true;
  invoke("Close", kBannerDelay);
}

// A banner shown again in the same scene load (the next rung done before a reload) pays again rather
// than staying on screen.
void ChallengeCompleted::onEnable() {
  // On the first showing started_ is still false if enabling comes before onStart, which schedules
  // Close itself; the isInvoking test keeps one showing from being paid twice.
  if (started_ && !isInvoking("Close")) invoke("Close", kBannerDelay);
}

void ChallengeCompleted::Close() {
  Store& store = app().store();
  keys::add(store, keys::Money, kBannerCoins);
  object().setActive(false);
}

void ChallengeCompleted::reflect(Reflect<ChallengeCompleted>& r) {
  r.action("Close", &ChallengeCompleted::Close);
}

}  // namespace sk::challenges
