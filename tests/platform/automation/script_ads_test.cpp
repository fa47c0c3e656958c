/*
 * Checks the script steps that steer scripted advertisements: first as text the parser must refuse
 * with an exact message, then as a parsed script applied to a running app. In the second test
 * applyDue is called with rising times, each call bringing in the next step, and the effect is
 * read from the app's own ScriptedAds object. The steps and the test act on that same object, so
 * the order of the calls matters.
 */
#include <gtest/gtest.h>

#include "common/fixtures.h"
#include "platform/automation/script.h"
#include "platform/sdk/sdk.h"

namespace sk::test {
namespace {

TEST(ScriptAdSteps, BadOnesAreRefusedWithOneLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {R"([{"at": 0, "do": "ads"}])", "step 0 (ads): give \"rewarded\" or \"interstitial\""},
      {R"([{"at": 0, "do": "ads", "rewarded": "maybe"}])", "step 0 (ads): a value has the wrong type"},
      {R"([{"at": 0, "do": "ads", "banner": "watch"}])", "step 0 (ads): unknown key \"banner\""},
      {R"([{"at": 0, "do": "ad", "end": "pay"}])", "step 0 (ad): a value has the wrong type"},
      {R"([{"at": 0, "do": "ad"}])", "step 0 (ad): missing \"end\""},
  };
  for (const auto& c : cases) {
    Script s;
    std::string error;
    EXPECT_FALSE(Script::parse(c.text, s, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

TEST(ScriptAdSteps, DecideHowTheScriptedAdvertisementsGo) {
  auto app = makeApp();
  auto& sdk = dynamic_cast<ScriptedAds&>(app->ads());
  Script s;
  std::string error;
  ASSERT_TRUE(Script::parse(R"([
      {"at": 0, "do": "ads", "rewarded": "fail", "interstitial": "close"},
      {"at": 1, "do": "ads", "rewarded": "hold"},
      {"at": 2, "do": "ad", "end": "watch"},
      {"at": 3, "do": "ad", "end": "close"}])",
                            s, error))
      << error;
  s.applyDue(*app, 0, {});
  sdk.load(AdFormat::Rewarded, "r");
  EXPECT_FALSE(sdk.isLoaded(AdFormat::Rewarded));
  s.applyDue(*app, 1, {});
  sdk.load(AdFormat::Rewarded, "r");
  sdk.show(AdFormat::Rewarded);
  EXPECT_TRUE(sdk.fullScreenShowing());
  // Empties the queue first, so that the next takeEvents returns nothing but what the "watch" step
  // caused.
  sdk.takeEvents();
  s.applyDue(*app, 2, {});
  EXPECT_FALSE(sdk.fullScreenShowing());
  const auto events = sdk.takeEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, AdEventKind::Rewarded);
  EXPECT_EQ(events[1].kind, AdEventKind::Closed);
  // The step at 2 has already ended the advertisement, so this one finds nothing to end and leaves
  // a log line.
  s.applyDue(*app, 3, {});
  EXPECT_TRUE(app->log().contains("script: no advertisement is held on screen"));
}

}  // namespace
}  // namespace sk::test
