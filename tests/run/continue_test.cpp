// The continue offer and the best score on the real game scene, with the scripted advertising SDK.
#include <gtest/gtest.h>

#include <functional>

#include "platform/sdk/sdk.h"
#include "platform/ui/ui.h"
#include "run/fill_out.h"
#include "common/row_name.h"
#include "run/game_fixture.h"
#include "run/highestscore.h"
#include "services/ads_director.h"

namespace sk::test {
namespace {

using services::AdsDirector;

// The cast to a reference throws if the app runs with another advertising SDK, so a wrong set-up
// ends the test at once instead of giving misleading results.
ScriptedAds& sdkOf(const GameScene& g) { return dynamic_cast<ScriptedAds&>(g.app->ads()); }
AdsDirector& director(const GameScene& g) { return *AdsDirector::find(*g.app); }
Image& offerFill(const GameScene& g) { return *g.obj("Countdown1/Offer").getComponent<Image>(); }

// Kills the player vehicle with one pursuer hit and waits until the continue offer shows.
void dieAndWaitForTheOffer(GameScene& g) {
  killPlayer(g);
  // The offer comes 1.2 s of game time after the death. At half speed that is 2.4 s of frames, so
  // a limit of 3 s is enough. The assertion below only leaves this helper: the calling test goes
  // on after a failure.
  for (int f = 0; f < framesFor(3) && !g.shown("Countdown1/Offer"); ++f) g.app->frame();
  ASSERT_TRUE(g.shown("Countdown1/Offer"));
}

struct ContinueCase {
  const char* name;
  AdScript rewarded;
  std::function<void(GameScene&)> act;  // from the frame the offer shows
  // True if the run must go on with a new vehicle, false if it must end on the game-over screen.
  // Every check that differs between the outcomes is derived from this one flag.
  bool continued;
};
class ContinueOffer : public ::testing::TestWithParam<ContinueCase> {};

TEST_P(ContinueOffer, EndsInAContinueOrTheGameOverScreen) {
  const ContinueCase& c = GetParam();
  GameScene g;
  sdkOf(g).script(AdFormat::Rewarded, c.rewarded);
  // A new load is asked for after the script is set, so that the script applies to the load
  // itself. The LoadFailed row depends on this order.
  director(g).CreateAndLoadRewardedAd();
  g.startAndSettle();
  dieAndWaitForTheOffer(g);
  c.act(g);
  // The offer lasts 3 s of game time, which is 6 s at half speed. After 8 s an offer that nobody
  // took has run out, so each row has reached its end state.
  g.seconds(8);  // past any countdown
  EXPECT_EQ(g.storedInt("check"), c.continued ? 1 : 0);
  EXPECT_EQ(g.shown("gameOverCanvas"), !c.continued);
  EXPECT_EQ(g.gc().isGameOver, !c.continued);
  EXPECT_EQ(g.player() != nullptr, c.continued);
  EXPECT_FALSE(g.shown("Countdown1/Offer"));
  EXPECT_EQ(g.storedInt("GameOverCheck"), c.continued ? 0 : 1) << "one game over, counted once";
  // The reward flag must have been used up. Left set, it would be taken for a new reward later.
  EXPECT_FALSE(director(g).again1);
  if (c.continued) {
    EXPECT_EQ(g.app->timeScale(), 1.0f);
  }
}

void clickWatch(GameScene& g) { ASSERT_TRUE(clickButton(*g.app, "Countdown1/Offer/Watch")); }

// Watching is not enough to continue: an advertisement closed early or never loaded pays no
// reward, so the countdown runs on into the game over, just as with no action at all.
INSTANTIATE_TEST_SUITE_P(
    Table, ContinueOffer,
    ::testing::Values(
        ContinueCase{"WatchedAdvertisement", AdScript::Succeed, clickWatch, true},
        ContinueCase{"ClosedEarly", AdScript::CloseEarly, clickWatch, false},
        ContinueCase{"LoadFailed", AdScript::FailToLoad, clickWatch, false},
        ContinueCase{"NoAction", AdScript::Succeed, [](GameScene&) {}, false},
        ContinueCase{"DeclinedTwice", AdScript::Succeed,
                     [](GameScene& g) {
                       g.seconds(3.1f);  // 1.5 s of game time at half speed
                       ASSERT_TRUE(g.shown("Countdown1/Offer/Close"));
                       ASSERT_TRUE(clickButton(*g.app, "Countdown1/Offer/Close"));
                       EXPECT_TRUE(g.shown("gameOverCanvas"));
                       // The second click lands after the game over has already happened. It must
                       // not count another one, which the check of "GameOverCheck" in the test
                       // body would show as 2.
                       ASSERT_TRUE(clickButton(*g.app, "Countdown1/Offer/Close"));
                     },
                     false},
        ContinueCase{"RewardInTheFrameTheOfferExpires", AdScript::Succeed,
                     [](GameScene& g) {
                       // Frames until one more empties the panel; the reward lands in that frame.
                       const float step = kFrame * 0.5f * 0.33333334f;
                       while (offerFill(g).fillAmount() > step * 1.01f) g.app->frame();
                       // The loop above stops when the fill is worth about one more frame. Setting
                       // the flag now makes the reward and the end of the offer fall into the same
                       // frame, and the reward has to win: the player has watched the
                       // advertisement and must not lose the run.
                       director(g).again1 = true;
                       g.app->frame();
                     },
                     true},
        ContinueCase{"AdvertisementLongerThanTheOffer", AdScript::PayOnDemand,
                     [](GameScene& g) {
                       g.seconds(1);
                       clickWatch(g);
                       const float fill = offerFill(g).fillAmount();
                       // 20 s is more than three times the 6 s the offer normally takes. The fill
                       // must not move in that time, or the viewer would lose the run while still
                       // watching. The reward comes only with the explicit `pay()`.
                       g.seconds(20);  // the viewer takes far longer than the offer lasts
                       EXPECT_EQ(offerFill(g).fillAmount(), fill) << "the countdown stands still";
                       EXPECT_TRUE(g.shown("Countdown1/Offer"));
                       sdkOf(g).pay();
                       sdkOf(g).close();
                     },
                     true}),
    RowName{});

// The first continue sets "check" to 1, and set-up clears it only when the scene loads again. The
// second death therefore finds the continue used and skips the offer.
TEST(ContinueOffer, ASecondDeathInTheSameLoadGoesStraightToGameOver) {
  GameScene g;
  g.startAndSettle();
  dieAndWaitForTheOffer(g);
  ASSERT_TRUE(clickButton(*g.app, "Countdown1/Offer/Watch"));
  g.seconds(1);
  killPlayer(g);
  g.seconds(3);
  EXPECT_FALSE(g.shown("Countdown1/Offer"));
  EXPECT_TRUE(g.shown("gameOverCanvas"));
  EXPECT_EQ(g.storedInt("GameOverCheck"), 1);
}

TEST(ContinueOffer, ALateAgainRewardIsDroppedNotAVehicleMidRun) {
  GameScene g;
  g.startAndSettle();
  // Kept to compare the address afterwards: the same pointer and a single object tagged "Player"
  // show that the stray reward neither replaced the vehicle nor added a second one.
  const vehicles::RuvoCar* car = g.player();
  director(g).again1 = true;
  g.seconds(0.5f);
  EXPECT_FALSE(director(g).again1);
  EXPECT_EQ(g.player(), car);
  EXPECT_EQ(g.app->countWithTag("Player"), 1u);
  EXPECT_EQ(g.storedInt("check"), 0) << "the continue is still there for the first death";
  EXPECT_TRUE(g.app->log().contains("FillOut: an \"Again\" reward came with no continue offer shown; dropped"));
}

// An empty fill normally means that the offer has run out. Before any death it must mean nothing,
// or the game would be over as soon as the scene starts.
TEST(ContinueOffer, APanelThatStartsEmptyDoesNotEndTheRunBeforeAnyDeath) {
  GameScene g;
  offerFill(g).setFillAmount(0);
  g.seconds(1);
  EXPECT_FALSE(g.shown("gameOverCanvas"));
  EXPECT_FALSE(g.gc().isGameOver);
}

TEST(GameOverInterstitial, EveryFourthGameOverShowsOneThroughTheScriptedSdk) {
  GameScene g;
  g.app->frame();  // the interstitial has loaded
  std::vector<std::size_t> shown;
  for (int i = 0; i < 8; ++i) {
    g.gc().GameOver1();
    g.app->runFrames(2);
    shown.push_back(sdkOf(g).countCalls("show Interstitial"));
  }
  // The entries are running totals, so the jumps at the fourth and the eighth call mark the two
  // game overs that showed an interstitial.
  EXPECT_EQ(shown, (std::vector<std::size_t>{0, 0, 0, 1, 1, 1, 1, 2}));
  EXPECT_EQ(g.app->log().count("HandleInterstitialOpened event received"), 2u);
}

struct LeaveCase {
  const char* name;
  std::function<void(GameScene&)> act;
};
class LeavingForTheMenu : public ::testing::TestWithParam<LeaveCase> {};

// Each way out starts from a changed time scale: 0 from the pause, 0.5 as a death leaves it. The
// scale belongs to the app and not to the scene, so it has to be put back or the menu would stand
// still or crawl.
TEST_P(LeavingForTheMenu, RunsTheMenuAtFullSpeed) {
  GameScene g;
  g.startAndSettle();
  GetParam().act(g);
  g.app->runFrames(2);
  EXPECT_EQ(g.app->sceneName(), "StartMenu");
  EXPECT_EQ(g.app->timeScale(), 1.0f);
}

// Holds the button for exactly one frame. The release is seen by the next frame, so the menu that
// loads afterwards does not find the key still down.
void pressBack(GameScene& g) {
  g.app->input().setButton("Cancel", true);
  g.app->frame();
  g.app->input().setButton("Cancel", false);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LeavingForTheMenu,
    ::testing::Values(LeaveCase{"PauseScreenButton",
                                [](GameScene& g) {
                                  g.gc().Pause(true);
                                  ASSERT_TRUE(clickButton(*g.app, "pauseCanvas/Menu"));
                                  ASSERT_TRUE(clickButton(*g.app, "confirmCanvas/Panel/Yes"));
                                }},
                      LeaveCase{"GameOverScreenButton",
                                [](GameScene& g) {
                                  g.app->setTimeScale(0.5f);
                                  g.gc().GameOver1();
                                  ASSERT_TRUE(clickButton(*g.app, "gameOverCanvas/Menu"));
                                }},
                      LeaveCase{"GameOverBackKey",
                                [](GameScene& g) {
                                  g.app->setTimeScale(0.5f);
                                  g.gc().GameOver1();
                                  g.app->frame();
                                  pressBack(g);
                                }}),
    RowName{});

// --- the scene's other advertisement buttons ---

struct AdButtonCase {
  const char* name;
  const char* button;
  // Fills the store before the scene is set up. It may be empty, as in the row
  // SkipMarksTheRungComplete.
  std::function<void(Store&)> before;
  const char* key;
  int expected;
};
class SceneAdButton : public ::testing::TestWithParam<AdButtonCase> {};

TEST_P(SceneAdButton, PaysItsPurposeThroughTheDirector) {
  const AdButtonCase& c = GetParam();
  GameScene g(c.before);
  g.app->frame();  // the rewarded advertisement has loaded
  ASSERT_TRUE(clickButton(*g.app, c.button));
  g.app->runFrames(3);
  EXPECT_EQ(g.storedInt(c.key), c.expected);
}

// The coin row starts at 5 and ends at 25, so the 20 coins are added and do not replace the stored
// amount. "Challenge" counts from 0 and the list has 21 entries: 20 is the last rung, and with 21
// there is nothing left to skip.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneAdButton,
    ::testing::Values(
        AdButtonCase{"PlusTwentyPaysTwentyCoins", "gameCanvas/CoinVideo", [](Store& s) { s.setInt("Money", 5); },
                     "Money", 25},
        AdButtonCase{"SkipMarksTheRungComplete", "challengeCanvas/Skip", {}, "ChallengeComplete", 1},
        AdButtonCase{"NoSkipPastTheLastRung", "challengeCanvas/Skip", [](Store& s) { s.setInt("Challenge", 21); },
                     "ChallengeComplete", 0}),
    RowName{});

TEST(SceneAdButton, PlusTwentyHidesForTheRestOfTheRunOnceUsed) {
  GameScene g;
  g.startAndSettle();
  ASSERT_TRUE(g.shown("gameCanvas/CoinVideo"));
  ASSERT_TRUE(clickButton(*g.app, "gameCanvas/CoinVideo"));
  g.app->runFrames(3);
  EXPECT_EQ(g.storedInt("CoinSet"), 1);
  // Looks at the button's own switch and not at what is visible, so a hidden canvas above it
  // cannot make the check pass.
  EXPECT_FALSE(g.obj("gameCanvas/CoinVideo").activeSelf());
}

// --- the best-score label ---

struct BestLabelCase {
  const char* name;
  const char* scene;  // where the label is
  int stored;         // under "RuvoGameHighScore"
  const char* shown;
};
class BestLabel : public ::testing::TestWithParam<BestLabelCase> {};

// The file name becomes the scene name, and the key is that name followed by "HighScore". With the
// file "Other" the label looks under "OtherHighScore", finds nothing and shows "0", although 42 is
// stored for RuvoGame.
TEST_P(BestLabel, ShowsTheStoredBestOfItsSceneWhateverTheSetUpOrder) {
  const BestLabelCase& c = GetParam();
  TempDir dir;
  // The label comes before the controller in the file, so it is set up first.
  dir.write(std::string(c.scene) + ".json", R"({"objects": [
      {"name": "Best", "components": [{"type": "Text"}, {"type": "Highestscore", "fields": {"score": "Best"}}]},
      {"name": "GameController", "components": [{"type": "RuvoGameController"}]}]})");
  auto app = makeGameApp();
  app->store().setInt("RuvoGameHighScore", c.stored);
  // The load returns an error text, and an empty one means success.
  ASSERT_EQ(app->loadSceneFile(dir.file(std::string(c.scene) + ".json")), "");
  app->frame();
  EXPECT_EQ(app->findObject("Best")->getComponent<Text>()->text, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Table, BestLabel,
                         ::testing::Values(BestLabelCase{"StoredBest", "RuvoGame", 42, "42"},
                                           BestLabelCase{"NoneYet", "RuvoGame", 0, "0"},
                                           BestLabelCase{"AnotherScene", "Other", 42, "0"}),
                         RowName{});

}  // namespace
}  // namespace sk::test
