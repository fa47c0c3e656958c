/*
 * Conducts one run in a scene, from set-up to the result screen. onCreate resets the per-load
 * store values and picks a vehicle template, onStart hides the screens, and onUpdate places a copy
 * once the shop is not shown, then steers it; onLateUpdate makes camera, map and ground follow.
 * GameOver either offers a continue, which leads to StartGameAgain or GameOver1, or goes to
 * GameOver1 directly. The flags ok, gameStarted and isGameOver decide what each frame may do,
 * while pausing and focus loss also stop the app's time scale.
 */
#include "run/ruvo_game_controller.h"

#include <cmath>
#include <limits>

#include "garage/character_manager.h"
#include "garage/ruvo_shop.h"
#include "platform/automation/run_ledger.h"
#include "platform/core/app.h"
#include "platform/presentation/presentation.h"
#include "platform/store/store.h"
#include "platform/ui/joystick.h"
#include "platform/ui/ui.h"
#include "services/ads_director.h"
#include "vehicles/ruvo_car.h"
#include "world/ruvo_spawn_around_object.h"
#include "world/ruvo_spawn_on_points.h"

namespace sk::run {

using namespace platform;

namespace {

constexpr int kTargetFrameRate = 30;
constexpr float kGroundHeight = -5;
constexpr int kResumeCount = 4;       // the resume countdown shows 3, 2, 1
constexpr float kContinueHealth = 3;  // health of the vehicle a continue places
constexpr int kContinueHealthcount = 2;
constexpr int kGameOversBetweenInterstitials = 3;  // so every fourth game over shows one

// This and the helpers below do nothing for a reference that does not resolve, so a scene can
// leave out a screen or label.
void show(const ObjectRef& r, bool on) {
  if (Object* o = r.get()) o->setActive(on);
}
bool shown(const ObjectRef& r) {
  const Object* o = r.get();
  return o && o->shown();
}
void setText(Object* o, const std::string& text) {
  if (!o) return;
  if (Text* t = o->getComponent<Text>()) t->text = text;
}
void tint(const ObjectRef& r, const Colour& c) {
  if (Object* o = r.get())
    if (Image* img = o->getComponent<Image>()) img->colour = c;
}

}  // namespace

// --- set-up -----------------------------------------------------------------------------------------

void RuvoGameController::onCreate() {
  Store& store = app().store();
  // Mode 1 is stored outright because a missing Joystick key reads as 0. The marker keeps later
  // loads from overwriting the player's own choice.
  if (keys::get(store, keys::FirstTimeOpenThisGame) != keys::kMarkerSet) {
    keys::set(store, keys::Joystick, 1);
    keys::set(store, keys::FirstTimeOpenThisGame, keys::kMarkerSet);
  }
  // Gives each scene load one continue; left at 1, GameOver would skip the offer.
  keys::set(store, keys::check, 0);
  // Restart does not touch the time scale, so a load started from a paused run gets its normal
  // speed back here.
  app().setTimeScale(1);
  // The manager that survives scene loads holds the choice; a scene's own one stands in without it.
  garage::CharacterManager* manager = garage::CharacterManager::Instance(app());
  chart = Ref<garage::CharacterManager>(manager ? manager : app().findComponent<garage::CharacterManager>());
  // Holds the template for now; placePlayer replaces it with the placed copy.
  playerObject = Ref<vehicles::RuvoCar>(selectedTemplate());
  keys::set(store, keys::Task1Combo, 0);
  keys::set(store, keys::DestroyCops, 0);
  if (keys::get(store, keys::Singlerun) == keys::kMarkerSet) keys::set(store, keys::Singlerun, 0);
}

// Returns the vehicle to copy from, not one in play. Null means there is no usable choice, which
// has been logged, and callers must test for it.
vehicles::RuvoCar* RuvoGameController::selectedTemplate() {
  garage::CharacterManager* manager = chart.get();
  if (!manager || manager->characters.empty()) {
    app().log().write("RuvoGameController: no CharacterManager with vehicles in the scene");
    return nullptr;
  }
  const int index = manager->clampedIndex();  // a stored index outside the list is clamped into it
  Object* vehicle = manager->characters[static_cast<std::size_t>(index)].get();
  vehicles::RuvoCar* car = vehicle ? vehicle->getComponent<vehicles::RuvoCar>() : nullptr;
  if (!car) app().log().write("RuvoGameController: vehicle " + std::to_string(index) + " has no RuvoCar");
  return car;
}

void RuvoGameController::onStart() {
  keys::set(app().store(), keys::CoinSet, 0);
  adsDirector = Ref<services::AdsDirector>(services::AdsDirector::find(app()));
  app().setTargetFrameRate(kTargetFrameRate);
  onScreenJoystick = Ref<OnScreenJoystick>(app().findComponent<OnScreenJoystick>());
  // Hiding the shop also clears the way for onUpdate, which places the vehicle as soon as the shop
  // is not shown.
  if (garage::RuvoShop* shop = shopMenu.get()) shop->object().setActive(false);
  show(gameOverCanvas, false);
  show(pauseCanvas, false);
  show(gameCanvas, false);
  // Kept as the mark to beat; GameOver1 compares the final score with it and raises it.
  highScore = app().store().getInt(keys::highScore(app().sceneName()), 0);
  if (Object* source = app().findWithTag(soundSourceTag)) soundSource = source->ref();
  show(steeringWheel, false);
}

// --- the run -----------------------------------------------------------------------------------------

void RuvoGameController::setSpawning(bool on) {
  // Either spawner may be absent. The flag on RuvoSpawnOnPoints has a second use: onFocus reads it
  // to tell whether a run is in progress.
  if (auto* s = object().getComponent<world::RuvoSpawnOnPoints>()) s->isSpawning = on;
  if (auto* s = object().getComponent<world::RuvoSpawnAroundObject>()) s->isSpawning = on;
}

void RuvoGameController::StartGame() {
  setSpawning(true);
  show(gameCanvas, true);
  if (readyGoEffect) app().instantiate(*readyGoEffect);
  // The text is the handle by which GameOver, onFocus and cancelinvoke stop the scoring again, so
  // it must be the same in all of them.
  if (scorePerSecond > 0) invokeRepeating("ScorePerSecond", startDelay, 1);
  // Opens the ledger's record of the run; onUpdate feeds it the score and GameOver1 closes it.
  app().shared<RunLedger>().begin(app().frameCount(), app().unscaledTime(),
                                  keys::get(app().store(), keys::MOLTA_CURRENT_CHARACTER));
}

void RuvoGameController::ChangeScore(int changeValue) { score = wrapAdd(score, changeValue); }
void RuvoGameController::ScorePerSecond() { score = wrapAdd(score, scorePerSecond); }

// Swaps the steady scoring for the short burst in waiting. The steady scoring stays off afterwards
// until something such as callinvoke starts it again.
void RuvoGameController::call() {
  cancelinvoke();
  startRoutine(waiting());
}
void RuvoGameController::cancelinvoke() { cancelInvoke("ScorePerSecond"); }
void RuvoGameController::callinvoke() { invokeRepeating("ScorePerSecond", startDelay, 1); }

// Adds six points one by one, 0.1 s apart, so a score of 10 climbs to 16.
Routine RuvoGameController::waiting() {
  for (int i = 0; i < 6; ++i) {
    score = wrapAdd(score, 1);
    app().log().write(formatInt(score));
    co_await WaitSeconds{0.1f};
  }
}

// All four are needed: a vehicle that still exists, placement done, no game over, and no resume
// countdown under way, as onFocus clears gameStarted until wait has finished.
bool RuvoGameController::runLive() const { return playerObject && ok && !isGameOver && gameStarted; }

void RuvoGameController::Pause(bool showMenu) {
  // One modal screen at a time: no pause screen over the continue offer, the game over or the
  // pre-run panel, nor once the player vehicle is gone.
  if (showMenu && (ui(app()).anyScreenOpen() || !runLive())) return;
  // With showMenu false only time stops, with no test of the run and no change of screens.
  app().setTimeScale(0);
  if (showMenu) {
    show(pauseCanvas, true);
    show(gameCanvas, false);
  }
}

void RuvoGameController::Unpause() {
  app().setTimeScale(1);
  show(pauseCanvas, false);
}

void RuvoGameController::onFocus(bool focused) {
  const auto* spawner = object().getComponent<world::RuvoSpawnOnPoints>();
  if (!spawner || !spawner->isSpawning) return;  // no run in progress
  if (!focused) {
    // One more than the first number shown, because wait subtracts before it writes.
    minimize = kResumeCount;
    cancelInvoke("ScorePerSecond");
    // Focus can be lost again during the countdown; the old one is dropped so that two never run
    // together.
    cancelInvoke("wait");
    gameStarted = false;
    // Game time stands still too, so that nothing spawns, homes or hurts while the player is away.
    if (!away_) scaleBeforeAway_ = app().timeScale();
    // Set after the scale is saved. A repeated loss report finds it true and keeps the saved value
    // instead of storing the 0 set below.
    away_ = true;
    app().setTimeScale(0);
  } else {
    // Puts back the earlier scale rather than 1, so a run that was paused before the player left
    // is still paused on return.
    if (away_) app().setTimeScale(scaleBeforeAway_);
    else if (isInvoking("wait")) return;  // already counting back in
    away_ = false;
    show(Countdown, true);
    // The first tick comes after one second. The four ticks show 3, 2 and 1, and the last one ends
    // the countdown.
    invokeRepeating("wait", 1, 1);
  }
}

// The app going to the background counts as focus lost; a window usually reports both, so a second
// report of the same side changes nothing.
void RuvoGameController::onPause(bool paused) {
  if (paused != away_) onFocus(!paused);
}

void RuvoGameController::wait() {
  minimize -= 1;
  Object* panel = Countdown.get();
  // The label is the first child of the panel's first child, so the order of objects in the scene
  // matters here.
  Object* label = panel && panel->child(0) ? panel->child(0)->child(0) : nullptr;
  setText(label, formatInt(minimize));
  if (minimize == 0) {
    setText(label, "");
    cancelInvoke("wait");
    // onFocus cancelled the scoring, so it has to be started anew, along with gameStarted, which
    // lets onUpdate take input again.
    invokeRepeating("ScorePerSecond", startDelay, 1);
    gameStarted = true;
    show(Countdown, false);
  }
}

Routine RuvoGameController::GameOver(float delay) {
  // Scoring and spawning stop before the delay, so the wait adds no per-second points and no new
  // spawns.
  cancelInvoke("ScorePerSecond");
  setSpawning(false);
  co_await WaitSeconds{delay};
  if (keys::get(app().store(), keys::check) != 0) {
    GameOver1();
  } else if (Object* offer = Countdown1 ? Countdown1->child(0) : nullptr) {
    // From here the player's choice, a reward or the countdown decides; this routine is finished.
    offer->setActive(true);
  } else {
    app().log().write("RuvoGameController: Countdown1 has no continue panel");
    GameOver1();
  }
}

void RuvoGameController::GameOver1() {
  Store& store = app().store();
  // The count lives in the store, so it carries on across scene loads.
  const int overs = keys::add(store, keys::GameOverCheck, 1);
  // Counts 1, 2 and 3 pass; the fourth game over exceeds 3, asks for the interstitial and starts
  // again from 0.
  if (overs > kGameOversBetweenInterstitials) {
    if (adsDirector) adsDirector->ShowInterstitial();
    keys::set(store, keys::GameOverCheck, 0);
  }
  // From now on onUpdate treats the confirm and pause buttons as restart and main menu.
  isGameOver = true;
  app().shared<RunLedger>().end(app().frameCount(), app().unscaledTime(), score, coinsThisRun,
                                keys::get(store, keys::Challenge));
  show(pauseCanvas, false);
  if (Object* hud = gameCanvas.get()) {
    // Only these two children of the game canvas are hidden, picked by position; reordering the
    // canvas changes which ones go.
    if (Object* c = hud->child(0)) c->setActive(false);
    if (Object* c = hud->child(5)) c->setActive(false);
  }
  Object* screen = gameOverCanvas.get();
  if (!screen) return;
  screen->setActive(true);
  // Worked out before highScore is raised below, or it would be false every time. Equalling the
  // old best, 120 against 120, is not a new best.
  newBest = score > highScore;
  if (score > highScore) {
    highScore = score;
    store.setInt(keys::highScore(app().sceneName()), highScore);
  }
  // The path must match the object's name in the scene letter for letter, this spelling included.
  setText(screen->find("Base/HighestSocre"), formatInt(highScore));
  showResults(*screen);
  if (Object* source = soundSource.get(); source && !soundGameOver.empty())
    if (AudioSource* audio = source->getComponent<AudioSource>()) {
      audio->pitch = 1;
      audio->playOneShot(soundGameOver);
    }
}

// This run's score, whether it is a new best, its coins and wrecks, where the screen has the labels.
void RuvoGameController::showResults(Object& screen) {
  setText(screen.find("Base/RunScore"), formatInt(score));
  if (Object* best = screen.find("Base/NewBest")) best->setActive(newBest);
  setText(screen.find("Base/RunStats"),
          "COINS " + formatInt(coinsThisRun) + "   WRECKED " + formatInt(wreckedThisRun));
}

void RuvoGameController::Wrecked() {
  if (wreckedThisRun < std::numeric_limits<int>::max()) ++wreckedThisRun;
}

// Resumes the same run: score, coins and wrecks are left as they were. isGameOver needs no reset,
// because the offer opens without GameOver1 having run.
void RuvoGameController::StartGameAgain() {
  show(Follow, true);
  show(gameCanvas, true);
  for (const ObjectRef& icon : Health) show(icon, true);
  gameStarted = true;
  // The template is looked up again because playerObject was switched to the placed copy when the
  // run began.
  vehicles::RuvoCar* source = selectedTemplate();
  if (source && Follow) {
    // The new vehicle stands where Follow is but takes this controller's rotation.
    Object& copy = app().instantiate(source->object(),
                                     {.position = Follow->position(), .rotation = object().rotation()});
    auto* car = copy.getComponent<vehicles::RuvoCar>();
    car->health = kContinueHealth;  // before its set-up, so that its maximum becomes 3 too
    copy.setTag("Player");
    playerObject = Ref<vehicles::RuvoCar>(car);
  }
  app().setTimeScale(1);
  setSpawning(true);
  // GameOver stopped the scoring and the spawning, so both are switched on again here.
  invokeRepeating("ScorePerSecond", startDelay, 1);
  healthcount = kContinueHealthcount;
}

// A name that is not a scene has been logged by the app; the run then stays where it is.
void RuvoGameController::Restart() { static_cast<void>(app().loadScene(app().sceneName())); }
void RuvoGameController::my() { Restart(); }
// The menu runs at normal speed whatever the run left the time scale at (a pause leaves it 0).
void RuvoGameController::MainMenu() {
  app().setTimeScale(1);
  static_cast<void>(app().loadScene(mainMenuLevelName));
}
void RuvoGameController::WatchReplay() {
  // Only raises a request in app-wide state, and only once the run is over.
  if (isGameOver) app().shared<ReplayRequest>().watch = true;
}
void RuvoGameController::Exit() { app().quit(); }

// Stores mode 0, the on-screen stick; JoyStick1 below stores mode 1. refreshHud and readySteering
// read the key afresh, so a change takes effect without a reload.
void RuvoGameController::JoyStick() {
  keys::set(app().store(), keys::Joystick, 0);
  app().log().write("Set 0");
}
void RuvoGameController::JoyStick1() {
  keys::set(app().store(), keys::Joystick, 1);
  app().log().write("Set 1");
}

// --- every frame -------------------------------------------------------------------------------------

void RuvoGameController::refreshHud() {
  Store& store = app().store();
  show(CoinButton, keys::get(store, keys::CoinSet) <= 0);
  setText(scoreText.get(), formatInt(score));
  const int rung = keys::get(store, keys::Challenge);
  // The stored rung counts from 0 and the label from 1: rung 0 reads "CHALLENGE 1".
  xxx = rung + 1;
  // Past the end of the list the ladder is done: a text from the scene, nothing read out of range.
  const bool listed = rung >= 0 && static_cast<std::size_t>(rung) < ChallengesList.size();
  setText(Challenge.get(),
          listed ? ChallengesList[static_cast<std::size_t>(rung)].TaskName : challengesCompleteText);
  setText(NumberofChallenge.get(), "CHALLENGE " + formatInt(xxx));
  const int mode = keys::get(store, keys::Joystick);
  // Entries 0 and 1 are the mode buttons, 2 and 3 the objects shown only in mode 0. Any other
  // mode, or a list shorter than four, leaves them all as they are.
  if ((mode == 0 || mode == 1) && Joystick.size() >= 4) {
    // The two colours swap places with the mode, so the buttons always differ in which colour they
    // carry.
    tint(Joystick[1], mode == 0 ? joystick : joystick1);
    tint(Joystick[0], mode == 0 ? joystick1 : joystick);
    show(Joystick[2], mode == 0);
    show(Joystick[3], mode == 0);
  }
  // The input-mode buttons serve touch screens; a desktop steers by keys and gamepads in every mode.
  if (!app().input().mobile())
    for (std::size_t i = 0; i < 2 && i < Joystick.size(); ++i) show(Joystick[i], false);
}

void RuvoGameController::placePlayer() {
  // Set before the template is tested, so a scene without a vehicle tries once and not every
  // frame. gameStarted then stays false and the run does not begin.
  ok = true;
  vehicles::RuvoCar* source = playerObject.get();
  if (!source) return;
  gameStarted = true;
  Object& copy = app().instantiate(source->object());
  // From here steering and the camera act on the copy, and the template is left alone.
  playerObject = Ref<vehicles::RuvoCar>(copy.getComponent<vehicles::RuvoCar>());
  show(Follow, true);
  copy.setTag("Player");
}

void RuvoGameController::onUpdate() {
  app().shared<RunLedger>().tick(app().unscaledTime(), score);
  refreshHud();
  // With no shop in the scene the empty reference counts as not shown, so the vehicle is placed on
  // the first update.
  if (!shown(shopMenu ? shopMenu->objectRef() : ObjectRef()) && !ok) placePlayer();
  Store& store = app().store();
  // A one-shot flag: each update that finds it set adds a single coin to both the balance and this
  // run's count.
  if (moneyactive) {
    moneyactive = false;
    store.setInt(moneyKey, saturatingAdd(store.getInt(moneyKey, 0), 1));
    coinsThisRun = saturatingAdd(coinsThisRun, 1);
  }
  // Read after the coin was added, so both labels show it in the same frame.
  const std::string balance = formatInt(store.getInt(moneyKey, 0));
  setText(Money.get(), balance);
  setText(CollectStar.get(), balance);
  if (app().config().devMode && app().input().key(Key::Delete)) store.deleteAll();
  // Everything above runs in each update, even before the start or during the resume countdown;
  // the input below does not.
  if (!gameStarted) return;
  // Holds input back at the start. It ends at 0 or slightly below and stays there, so later
  // scoring restarts that pass startDelay no longer wait for the original time.
  if (startDelay > 0) {
    startDelay -= app().deltaTime();
    return;
  }
  Input& in = app().input();
  if (isGameOver) {
    if (in.buttonDown(confirmButton)) Restart();
    if (in.buttonDown(pauseButton)) MainMenu();
    return;
  }
  if (shown(gameCanvas))
    if (vehicles::RuvoCar* car = playerObject.get()) {
      // rate says which kind of value came back: true goes to Steer, false to Rotate.
      bool rate = false;
      const float d = readSteering(&rate);
      if (rate)
        car->Steer(d);
      else
        car->Rotate(d);
    }
  // The back key pauses only a live run with no other screen up (the open pause screen takes the key
  // itself, to resume).
  if (in.buttonDown(pauseButton) && shown(Canvasmenu) && runLive() && !ui(app()).anyScreenOpen()) {
    // The run is halted before the interstitial is requested.
    Pause(true);
    if (adsDirector) adsDirector->ShowInterstitial();
  }
}

// Measures from straight up, clockwise, in degrees: (0, 1) gives 0, (1, 0) gives 90, (-1, 0) gives
// -90. A stick at rest, (0, 0), gives 0.
float RuvoGameController::stickAngle(float horizontal, float vertical) {
  return std::atan2(horizontal, vertical) / kDegreesToRadians;
}

// Also leaves the result in playerDirection. rate may be null when the caller does not need the
// kind of value.
float RuvoGameController::readSteering(bool* rate) {
  Input& in = app().input();
  const int mode = keys::get(app().store(), keys::Joystick);
  auto stick = [this] {
    const OnScreenJoystick* j = onScreenJoystick.get();
    return j ? stickAngle(j->horizontal(), j->vertical()) : 0.0f;
  };
  if (rate) *rate = false;
  if (!in.mobile()) {
    // Keys and gamepads steer in every stored mode; the on-screen stick still works in mode 0 while
    // they are idle.
    const float axis = in.axis("Horizontal");
    // In mode 0 an idle axis hands over to the stick; in other modes an idle axis simply steers 0.
    const bool keys = axis != 0 || mode != 0;
    if (rate) *rate = keys;
    playerDirection = keys ? axis : stick();
  } else if (mode == 1) {
    // A touch exactly on the middle steers left.
    if (in.pointerHeld())
      playerDirection = in.pointerPosition().x > static_cast<float>(in.screenWidth()) / 2 ? 1.0f : -1.0f;
    else
      playerDirection = 0;
  } else if (mode == 0) {
    playerDirection = stick();
  }
  return playerDirection;
}

// --- after all updates -------------------------------------------------------------------------------

void RuvoGameController::onLateUpdate() {
  // Until placePlayer has run this is still the template, so the camera and ground follow that one
  // first.
  const vehicles::RuvoCar* car = playerObject.get();
  if (!car) return;
  const Vec3 p = car->object().position();
  if (Object* holder = cameraHolder.get()) {
    holder->setPosition(p);
    // Turns a share of the remaining angle each frame: 0.05 s at cameraRotate 2 covers a tenth of
    // it. At 0 or less the holder keeps its own rotation.
    if (cameraRotate > 0) {
      const float yaw =
          lerpAngle(holder->eulerAngles().y, car->object().eulerAngles().y, app().deltaTime() * cameraRotate);
      holder->setEulerAngles({0, yaw, 0});
    }
  }
  if (Object* map = miniMap.get()) map->setPosition(p);
  if (Object* ground = groundObject.get()) {
    // The ground travels with the vehicle at a fixed height while its texture shifts in proportion
    // to the position: at x 20 and speed 0.05 the offset is 1.
    ground->setPosition({p.x, kGroundHeight, p.z});
    if (MeshRenderer* mesh = ground->getComponent<MeshRenderer>())
      mesh->material().mainTextureOffset = {p.x * groundTextureSpeed, p.z * groundTextureSpeed};
  }
}

void RuvoGameController::reflect(Reflect<RuvoGameController>& r) {
  using C = RuvoGameController;
  // away_ and scaleBeforeAway_ are left out; they only carry state from one onFocus call to the
  // next.
  r.field("cameraHolder", &C::cameraHolder)
      .field("miniMap", &C::miniMap)
      .field("groundObject", &C::groundObject)
      .field("readyGoEffect", &C::readyGoEffect)
      .field("scoreText", &C::scoreText)
      .field("shopMenu", &C::shopMenu)
      .field("steeringWheel", &C::steeringWheel)
      .field("gameCanvas", &C::gameCanvas)
      .field("healthCanvas", &C::healthCanvas)
      .field("pauseCanvas", &C::pauseCanvas)
      .field("gameOverCanvas", &C::gameOverCanvas)
      .field("soundGameOver", &C::soundGameOver)
      .field("soundSource", &C::soundSource)
      .field("Health", &C::Health)
      .field("Money", &C::Money)
      .field("CollectStar", &C::CollectStar)
      .field("Countdown", &C::Countdown)
      .field("Countdown1", &C::Countdown1)
      .field("Joystick", &C::Joystick)
      .field("NumberofChallenge", &C::NumberofChallenge)
      .field("Challenge", &C::Challenge)
      .field("ChallengesList", &C::ChallengesList)
      .field("Follow", &C::Follow)
      .field("Canvasmenu", &C::Canvasmenu)
      .field("CoinButton", &C::CoinButton)
      .field("cameraRotate", &C::cameraRotate)
      .field("groundLayer", &C::groundLayer)
      .field("groundTextureSpeed", &C::groundTextureSpeed)
      .field("startDelay", &C::startDelay)
      .field("EnemyCount", &C::EnemyCount)
      .field("scorePerSecond", &C::scorePerSecond)
      .field("moneyKey", &C::moneyKey)
      .field("mainMenuLevelName", &C::mainMenuLevelName)
      .field("soundSourceTag", &C::soundSourceTag)
      .field("confirmButton", &C::confirmButton)
      .field("pauseButton", &C::pauseButton)
      .field("healthcount", &C::healthcount)
      .field("minimize", &C::minimize)
      .field("joystick", &C::joystick)
      .field("joystick1", &C::joystick1)
      .field("challengesCompleteText", &C::challengesCompleteText)
      .field("playerObject", &C::playerObject)
      .field("playerDirection", &C::playerDirection)
      .field("gameStarted", &C::gameStarted)
      .field("score", &C::score)
      .field("highScore", &C::highScore)
      .field("isGameOver", &C::isGameOver)
      .field("moneyactive", &C::moneyactive)
      .field("ok", &C::ok)
      .field("xxx", &C::xxx)
      .field("chart", &C::chart)
      .field("onScreenJoystick", &C::onScreenJoystick)
      .field("adsDirector", &C::adsDirector)
      .field("coinsThisRun", &C::coinsThisRun)
      .field("wreckedThisRun", &C::wreckedThisRun)
      .field("newBest", &C::newBest);
  // "ScorePerSecond" and "wait" are also the texts used to schedule and cancel those calls above,
  // so a rename has to cover both places.
  r.action("StartGame", &C::StartGame)
      .action("ChangeScore", &C::ChangeScore)
      .action("ScorePerSecond", &C::ScorePerSecond)
      .action("call", &C::call)
      .action("cancelinvoke", &C::cancelinvoke)
      .action("callinvoke", &C::callinvoke)
      .action("waiting", &C::waiting)
      .action("Pause", &C::Pause)
      .action("Unpause", &C::Unpause)
      .action("wait", &C::wait)
      .action("GameOver", &C::GameOver)
      .action("GameOver1", &C::GameOver1)
      .action("StartGameAgain", &C::StartGameAgain)
      .action("Restart", &C::Restart)
      .action("my", &C::my)
      .action("MainMenu", &C::MainMenu)
      .action("WatchReplay", &C::WatchReplay)
      .action("Exit", &C::Exit)
      .action("JoyStick", &C::JoyStick)
      .action("JoyStick1", &C::JoyStick1)
      .action("Wrecked", &C::Wrecked);
}

}  // namespace sk::run
