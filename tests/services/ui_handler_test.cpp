// Analytics events: the fixed parameters, the bounded debug log, and consent before anything is written.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "common/fixtures.h"
#include "platform/sdk/sdk.h"
#include "platform/store/store.h"
#include "services/ui_handler.h"

namespace sk::test {
namespace {

using services::UIHandler;

// Parses each line as one JSON document, so a blank or broken line throws and fails the test,
// while a file that cannot be opened gives an empty list. The ordered type keeps keys as written,
// which lets the tests compare dump() with exact text.
std::vector<nlohmann::ordered_json> readLines(const std::filesystem::path& path) {
  std::vector<nlohmann::ordered_json> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::ordered_json::parse(line));
  return out;
}

// The directory is declared before the app and so outlives it. The file path has to be read before
// the analytics object is moved into the app, and the handler is added only after that, so its
// start-up in the first frame meets this object.
struct AnalyticsRig {
  TempDir dir;
  std::unique_ptr<App> app = makeApp();
  std::filesystem::path file;
  UIHandler* handler = nullptr;

  AnalyticsRig() {
    auto a = std::make_unique<DesktopAnalytics>(DesktopAnalyticsDef{dir.path()}, app->log());
    file = a->filePath();
    app->setAnalytics(std::move(a));
    handler = &app->createObject("Analytics").addComponent<UIHandler>();
    app->frame();
  }
  // The order matters to the tests, which pick lines by index: progress is 1, the custom event 2,
  // the group 4 and the level 5.
  void allEvents() const {
    handler->AnalyticsLogin();
    handler->AnalyticsProgress();
    handler->customevent();
    handler->AnalyticsScore();
    handler->AnalyticsGroupJoin();
    handler->AnalyticsLevelUp();
  }
};

TEST(UIHandler, WritesNothingBeforeConsentAndNothingAfterWithdrawal) {
  AnalyticsRig rig;
  EXPECT_TRUE(rig.handler->analyticsInitialized());
  rig.allEvents();
  EXPECT_FALSE(std::filesystem::exists(rig.file));

  services::setAnalyticsConsent(*rig.app, true);
  rig.allEvents();
  const auto lines = readLines(rig.file);
  // Twelve events were sent by now; six lines mean the round before consent was dropped, not held
  // back and written later.
  ASSERT_EQ(lines.size(), 6u);
  // 0.4 is stored as a float, and widening it to double shows the rounding: 0.4000000059604645.
  // The 3.14 further down behaves the same way.
  EXPECT_EQ(lines[1].dump(), R"({"event":"progress","params":{"percent":0.4000000059604645}})");
  EXPECT_EQ(lines[2].dump(), R"({"event":"PelmoScore","params":{"Score":2}})");
  EXPECT_EQ(lines[4]["params"]["group_id"], "spoon_welders");
  EXPECT_EQ(lines[5]["params"].dump(), R"({"level":5,"character":"mrspoon","hit_accuracy":3.140000104904175})");

  services::setAnalyticsConsent(*rig.app, false);
  rig.allEvents();
  EXPECT_EQ(readLines(rig.file).size(), 6u);
  // The default of -1 tells a stored refusal (0) from no answer at all.
  EXPECT_EQ(rig.app->store().getInt("AnalyticsConsent", -1), 0);
}

TEST(UIHandler, TheStoredAnswerAppliesWhenAScenesHandlerStarts) {
  auto app = makeApp();
  auto recorder = std::make_unique<ScriptedAnalytics>();
  ScriptedAnalytics* a = recorder.get();
  app->setAnalytics(std::move(recorder));
  // The answer must be in the store before the frame below, in which the handler starts and
  // applies it.
  app->store().setInt("AnalyticsConsent", 1);
  auto& h = app->createObject("Analytics").addComponent<UIHandler>();
  app->frame();
  EXPECT_TRUE(a->consent());
  h.customevent();
  ASSERT_EQ(a->allowedEvents().size(), 1u);
  EXPECT_EQ(std::get<int>(a->allowedEvents()[0].params.at(0).second), 2);
  // The set-up sends the user id and the sign-up property once.
  EXPECT_EQ(a->calls().at(1).kind, AnalyticsCall::Kind::UserId);
  EXPECT_EQ(a->calls().at(1).value, "uber_user_510");
}

TEST(UIHandler, DebugLogKeepsWholeLinesWithinItsBound) {
  auto app = makeApp();
  auto& h = app->createObject("Analytics").addComponent<UIHandler>();
  // Dots pad the number to 14 characters, so each line has the same length: 5 + 14 and a line
  // break make 20. For 7 that is 13 dots and the digit.
  for (int i = 0; i < 2000; ++i) h.DebugLog("line " + std::string(14 - std::to_string(i).size(), '.') + std::to_string(i));
  EXPECT_LE(h.logText.size(), UIHandler::kMaxLogSize);
  // A cut in the middle of a line would leave dots or digits at the front.
  EXPECT_TRUE(h.logText.starts_with("line "));
  EXPECT_TRUE(h.logText.ends_with("1999\n"));
  h.DebugLog(std::string(20000, 'x'));  // one line longer than the bound: nothing of it can stay
  EXPECT_TRUE(h.logText.empty());
  const auto task = h.DisplayAnalyticsInstanceId();
  EXPECT_TRUE(task.failed);
  EXPECT_TRUE(h.logText.starts_with("Encounted an error fetching app instance ID "));
}

}  // namespace
}  // namespace sk::test
