// The game controller's run lifecycle on the real game scene, at 30 frames per second of game time.
#include <gtest/gtest.h>

#include <map>

#include "common/row_name.h"
#include "platform/presentation/presentation.h"
#include "platform/ui/joystick.h"
#include "platform/ui/ui.h"
#include "run/game_fixture.h"
#include "services/ads_director.h"
#include "world/ruvo_spawn_around_object.h"
#include "world/ruvo_spawn_on_points.h"

namespace sk::test {
namespace {

using run::RuvoGameController;

struct SetUpCase {
  const char* name;
  std::map<std::string, int> before;
  std::map<std::string, int> after;
};
class ControllerSetUp : public ::testing::TestWithParam<SetUpCase> {};

TEST_P(ControllerSetUp, ResetsPerRunCountersAndMarksTheFirstLaunch) {
  const SetUpCase& c = GetParam();
  // Runs on the store before the scene is set up, so the controller finds these values just as it
  // would find those of an earlier session.
  GameScene g([&](Store& s) {
    for (auto& [k, v] : c.before) s.setInt(k, v);
  });
  // The fallback of -99 tells a key that was never written from one reset to 0.
  for (auto& [k, v] : c.after) EXPECT_EQ(g.storedInt(k, -99), v) << c.name << ": " << k;
}

// A value of 10 under "FirstTimeOpenThisGame" means that the first launch is over. Without it the
// input mode is set to 1; with it a stored mode such as 0 is kept. "Singlerun" is cleared only
// when it is exactly 10, and "TotalCombo" survives because it counts across runs.
INSTANTIATE_TEST_SUITE_P(
    Table, ControllerSetUp,
    ::testing::Values(SetUpCase{"fresh store",
                                {},
                                {{"Joystick", 1},
                                 {"FirstTimeOpenThisGame", 10},
                                 {"check", 0},
                                 {"CoinSet", 0},
                                 {"Task1Combo", 0},
                                 {"DestroyCops", 0}}},
                      SetUpCase{"returning player keeps the input mode",
                                {{"FirstTimeOpenThisGame", 10},
                                 {"Joystick", 0},
                                 {"check", 1},
                                 {"CoinSet", 1},
                                 {"Task1Combo", 4},
                                 {"DestroyCops", 6},
                                 {"Singlerun", 10},
                                 {"TotalCombo", 3}},
                                {{"Joystick", 0},
                                 {"check", 0},
                                 {"CoinSet", 0},
                                 {"Task1Combo", 0},
                                 {"DestroyCops", 0},
                                 {"Singlerun", 0},
                                 {"TotalCombo", 3}}},
                      SetUpCase{"a Singlerun other than 10 stays", {{"Singlerun", 3}}, {{"Singlerun", 3}}}),
                         RowName());

TEST(ControllerSetUp, TimeScaleBestScoreCanvasesAndPlacement) {
  GameScene g([](Store& s) { s.setInt("RuvoGameHighScore", 37); });
  RuvoGameController& gc = g.gc();
  EXPECT_EQ(g.app->timeScale(), 1.0f);
  EXPECT_EQ(gc.highScore, 37);
  EXPECT_EQ(g.app->targetFrameRate(), 30);
  // The HUD is hidden too: it comes with StartGame and not with the loading of the scene.
  for (const char* hidden : {"gameCanvas", "pauseCanvas", "gameOverCanvas"})
    EXPECT_FALSE(g.shown(hidden)) << hidden;
  EXPECT_TRUE(gc.adsDirector);
  EXPECT_TRUE(gc.onScreenJoystick);
  EXPECT_EQ(gc.soundSource.get(), &gc.object());
  // The vehicle is placed on the first frame: the world runs, the start delay counts.
  ASSERT_NE(g.player(), nullptr);
  EXPECT_TRUE(gc.ok);
  EXPECT_TRUE(gc.gameStarted);
  EXPECT_EQ(g.player()->object().name(), "PlayerCar(Clone)");
  EXPECT_EQ(g.player()->object().tag(), "Player");
  // Already below its initial second, because the delay counts from the placement of the vehicle
  // and not from StartGame.
  EXPECT_LT(gc.startDelay, 1.0f);
}

struct VehicleIndexCase {
  int stored;
  const char* vehicle;
};
class StoredVehicleIndex : public ::testing::TestWithParam<VehicleIndexCase> {};

// A stored index outside the list is clamped into range.
TEST_P(StoredVehicleIndex, PicksTheTemplateClampedIntoTheList) {
  GameScene g([](Store& s) { s.setInt("MOLTA_CURRENT_CHARACTER", GetParam().stored); });
  ASSERT_NE(g.player(), nullptr);
  EXPECT_EQ(g.player()->object().name(), GetParam().vehicle);
}

// -3 is raised to the first entry and 7 is lowered to the last one, the Phantom. The store can
// hold any number, so the clamp is what keeps the list access in range.
INSTANTIATE_TEST_SUITE_P(Table, StoredVehicleIndex,
                         ::testing::Values(VehicleIndexCase{-3, "PlayerCar(Clone)"},
                                           VehicleIndexCase{0, "PlayerCar(Clone)"},
                                           VehicleIndexCase{1, "PlayerCar1(Clone)"},
                                           VehicleIndexCase{7, "Phantom(Clone)"}),
                         [](const auto& info) { return "Row" + std::to_string(info.index) + camelName(info.param.vehicle); });

struct ScoreCase {
  const char* name;
  // How often StartGame is called. Each call starts a repeating clock of its own, so two calls
  // double the points of every tick.
  int starts;
  int scorePerSecond;
  std::vector<std::pair<float, int>> samples;  // seconds after the start → score
};
class ScoreClock : public ::testing::TestWithParam<ScoreCase> {};

// StartGame on the first frame: the first tick comes when the start delay (counted from placement)
// is over, then one per second of game time.
TEST_P(ScoreClock, TicksPerSecondOfGameTime) {
  const ScoreCase& c = GetParam();
  GameScene g;
  // Set before StartGame, so the whole run uses the row's value, the 0 that stops all scoring
  // included.
  g.gc().scorePerSecond = c.scorePerSecond;
  for (int i = 0; i < c.starts; ++i) g.gc().StartGame();
  float at = 0;
  for (auto [t, score] : c.samples) {
    // The sample times count from the start, so only the difference to the previous sample is run.
    // For 0.5, 1.5 and 2.5 that is 0.5 s, then 1 s, then 1 s.
    g.seconds(t - at);
    at = t;
    EXPECT_EQ(g.gc().score, score) << c.name << " at " << t << " s";
  }
}

// The ticks fall at about 1, 2, 3 s and so on, and the samples lie half a second away from them,
// so rounding of the frame time cannot shift a result. At 5.5 s five ticks have passed: 5 points
// with one clock and 10 with two.
INSTANTIATE_TEST_SUITE_P(
    Table, ScoreClock,
    ::testing::Values(ScoreCase{"one start", 1, 1, {{0.5f, 0}, {1.5f, 1}, {2.5f, 2}, {5.5f, 5}}},
                      ScoreCase{"two starts tick twice", 2, 1, {{0.5f, 0}, {1.5f, 2}, {5.5f, 10}}},
                      ScoreCase{"three points a tick", 1, 3, {{1.5f, 3}, {3.5f, 9}}},
                      ScoreCase{"no clock at zero", 1, 0, {{5.5f, 0}}}),
                         RowName());

TEST(StartGame, SwitchesSpawningOnShowsTheHudAndMakesTheReadyGoEffect) {
  GameScene g;
  RuvoGameController& gc = g.gc();
  Object& readyGo = g.app->createTemplate("ReadyGo");
  // An unusual position, so the check on the copy proves that it is made where the template stands
  // and not at the origin.
  readyGo.setPosition({1, 2, 3});
  gc.readyGoEffect = readyGo.ref();
  ASSERT_FALSE(gc.object().getComponent<world::RuvoSpawnOnPoints>()->isSpawning);
  gc.StartGame();
  EXPECT_TRUE(gc.object().getComponent<world::RuvoSpawnOnPoints>()->isSpawning);
  EXPECT_TRUE(gc.object().getComponent<world::RuvoSpawnAroundObject>()->isSpawning);
  EXPECT_TRUE(g.shown("gameCanvas"));
  Object* copy = g.app->findObject("ReadyGo(Clone)");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->position(), Vec3(1, 2, 3));
}

TEST(ScoreClockControl, KillBonusAndResumedClocksAddUp) {
  GameScene g;
  RuvoGameController& gc = g.gc();
  g.startAndSettle();
  const int before = gc.score;
  // A kill during a combo: the clock stops, six bonus points come over 0.6 s.
  gc.call();
  gc.cancelinvoke();
  EXPECT_EQ(gc.score, before + 1);  // the bonus runs at once up to its first wait
  // 2 s is far longer than the 0.6 s of the bonus. A clock still running would have added points
  // of its own, so exactly 6 also proves that it has stopped.
  g.seconds(2);
  EXPECT_EQ(gc.score, before + 6);
  // Two pursuers removed after the cancel: two repetitions, each tick worth the scene's points a second.
  gc.callinvoke();
  gc.callinvoke();
  // Each of the two clocks ticks at once and then after 1, 2 and 3 s. That makes 2 * 4 = 8 ticks,
  // written below as 2 * 3 + 2. The extra 0.01 s makes sure that the tick at 3 s is inside the
  // span.
  g.seconds(3.01f);
  const int tick = gc.scorePerSecond;
  EXPECT_EQ(gc.score, before + 6 + (2 * 3 + 2) * tick);  // startDelay is spent, so each clock ticks at once too
}

TEST(Pause, FreezesScoreAndMotionUntilUnpaused) {
  GameScene g;
  RuvoGameController& gc = g.gc();
  g.startAndSettle();
  const int score = gc.score;
  const Vec3 at = g.player()->object().position();
  gc.Pause(true);
  // These 3 s are frames with a time scale of 0: the app keeps running while the score and the
  // vehicle have to stand still.
  g.seconds(3);
  EXPECT_EQ(gc.score, score);
  EXPECT_EQ(g.player()->object().position(), at);
  EXPECT_TRUE(g.shown("pauseCanvas"));
  EXPECT_FALSE(g.shown("gameCanvas"));

  gc.Unpause();
  // Steering is held from here on. The vehicle has to drive on and yet keep its heading, because
  // the controls work only while the HUD is shown; the same input turns it once the resume button
  // has brought the HUD back.
  g.app->input().setAxisRaw("Horizontal", 1);
  g.seconds(2);
  EXPECT_GE(gc.score, score + 2);
  EXPECT_GT(glm::distance(g.player()->object().position(), at), 15.0f);
  EXPECT_FALSE(g.shown("pauseCanvas"));
  // The HUD stays hidden after Unpause, and with it the steering.
  EXPECT_FALSE(g.shown("gameCanvas"));
  EXPECT_NEAR(g.player()->object().eulerAngles().y, 0, 1e-3);
  // The pause screen's resume control shows the HUD again.
  gc.Pause(true);
  ASSERT_TRUE(clickButton(*g.app, "pauseCanvas/Resume"));
  EXPECT_EQ(g.app->timeScale(), 1.0f);
  EXPECT_TRUE(g.shown("gameCanvas"));
  g.seconds(0.5f);
  EXPECT_GT(g.player()->object().eulerAngles().y, 10);
}

// The same key press is tried with the menu canvas on and off. Off, it must change nothing at all:
// no freeze, no pause screen and no interstitial asked for.
TEST(Pause, PauseKeyWorksOnlyOverTheMenuCanvas) {
  for (bool menuShown : {true, false}) {
    GameScene g;
    g.startAndSettle();
    g.obj("Canvasmenu").setActive(menuShown);
    g.app->input().setButton("Cancel", true);
    g.app->frame();
    g.app->input().setButton("Cancel", false);
    EXPECT_EQ(g.app->timeScale(), menuShown ? 0.0f : 1.0f);
    EXPECT_EQ(g.gc().adsDirector->interstitialsAsked, menuShown ? 1 : 0);
    EXPECT_EQ(g.shown("pauseCanvas"), menuShown);
  }
}

// The label of the resume countdown, sampled once per frame.
std::string countdownText(const GameScene& g) {
  return g.obj("Countdown/Panel/Digits").getComponent<Text>()->text;
}

TEST(Focus, LossFreezesAndTheReturnCountsBackIn) {
  GameScene g;
  RuvoGameController& gc = g.gc();
  g.startAndSettle();
  // A marker text. It must still be there when the countdown appears, which shows that the label
  // is written by the count itself and not when the focus is lost.
  g.obj("Countdown/Panel/Digits").getComponent<Text>()->text = "old";
  g.app->reportFocus(false);
  g.app->frame();
  EXPECT_FALSE(gc.gameStarted);
  const int score = gc.score;
  const Vec3 at = g.player()->object().position();
  g.seconds(2);
  EXPECT_EQ(gc.score, score);
  EXPECT_EQ(g.player()->object().position(), at);

  g.app->reportFocus(true);
  g.app->frame();
  EXPECT_TRUE(g.shown("Countdown"));
  std::vector<std::string> seen;
  // Only changes of the label are recorded, so about 135 frames shrink to five entries. The world
  // has to stay frozen for the first 3.9 s, and the remaining time covers the end of the count,
  // the hidden panel and the first movement.
  for (int f = 0; f < framesFor(4.5f); ++f) {
    if (seen.empty() || seen.back() != countdownText(g)) seen.push_back(countdownText(g));
    if (f < framesFor(3.9f)) {
      EXPECT_FALSE(gc.gameStarted) << f;
    }
    g.app->frame();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"old", "3", "2", "1", ""}));
  EXPECT_TRUE(gc.gameStarted);
  EXPECT_FALSE(g.shown("Countdown"));
  // Exactly one tick: the start delay was spent long ago, so the resumed clock ticks at once, and
  // the next tick would come a second later, after the sampled 4.5 s.
  EXPECT_EQ(gc.score, score + gc.scorePerSecond);  // the clock came back with the world
  EXPECT_GT(glm::distance(g.player()->object().position(), at), 1.0f);
}

// Without a started run there is nothing to freeze, so `gameStarted` keeps its value and no
// countdown appears when the focus comes back.
TEST(Focus, ChangesOutsideARunDoNothing) {
  GameScene g;  // not started: spawning is off
  g.app->reportFocus(false);
  g.app->frame();
  EXPECT_TRUE(g.gc().gameStarted);
  g.app->reportFocus(true);
  g.seconds(2);
  EXPECT_FALSE(g.shown("Countdown"));
}

struct DeathCase {
  const char* name;
  // The stored "check" at the moment of death: 0 while the continue is still available, 1 once it
  // has been used.
  int check;
  const char* screen;  // what shows 1.2 s of game time after the death
};
class Death : public ::testing::TestWithParam<DeathCase> {};

TEST_P(Death, ContinueOfferOrGameOverAfterTheDelayAtHalfSpeed) {
  GameScene g;
  RuvoGameController& gc = g.gc();
  g.startAndSettle();
  // Written after the start, because the controller's set-up resets "check" to 0 and would wipe
  // out a value stored earlier.
  g.app->store().setInt("check", GetParam().check);
  killPlayer(g);
  EXPECT_EQ(g.player(), nullptr);  // removed at the end of the frame of its death
  EXPECT_EQ(g.app->timeScale(), 0.5f);
  EXPECT_FALSE(gc.object().getComponent<world::RuvoSpawnOnPoints>()->isSpawning);
  EXPECT_FALSE(gc.object().getComponent<world::RuvoSpawnAroundObject>()->isSpawning);
  const int score = gc.score;
  // 1.2 s of game time is 2.4 s of real time.
  g.seconds(2.3f);
  EXPECT_FALSE(g.shown("Countdown1/Offer"));
  EXPECT_FALSE(g.shown("gameOverCanvas"));
  // The two spans enclose the delay: 2.3 s of real time are 1.15 s of game time, just short of
  // 1.2, and 2.5 s are 1.25, just past it.
  g.seconds(0.2f);
  EXPECT_TRUE(g.shown(GetParam().screen)) << GetParam().name;
  EXPECT_EQ(gc.score, score);  // the clock is stopped
}

INSTANTIATE_TEST_SUITE_P(Table, Death,
                         ::testing::Values(DeathCase{"continue still available", 0, "Countdown1/Offer"},
                                           DeathCase{"continue used", 1, "gameOverCanvas"}),
                         RowName());

TEST(Death, ContinueGivesAThreeHealthVehicleAndTheNextDeathEndsTheRun) {
  GameScene g;
  RuvoGameController& gc = g.gc();
  g.startAndSettle();
  killPlayer(g);
  g.seconds(2.5f);
  ASSERT_TRUE(g.shown("Countdown1/Offer"));
  const int score = gc.score;
  // The reward of an "Again" advertisement arrives.
  gc.adsDirector->again1 = true;
  // The continue takes two frames. In this one the flag is used, "check" is set and the offer
  // closes; the vehicle and its values are there only after the next, so they are checked after a
  // second frame.
  g.app->frame();
  EXPECT_EQ(g.storedInt("check"), 1);
  EXPECT_FALSE(g.shown("Countdown1/Offer"));
  EXPECT_EQ(gc.score, score);  // the score of the run stays; its clock resumes next frame
  g.app->frame();
  vehicles::RuvoCar* car = g.player();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->health, 3);
  EXPECT_EQ(car->healthMax, 3);
  EXPECT_EQ(car->object().tag(), "Player");
  // `healthcount` is 2 while the health is 3, so the two must not be treated as the same number.
  EXPECT_EQ(gc.healthcount, 2);
  EXPECT_EQ(g.app->timeScale(), 1.0f);
  EXPECT_TRUE(gc.object().getComponent<world::RuvoSpawnOnPoints>()->isSpawning);
  for (const ObjectRef& icon : gc.Health) EXPECT_TRUE(icon->shown());
  EXPECT_EQ(g.obj("healthCanvas/Text").getComponent<Text>()->text, "3");

  // "check" is now 1, so the same wait that brought the offer after the first death has to end on
  // the game-over screen.
  killPlayer(g);
  g.seconds(2.5f);
  EXPECT_FALSE(g.shown("Countdown1/Offer"));
  EXPECT_TRUE(g.shown("gameOverCanvas"));
  EXPECT_TRUE(gc.isGameOver);
}

TEST(Death, TheContinueOfferRunsOutIntoTheGameOverScreen) {
  GameScene g;
  g.startAndSettle();
  killPlayer(g);
  g.seconds(2.5f);
  ASSERT_TRUE(g.shown("Countdown1/Offer"));
  // Declining is not possible at first: the close button appears only after 1.5 s of game time,
  // half of the offer's life.
  EXPECT_FALSE(g.shown("Countdown1/Offer/Close"));
  g.seconds(3.1f);  // 1.5 s of game time
  EXPECT_TRUE(g.shown("Countdown1/Offer/Close"));
  // Together with the 3.1 s above this makes 6.1 s at half speed, or 3.05 s of game time, just
  // past the 3 s the offer lasts.
  g.seconds(3.0f);  // the 3 s countdown is out
  EXPECT_TRUE(g.shown("gameOverCanvas"));
}

struct BestCase {
  int storedBest;
  int score;
  int expected;
};
class GameOverScreen : public ::testing::TestWithParam<BestCase> {};

TEST_P(GameOverScreen, StoresANewBestOnlyWhenHigher) {
  const BestCase& c = GetParam();
  GameScene g([&](Store& s) { s.setInt("RuvoGameHighScore", c.storedBest); });
  // The score is set directly and GameOver1 called by hand, so the row tests only the comparison
  // with the stored best, without a run or a death.
  g.gc().score = c.score;
  g.gc().GameOver1();
  EXPECT_EQ(g.storedInt("RuvoGameHighScore", -1), c.expected);
  EXPECT_EQ(g.gc().highScore, c.expected);
  EXPECT_EQ(g.obj("gameOverCanvas/Base/HighestSocre").getComponent<Text>()->text, std::to_string(c.expected));
  EXPECT_TRUE(g.gc().isGameOver);
  EXPECT_TRUE(g.shown("gameOverCanvas"));
  // `activeSelf` is asked because the HUD canvas is hidden here anyway, since no run was started.
  // A check of what is visible would pass even if these two were left on.
  EXPECT_FALSE(g.obj("gameCanvas/Score").activeSelf());
  EXPECT_FALSE(g.obj("gameCanvas/PauseButton").activeSelf());
  const std::vector<OneShot> shots = takeOneShots(*g.app);
  // Exactly one sound, at normal pitch. The size is asserted first because the lines below index
  // into the list.
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].clip, "gameover");
  EXPECT_EQ(shots[0].pitch, 1.0f);
}

// Covers a higher, a lower and an equal score, and a first run that ends with nothing. With a best
// of 7 and a score of 5 the 7 has to stay, both in the store and on the label.
INSTANTIATE_TEST_SUITE_P(Table, GameOverScreen,
                         ::testing::Values(BestCase{0, 5, 5}, BestCase{7, 5, 7}, BestCase{5, 5, 5},
                                           BestCase{0, 0, 0}),
                         [](const auto& info) {
                           const auto& c = info.param;
                           return "Best" + std::to_string(c.storedBest) + "Score" + std::to_string(c.score);
                         });

// The key is built from the scene name, so the 99 of another scene is neither shown as the best
// here nor overwritten when 12 is stored.
TEST(GameOverScreen, TheBestScoreIsKeptPerSceneName) {
  GameScene g([](Store& s) { s.setInt("OtherHighScore", 99); });
  EXPECT_EQ(g.gc().highScore, 0);
  g.gc().score = 12;
  g.gc().GameOver1();
  EXPECT_EQ(g.storedInt("RuvoGameHighScore"), 12);
  EXPECT_EQ(g.storedInt("OtherHighScore"), 99);
}

// The stored counter goes up with each game over. The fourth one asks for an interstitial and sets
// it back to 0, so the ninth leaves it at 1. As it lives in the store, the count carries on over
// restarts.
TEST(GameOverScreen, EveryFourthGameOverAsksForAnInterstitial) {
  GameScene g;
  std::vector<int> asked, counter;
  for (int i = 0; i < 9; ++i) {
    g.gc().GameOver1();
    asked.push_back(g.gc().adsDirector->interstitialsAsked);
    counter.push_back(g.storedInt("GameOverCheck"));
  }
  EXPECT_EQ(asked, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 2, 2}));
  EXPECT_EQ(counter, (std::vector<int>{1, 2, 3, 0, 1, 2, 3, 0, 1}));
}

// 2147483647 is the largest 32-bit int, and adding one would overflow, which is undefined for
// signed numbers in C++. The counter has to stay at the limit, which is still past the threshold,
// so the request is made and the counter starts again at 0.
TEST(GameOverScreen, AGameOverCounterAtTheIntLimitSaturatesAndStillAsks) {
  GameScene g([](Store& s) { s.setInt("GameOverCheck", 2147483647); });
  g.gc().GameOver1();
  EXPECT_EQ(g.gc().adsDirector->interstitialsAsked, 1);
  EXPECT_EQ(g.storedInt("GameOverCheck"), 0);
}

struct LeaveCase {
  const char* name;
  std::function<void(GameScene&)> act;
  const char* scene;
};
class Leaving : public ::testing::TestWithParam<LeaveCase> {};

// Presses a button for a single frame and lets go before the next, so that one press cannot act
// again in the scene it leads to.
void press(GameScene& g, const std::string& button) {
  g.app->input().setButton(button, true);
  g.app->frame();
  g.app->input().setButton(button, false);
}

TEST_P(Leaving, LoadsTheRightScene) {
  GameScene g;
  g.startAndSettle();
  // A score that a new run cannot have by itself. Reading 0 after the return to RuvoGame proves
  // that the scene was really loaded again and not just left open.
  g.gc().score = 42;
  GetParam().act(g);
  g.app->frame();
  g.app->frame();
  EXPECT_EQ(g.app->sceneName(), GetParam().scene) << GetParam().name;
  if (std::string(GetParam().scene) == "RuvoGame") {
    EXPECT_EQ(g.gc().score, 0);  // a new run
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Leaving,
    ::testing::Values(LeaveCase{"Restart", [](GameScene& g) { g.gc().Restart(); }, "RuvoGame"},
                      LeaveCase{"my", [](GameScene& g) { g.gc().my(); }, "RuvoGame"},
                      LeaveCase{"MainMenu", [](GameScene& g) { g.gc().MainMenu(); }, "StartMenu"},
                      LeaveCase{"confirm after game over",
                                [](GameScene& g) {
                                  g.gc().GameOver1();
                                  press(g, "Submit");
                                },
                                "RuvoGame"},
                      LeaveCase{"back key after game over",
                                [](GameScene& g) {
                                  g.gc().GameOver1();
                                  press(g, "Cancel");
                                },
                                "StartMenu"}),
                         RowName());

// Exit only raises a request on the app. The object lives on, which is why the test can still ask
// it afterwards.
TEST(Leaving, ExitQuitsTheApp) {
  GameScene g;
  g.gc().Exit();
  EXPECT_TRUE(g.app->quitRequested());
}

// The back key has two meanings: it pauses over the menu canvas during a run, and leaves for the
// menu after a game over. Only the second may act here, or the player would arrive in a menu with
// the time stopped.
TEST(Leaving, BackKeyAfterGameOverDoesNotPause) {
  GameScene g;
  g.startAndSettle();
  g.gc().GameOver1();
  press(g, "Cancel");
  EXPECT_EQ(g.app->timeScale(), 1.0f);
  EXPECT_FALSE(g.shown("pauseCanvas"));
}

struct ChallengeCase {
  int stored;
  const char* header;
  const char* task;
};
class ChallengeHeader : public ::testing::TestWithParam<ChallengeCase> {};

// Past the end of the list the scene's "all challenges complete" text shows; nothing is read out of range.
TEST_P(ChallengeHeader, ShowsNumberAndTask) {
  GameScene g([](Store& s) { s.setInt("Challenge", GetParam().stored); });
  // The number shown is the stored index plus one.
  EXPECT_EQ(g.gc().xxx, GetParam().stored + 1);
  EXPECT_EQ(g.obj("gameCanvas/ChallengeNumber").getComponent<Text>()->text, GetParam().header);
  EXPECT_EQ(g.obj("gameCanvas/ChallengeTask").getComponent<Text>()->text, GetParam().task);
}

// The stored index counts from 0 and the list has 21 entries, so 20 is the last task. 21 and -1
// are the first values outside on either side: both get the closing text, while the header still
// shows index plus one, 22 and 0.
INSTANTIATE_TEST_SUITE_P(Table, ChallengeHeader,
                         ::testing::Values(ChallengeCase{0, "CHALLENGE 1",
                                                         "Fill the combo meter 4 times in one run"},
                                           ChallengeCase{20, "CHALLENGE 21", "Destroy 50 cops in total"},
                                           ChallengeCase{21, "CHALLENGE 22", "ALL CHALLENGES COMPLETE"},
                                           ChallengeCase{-1, "CHALLENGE 0", "ALL CHALLENGES COMPLETE"}),
                         [](const auto& info) { return "Stored" + numberName(info.param.stored); });

TEST(Hud, CoinsAndTheCoinVideoButton) {
  GameScene g([](Store& s) { s.setInt("Money", 7); });
  RuvoGameController& gc = g.gc();
  EXPECT_TRUE(g.obj("gameCanvas/CoinVideo").activeSelf());  // "CoinSet" is 0 after set-up
  EXPECT_EQ(g.obj("Canvasmenu/CollectStar").getComponent<Text>()->text, "7");
  g.app->store().setInt("CoinSet", 1);
  // The button and the labels are refreshed by the controller's frame step, so a value changed in
  // the store or on the controller shows only after a frame.
  g.app->frame();
  EXPECT_FALSE(g.obj("gameCanvas/CoinVideo").activeSelf());
  gc.score = 15;
  g.app->frame();
  EXPECT_EQ(g.obj("gameCanvas/Score").getComponent<Text>()->text, "15");
}

// Each coin adds a point to the score, but for the stored money the pickups of one frame only
// raise the flag `moneyactive`, which is worked off once. Two coins in one frame therefore give 2
// points and 1 coin.
TEST(Hud, TwoCoinsPickedUpInOneFrameAddOneToTheStoredCoins) {
  GameScene g([](Store& s) { s.setInt("Money", 7); });
  g.startAndSettle();
  g.seconds(2.5f);  // the vehicle's trigger volume comes on 3 s after placement
  ASSERT_NE(g.player(), nullptr);
  const Object* coin = g.app->templateNamed("Coin");
  ASSERT_NE(coin, nullptr);
  // Both coins are placed at the same spot, two units ahead in the direction of travel, so the
  // vehicle reaches them in the same frame.
  const Vec3 at = g.player()->object().position() + g.player()->object().forward() * 2.0f;
  for (int i = 0; i < 2; ++i) g.app->instantiate(*coin, {.position = at});
  const int before = g.gc().score;
  // Stops in the very frame in which the money changes, so the checks below see the state of that
  // frame. The limit of 15 frames ends the test if the vehicle never touches the coins.
  for (int f = 0; f < 15 && g.storedInt("Money") == 7; ++f) g.app->frame();
  EXPECT_EQ(g.storedInt("Money"), 8) << "one coin for the frame";
  EXPECT_EQ(g.gc().score - before, 2) << "both coins were picked up in that frame";
  EXPECT_FALSE(g.gc().moneyactive);
  EXPECT_EQ(g.obj("gameCanvas/Coins").getComponent<Text>()->text, "8");
  // One more frame shows that the flag was really cleared: left up, it would add another coin each
  // frame.
  g.app->frame();
  EXPECT_EQ(g.storedInt("Money"), 8);
}

TEST(Hud, InputModeButtonsAndJoystickVisuals) {
  GameScene g;
  RuvoGameController& gc = g.gc();
  auto colour = [&](int i) {
    return gc.Joystick[static_cast<std::size_t>(i)]->getComponent<Image>()->colour;
  };
  // The method stores the mode, and the widgets follow in the next frame. In mode 0 the first
  // button gets the colour `joystick1`, the second gets `joystick`, and entries 2 and 3 are shown;
  // mode 1 is the exact opposite.
  gc.JoyStick();
  g.app->frame();
  EXPECT_EQ(g.storedInt("Joystick"), 0);
  EXPECT_EQ(colour(0), gc.joystick1);
  EXPECT_EQ(colour(1), gc.joystick);
  EXPECT_TRUE(gc.Joystick[2]->activeSelf());
  EXPECT_TRUE(gc.Joystick[3]->activeSelf());
  gc.JoyStick1();
  g.app->frame();
  EXPECT_EQ(g.storedInt("Joystick"), 1);
  EXPECT_EQ(colour(0), gc.joystick);
  EXPECT_EQ(colour(1), gc.joystick1);
  EXPECT_FALSE(gc.Joystick[2]->activeSelf());
  EXPECT_FALSE(gc.Joystick[3]->activeSelf());
  // Another mode leaves the widgets alone.
  g.app->store().setInt("Joystick", 5);
  // Mode 5 is neither of the two known ones. The second button has to keep the colour it got from
  // mode 1, so an unknown value leaves the last look in place and does not fall back to a default.
  g.app->frame();
  EXPECT_EQ(colour(1), gc.joystick1);
  const auto& log = g.app->log().lines();
  EXPECT_NE(std::find(log.begin(), log.end(), "Set 0"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Set 1"), log.end());
}

struct ResetCase {
  bool devMode;
  bool cleared;
};
class StoreReset : public ::testing::TestWithParam<ResetCase> {};

// Holding Delete wipes the store only in a development run.
TEST_P(StoreReset, DeleteKeyClearsOnlyWithDev) {
  AppConfig config;
  config.devMode = GetParam().devMode;
  GameScene g({}, config);
  // Stored after the scene is set up, so that only the key press can remove it. The key is down
  // for a single frame, which is enough to wipe the store in a development run.
  g.app->store().setInt("Money", 500);
  g.app->input().setKey(Key::Delete, true);
  g.app->frame();
  EXPECT_EQ(!g.app->store().hasKey("Money"), GetParam().cleared);
}

INSTANTIATE_TEST_SUITE_P(Table, StoreReset,
                         ::testing::Values(ResetCase{false, false}, ResetCase{true, true}),
                         [](const auto& info) { return info.param.devMode ? "DevMode" : "Player"; });

}  // namespace
}  // namespace sk::test
