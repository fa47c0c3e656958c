// The headless player of soak runs: it starts runs from the menus by confirming their default
// controls, steers while a run is live, and keeps runs coming after each game over.
#include "platform/automation/autopilot.h"

#include <gtest/gtest.h>

#include <string>

#include "common/fixtures.h"
#include "platform/core/app.h"
#include "platform/store/store.h"

namespace sk::test {
namespace {

TEST(Autopilot, PlaysRunAfterRunOnTheGameSceneWithNothingPilingUp) {
  auto app = makeApp();
  ASSERT_TRUE(app->loadTemplateFolder(std::string(SK_ASSET_DIR) + "/templates").empty());
  ASSERT_TRUE(app->loadScene("RuvoGame"));
  platform::Autopilot pilot;
  std::size_t mostObjects = 0, mostTimers = 0;
  for (int f = 0; f < framesFor(180); ++f) {
    pilot.drive(*app);
    app->frame();
    mostObjects = std::max(mostObjects, app->liveObjectCount());
    mostTimers = std::max(mostTimers, app->pendingTimedActions());
  }
  EXPECT_GE(pilot.runsSeen(), 3);
  EXPECT_GT(app->store().getInt("RuvoGameHighScore", 0), 0);
  EXPECT_LT(mostObjects, 1000u);
  EXPECT_LT(mostTimers, 100u);
}

}  // namespace
}  // namespace sk::test
