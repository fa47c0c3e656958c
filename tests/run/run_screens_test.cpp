// The screens around a run on the real game scene: one modal screen at a time, the run's HUD stepping
// aside, leaving a live run asked once, the world standing still while the window is away, and the
// results on the game-over screen.
#include <gtest/gtest.h>

#include <map>

#include "platform/ui/ui.h"
#include "run/game_fixture.h"

namespace sk::test {
namespace {

// One frame sees the button down and the next sees it up, so the call counts as one press and a
// later call as a new one. Two frames have passed when it returns.
void press(App& app, const std::string& button) {
  app.input().setButton(button, true);
  app.frame();
  app.input().setButton(button, false);
  app.frame();
}

// Where the run is when the player tries to pause.
enum class Moment { PreRun, ContinueOffer, GameOver };
struct NoPauseCase {
  const char* name;
  Moment moment;
  bool byKey;  // the back key, else the HUD's pause button
};
void PrintTo(const NoPauseCase& c, std::ostream* os) { *os << c.name; }
class NoPauseOver : public ::testing::TestWithParam<NoPauseCase> {};

// Brings the run to the row's moment, then tries to pause by key or by button. The screen already
// up must keep the pause canvas away and leave the time scale alone.
TEST_P(NoPauseOver, TheScreenThatIsUp) {
  const NoPauseCase& c = GetParam();
  GameScene g;
  if (c.moment != Moment::PreRun) {
    g.startAndSettle();
    killPlayer(g);
    // The offer comes 2.4 s after a death, 1.2 s of game time at half speed, so 2.6 s is just past
    // it.
    g.seconds(2.6f);
    ASSERT_TRUE(g.shown("Countdown1/Offer"));
    if (c.moment == Moment::GameOver) {
      g.obj("Countdown1/Offer").setActive(false);  // declined
      g.gc().GameOver1();
      g.app->frame();
    }
  }
  // Read after the set-up because the moments differ in speed, such as half speed during the
  // offer. The check is that pausing changes nothing, not that the scale is 1.
  const float scale = g.app->timeScale();
  if (c.byKey)
    press(*g.app, "Cancel");
  else
    g.gc().Pause(true);  // what the HUD's pause button calls
  g.app->frame();
  // The back key loads the menu here, so the checks on the run scene below no longer apply.
  if (c.moment == Moment::GameOver && c.byKey) {
    EXPECT_EQ(g.app->sceneName(), "StartMenu") << "the back key leaves the game-over screen for the menu";
    return;
  }
  EXPECT_FALSE(g.shown("pauseCanvas"));
  EXPECT_EQ(g.app->timeScale(), scale);
}

INSTANTIATE_TEST_SUITE_P(Table, NoPauseOver,
                         ::testing::Values(NoPauseCase{"PreRunKey", Moment::PreRun, true},
                                           NoPauseCase{"PreRunButton", Moment::PreRun, false},
                                           NoPauseCase{"OfferKey", Moment::ContinueOffer, true},
                                           NoPauseCase{"OfferButton", Moment::ContinueOffer, false},
                                           NoPauseCase{"GameOverKey", Moment::GameOver, true},
                                           NoPauseCase{"GameOverButton", Moment::GameOver, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunScreens, TheBackKeyTogglesPauseAndTheRunHudStepsAside) {
  GameScene g;
  g.startAndSettle();
  Canvas& combo = *g.obj("comboCanvas").getComponent<Canvas>();
  Canvas& health = *g.obj("healthCanvas").getComponent<Canvas>();
  EXPECT_TRUE(combo.enabled() && health.enabled());
  EXPECT_FALSE(g.shown("healthCanvas/Text")) << "the bar says it already";
  press(*g.app, "Cancel");
  EXPECT_TRUE(g.shown("pauseCanvas"));
  EXPECT_FALSE(combo.enabled() || health.enabled());
  press(*g.app, "Cancel");
  EXPECT_FALSE(g.shown("pauseCanvas"));
  EXPECT_TRUE(g.shown("gameCanvas"));
  EXPECT_EQ(g.app->timeScale(), 1.0f);
  EXPECT_TRUE(combo.enabled() && health.enabled());
}

// The ladder's progress and its SKIP stay with the pre-run panel, show in the run, and step aside for
// the continue offer: a tap on SKIP there would ask for a second advertisement over the offer's own.
TEST(RunScreens, TheLadderStaysOnThePreRunPanelAndStepsAsideForTheOffer) {
  GameScene g;
  Canvas& ladder = *g.obj("challengeCanvas").getComponent<Canvas>();
  g.obj("challengeCanvas/Skip").setActive(true);
  g.app->frame();
  EXPECT_TRUE(ladder.enabled()) << "over the pre-run panel";
  g.startAndSettle();
  EXPECT_TRUE(ladder.enabled());
  // A whole tap at the centre of SKIP: layout first, so the rectangle read is current, then down
  // and up in separate frames. It returns the clicks gained, since the counter may already hold
  // earlier ones.
  const auto tapSkip = [&] {
    ui(*g.app).layout();
    const Vec2 c = g.obj("challengeCanvas/Skip").getComponent<Rect>()->screenRect().center();
    const auto before = ui(*g.app).clicks();
    g.app->input().setPointer(PointerPhase::Down, c);
    g.app->frame();
    g.app->input().setPointer(PointerPhase::Up, c);
    g.app->frame();
    return ui(*g.app).clicks() - before;
  };
  EXPECT_EQ(tapSkip(), 1u) << "in the run a tap reaches SKIP";
  killPlayer(g);
  g.seconds(2.6f);
  ASSERT_TRUE(g.shown("Countdown1/Offer"));
  EXPECT_FALSE(ladder.enabled());
  // The pointer lands on the same spot while the ladder is off. Zero means the tap clicked neither
  // SKIP nor anything of the offer there.
  EXPECT_EQ(tapSkip(), 0u);
  EXPECT_TRUE(g.shown("Countdown1/Offer"));
}

TEST(RunScreens, LeavingALiveRunAsksOnceAndTheMenuRunsAtFullSpeed) {
  GameScene g;
  g.startAndSettle();
  press(*g.app, "Cancel");
  ASSERT_TRUE(clickButton(*g.app, "pauseCanvas/Menu"));
  g.app->frame();
  EXPECT_TRUE(g.shown("confirmCanvas"));
  EXPECT_EQ(g.obj("confirmCanvas/Panel/Question").getComponent<Text>()->text, "LEAVE THIS RUN FOR THE MENU?");
  EXPECT_EQ(g.app->sceneName(), "RuvoGame");
  ASSERT_TRUE(clickButton(*g.app, "confirmCanvas/Panel/No"));
  g.app->frame();
  EXPECT_FALSE(g.shown("confirmCanvas"));
  EXPECT_TRUE(g.shown("pauseCanvas"));
  ASSERT_TRUE(clickButton(*g.app, "pauseCanvas/Menu"));
  ASSERT_TRUE(clickButton(*g.app, "confirmCanvas/Panel/Yes"));
  g.app->frame();
  EXPECT_EQ(g.app->sceneName(), "StartMenu");
  // The run was paused at scale 0; without a reset the menu would stand still too.
  EXPECT_EQ(g.app->timeScale(), 1.0f);
}

TEST(RunScreens, AwayForAMinuteDuringARunNothingMovesOrHurts) {
  AppConfig config;
  config.seed = 2;  // a run whose car still drives at 20 s, with a drone in flight when the focus goes
  GameScene g({}, config);
  g.startAndSettle();
  g.seconds(20);  // pursuers out and chasing
  run::RuvoGameController& gc = g.gc();
  ASSERT_NE(g.player(), nullptr);
  // What must not change while the window is away. Positions are keyed by object address, so
  // comparing two maps catches an object that moved and one that appeared or went.
  struct Snapshot {
    int score;
    float health;
    std::size_t objects;
    std::map<const Object*, Vec3> at;
  };
  auto snap = [&] {
    Snapshot s{gc.score, g.player()->health, g.app->liveObjectCount(), {}};
    for (auto& o : g.app->objects()) s.at[o.get()] = o->position();
    return s;
  };
  g.app->reportFocus(false);
  // This frame takes in the lost focus, so the first snapshot is of a world already stopped.
  g.app->frame();
  const Snapshot before = snap();
  EXPECT_EQ(g.app->timeScale(), 0.0f);
  // Frames go on for 60 s although the time scale is 0, so whatever moves without regard to it
  // would show up in the second snapshot.
  g.seconds(60);
  const Snapshot after = snap();
  EXPECT_EQ(after.score, before.score);
  EXPECT_EQ(after.health, before.health);
  EXPECT_EQ(after.objects, before.objects);
  EXPECT_EQ(after.at, before.at);

  g.app->reportFocus(true);
  g.app->frame();
  EXPECT_EQ(g.app->timeScale(), 1.0f);
  EXPECT_TRUE(g.shown("Countdown"));
  // The countdown ends between 3.5 and 4.1 s, as the next test pins down, so 4.5 s is past it.
  g.seconds(4.5f);
  EXPECT_TRUE(gc.gameStarted);
  EXPECT_FALSE(g.shown("Countdown"));
}

TEST(RunScreens, IconifiedAndFocusLostTogetherCountBackInOnce) {
  GameScene g;
  g.startAndSettle();
  press(*g.app, "Cancel");  // paused: the return must leave it paused
  // Both reports fall in the same frame and are taken back in the opposite order, so one absence
  // arrives as two events each way.
  g.app->reportFocus(false);
  g.app->reportPause(true);
  g.app->frame();
  g.app->reportPause(false);
  g.app->reportFocus(true);
  g.app->frame();
  EXPECT_EQ(g.app->timeScale(), 0.0f);
  press(*g.app, "Cancel");  // resume: the countdown runs once, 3, 2, 1
  EXPECT_EQ(g.app->timeScale(), 1.0f);
  // 3.5 s is still inside the countdown and 3.5 + 0.6 = 4.1 s is past it. A second countdown after
  // the first would keep the run waiting at 4.1 s.
  g.seconds(3.5f);
  EXPECT_FALSE(g.gc().gameStarted);
  g.seconds(0.6f);
  EXPECT_TRUE(g.gc().gameStarted);
  EXPECT_EQ(g.gc().minimize, 0);
}

struct ResultCase {
  const char* name;
  int storedBest;
  int score;
  // True only for a score above the stored best; an equal one, 25 against 25, is no new best.
  bool newBest;
};
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }
class Results : public ::testing::TestWithParam<ResultCase> {};

TEST_P(Results, TheGameOverScreenShowsThisRun) {
  const ResultCase& c = GetParam();
  GameScene g([&](Store& s) {
    s.setInt("RuvoGameHighScore", c.storedBest);
    s.setInt("check", 1);
  });
  g.startAndSettle();
  // No frame runs from here to GameOver1, so no score tick can change the number before the screen
  // takes it.
  g.gc().score = c.score;
  g.gc().coinsThisRun = 4;
  g.gc().Wrecked();
  g.gc().Wrecked();
  g.gc().GameOver1();
  g.app->frame();
  EXPECT_EQ(g.obj("gameOverCanvas/Base/RunScore").getComponent<Text>()->text, std::to_string(c.score));
  EXPECT_EQ(g.shown("gameOverCanvas/Base/NewBest"), c.newBest);
  EXPECT_EQ(g.obj("gameOverCanvas/Base/RunStats").getComponent<Text>()->text, "COINS 4   WRECKED 2");
  // The larger of the two: Beaten shows 25 over a stored 10, Short keeps 40 over a score of 25.
  EXPECT_EQ(g.obj("gameOverCanvas/Base/HighestSocre").getComponent<Text>()->text,
            std::to_string(std::max(c.score, c.storedBest)));
  EXPECT_EQ(ui(*g.app).topScreen(), g.obj("gameOverCanvas").getComponent<UiScreen>());
}

INSTANTIATE_TEST_SUITE_P(Table, Results,
                         ::testing::Values(ResultCase{"Beaten", 10, 25, true}, ResultCase{"Equalled", 25, 25, false},
                                           ResultCase{"Short", 40, 25, false}, ResultCase{"FirstRun", 0, 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunScreens, PursuerKillsAndCoinsCountForTheRun) {
  GameScene g;
  g.startAndSettle();
  g.gc().moneyactive = true;
  g.app->frame();
  EXPECT_EQ(g.gc().coinsThisRun, 1);
  // One more would overflow a signed int, so the counter has to stay at the maximum.
  g.gc().wreckedThisRun = std::numeric_limits<int>::max();
  g.gc().Wrecked();
  EXPECT_EQ(g.gc().wreckedThisRun, std::numeric_limits<int>::max()) << "saturates";
}

}  // namespace
}  // namespace sk::test
