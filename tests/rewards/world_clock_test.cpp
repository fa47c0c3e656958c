// The world-clock fetch against a server on 127.0.0.1: one fetch per app run, its retries, its end
// states and its log lines.
#include "rewards/world_clock.h"

#include <gtest/gtest.h>

#include "common/row_name.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "common/http_server.h"
#include "reward_rig.h"

namespace sk::test {
namespace {

using namespace std::chrono_literals;
using rewards::DailyRewards;
using rewards::State;
using rewards::TimedRewards;

constexpr const char* kPath = "/api/json/est/now";
// The seconds matter: the server's time text stops at minutes, and the 27 here shows up in the
// expected world time.
constexpr const char* kDeviceStart = "2026-12-23T09:00:27+00:00";

// Both screens in one scene, each timer with its own fields.
std::string bothScene(const std::string& dailyFields, const std::string& timedFields) {
  // Two complete scenes are built and the objects of the second are appended to the first, so both
  // timers live in one app and have to share its single world-clock builder.
  auto a = nlohmann::json::parse(dailyScene(dailyFields, kThreeDays));
  const auto b = nlohmann::json::parse(timedScene(timedFields, R"([{"unit": "coins", "reward": 50}])"));
  for (const auto& o : b["objects"]) a["objects"].push_back(o);
  return a.dump();
}

// Gives one field without braces, ready to be joined with others by a comma. The address is pasted
// in unescaped, so it must not contain quotes or backslashes.
std::string urlField(const std::string& url) { return R"("worldClockUrl": ")" + url + "\""; }

// The network runs in real time: frames go on until the fetch has ended, with a bound.
bool runUntilEnded(App& app) {
  // The bound uses the steady clock because the app's own clock moves only with frames and says
  // nothing about how long the network has taken. Reaching it returns false, which callers turn
  // into a failed assertion instead of a hang.
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < deadline) {
    app.frame();
    const State s = rewards::worldClockBuilder(app).currentState;
    if (s == State::Initialized || s == State::FailedToInitialize) {
      app.frame();  // the timers take the result in the next step of their routines
      return true;
    }
    // Gives the fetch real time to progress between frames. Without it the loop would spin and
    // push the game clock far ahead during one request.
    std::this_thread::sleep_for(2ms);
  }
  return false;
}

// Both timers name the same address, yet the server must see one request: the result belongs to
// the app's builder and each timer copies it from there. The text "10:00+01:00" becomes 09:00 UTC.
TEST(WorldClock, AGoodAnswerSetsBothTimersFromOneFetch) {
  HttpServer server;
  server.setReply(kPath, {.body = R"({"currentDateTime": "2026-12-23T10:00+01:00", "utcOffset": "+01:00:00",
                                     "dayOfTheWeek": "Wednesday", "currentFileTime": 134106840000000000})"});
  TempDir dir;
  auto app = rewardApp(clockAt(kDeviceStart));
  const std::string url = urlField(server.url(kPath));
  loadScene(*app, dir, bothScene(url, url));
  ASSERT_TRUE(runUntilEnded(*app));

  const auto& b = rewards::worldClockBuilder(*app);
  EXPECT_EQ(b.currentState, State::Initialized);
  EXPECT_EQ(server.requestedPaths().size(), 1u);
  // 09:00 UTC from the text, and the device clock's 27 seconds.
  EXPECT_EQ(rewards::formatRoundTrip(b.worldClockDate), "2026-12-23T09:00:27.0000000+00:00");
  EXPECT_EQ(b.instance.dayOfTheWeek, "Wednesday");
  DailyRewards& d = *app->findObject("Daily")->getComponent<DailyRewards>();
  TimedRewards& t = *app->findObject("Timed")->getComponent<TimedRewards>();
  ASSERT_TRUE(d.initialized());
  ASSERT_TRUE(t.initialized());
  EXPECT_EQ(d.worldClock.currentDateTime, "2026-12-23T10:00+01:00");
  EXPECT_EQ(d.now, t.now);
  // Not an equality, because frames may pass between the moment the builder stored its date and
  // the moment this is read, and `now` moves on with them.
  EXPECT_GE(d.now.utc, b.worldClockDate.utc);
  EXPECT_TRUE(shownAt(*app, "Daily/Calendar"));
  EXPECT_TRUE(shownAt(*app, "Timed/Panel"));
}

struct FailureCase {
  const char* name;
  HttpReply reply;
  bool refused;        // no server at all: the connection is refused
  int maxRetries;
  float timeout;
  // Requests the server must have seen. It is not compared for a refused connection, since that
  // never reaches this server.
  std::size_t requests;
  // Number of "Retrying connection" lines. It equals `maxRetries` when the connection, the status
  // or the time-out failed, and is 0 when an answer came but could not be used.
  int retryLines;
  const char* errorPart;
};

class WorldClockFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WorldClockFailure, EndsFailedWithAClearErrorAndTheTimersWait) {
  const FailureCase& c = GetParam();
  HttpServer server;
  ClosedPort closed;
  server.setReply(kPath, c.reply);
  const std::string url =
      c.refused ? "http://127.0.0.1:" + std::to_string(closed.port()) + kPath : server.url(kPath);
  // The limits go into the scene as fields, the same for both timers, so it does not matter which
  // of them starts the shared fetch.
  const std::string fields = urlField(url) + R"(, "maxRetries": )" + std::to_string(c.maxRetries) +
                             R"(, "requestTimeout": )" + std::to_string(c.timeout);
  TempDir dir;
  auto app = rewardApp(clockAt(kDeviceStart));
  loadScene(*app, dir, bothScene(fields, fields));
  std::vector<std::string> told;
  TimedRewards& t = *app->findObject("Timed")->getComponent<TimedRewards>();
  // The listener is added before the first frame, so it is in place when the result is announced.
  // The size check on `told` further down proves that the failure is announced exactly once.
  t.onInitialize.add([&told](bool error, const std::string& m) { told.push_back((error ? "error: " : "ok: ") + m); });
  ASSERT_TRUE(runUntilEnded(*app));

  const auto& b = rewards::worldClockBuilder(*app);
  EXPECT_EQ(b.currentState, State::FailedToInitialize);
  if (!c.refused) {
    EXPECT_EQ(server.requestedPaths().size(), c.requests);
  }
  EXPECT_NE(b.errorMessage.find(c.errorPart), std::string::npos) << b.errorMessage;
  for (int i = 1; i <= c.retryLines; ++i)
    EXPECT_TRUE(app->log().contains("Error Loading World Clock. Retrying connection " + std::to_string(i)));
  // Checks the line one past the expected count. Together with the loop above, this pins the
  // number of retries from both sides.
  EXPECT_FALSE(app->log().contains("Error Loading World Clock. Retrying connection " + std::to_string(c.retryLines + 1)));
  // Two timers wait for the fetch, but the final error belongs to the shared builder and so is
  // logged once, not once per timer.
  EXPECT_EQ(app->log().count("Error Loading World Clock:" + b.errorMessage), 1u);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], "error: " + b.errorMessage);

  // The rewards wait: nothing shown, nothing stored, the rest of the game plays on.
  EXPECT_TRUE(t.isErrorConnect);
  EXPECT_FALSE(t.initialized());
  EXPECT_FALSE(shownAt(*app, "Daily/Calendar"));
  EXPECT_FALSE(shownAt(*app, "Timed/Panel"));
  // A pause and a resume are reported as well, because neither may store a start while no time is
  // known. An empty store proves it for both timers.
  app->reportPause(true);
  app->reportPause(false);
  app->runFrames(3);
  EXPECT_TRUE(app->store().entries().empty());

  // A timer made later in the same run fails at once, without asking again.
  const std::size_t before = server.requestedPaths().size();
  Object& late = app->createObject("Late");
  late.setActive(false);  // its creation step runs when shown, with its number set
  auto& lt = late.addComponent<TimedRewards>();
  lt.worldClockUrl = url;
  // The number has to differ from that of the scene's timer, which is 0. A second timer with the
  // same number would remove itself before it could report the failure.
  lt.instanceId = 5;
  late.setActive(true);
  app->runFrames(2);
  EXPECT_TRUE(lt.isErrorConnect);
  EXPECT_EQ(server.requestedPaths().size(), before);
}

// The rows fall into two groups. Refused, HTTP 500 and too slow are retried up to `maxRetries`:
// the 500 row allows 3 and expects 3 requests and 3 lines. Garbage, no time and a time off the
// format stop after one request, since the server did answer. The slow row answers after 3 s
// against a limit of 0.3 s.
INSTANTIATE_TEST_SUITE_P(
    Answers, WorldClockFailure,
    ::testing::Values(
        FailureCase{"ThreeRefusedConnections", {}, true, 3, 5, 0, 3, "connect"},
        FailureCase{"ServerError", {.status = 500, .body = "server error"}, false, 3, 5, 3, 3, "HTTP 500"},
        FailureCase{"Garbage", {.body = "<html>not a clock</html>"}, false, 3, 5, 1, 0, "not JSON"},
        FailureCase{"NoTime", {.body = R"({"ok": true})"}, false, 3, 5, 1, 0, "no text \"currentDateTime\""},
        FailureCase{"TimeOffTheFormat", {.body = R"({"currentDateTime": "2026-12-23 10:00"})"}, false, 3, 5, 1, 0,
                    "does not match the format"},
        FailureCase{"SlowerThanTheTimeOut",
                    {.kind = HttpReply::Kind::Slow, .body = std::string(kGoodBody), .delay = 3000ms}, false, 1,
                    0.3f, 1, 1, "timed out"}),
    RowName{});

// The 300 ms delay keeps the answer pending while the three frames with the pause and the resume
// run. A start written then would come from a time that is not known yet, so the key must not
// exist until the fetch has ended.
TEST(WorldClock, APauseDuringTheFetchWritesNothing) {
  HttpServer server;
  server.setReply(kPath, {.kind = HttpReply::Kind::Slow, .body = std::string(kGoodBody), .delay = 300ms});
  TempDir dir;
  auto app = rewardApp(clockAt(kDeviceStart));
  const std::string url = urlField(server.url(kPath));
  loadScene(*app, dir, bothScene(url, url));
  app->frame();
  app->reportPause(true);
  app->frame();
  app->reportPause(false);
  app->frame();
  EXPECT_FALSE(app->store().hasKey("TimedRewardsTime"));
  ASSERT_TRUE(runUntilEnded(*app));
  // Once the time is known the countdown starts now, a full hour ahead.
  TimedRewards& t = *app->findObject("Timed")->getComponent<TimedRewards>();
  // The tolerance of 1 s covers the frames that run after the countdown has started, such as the
  // extra one in `runUntilEnded`.
  EXPECT_NEAR(t.timer, 3600, 1);
}

TEST(WorldClock, WithoutAnAddressTheDeviceClockServesAndOneLineSaysSo) {
  TempDir dir;
  auto app = rewardApp(clockAt(kDeviceStart));
  // An empty address set on the app, with no address in either timer's fields, leaves nothing to
  // ask. The builder then stays in NotInitialized, and the timers start in the first frame instead
  // of waiting.
  rewards::setWorldClockAddress(*app, "");
  loadScene(*app, dir, bothScene("", ""));
  app->frame();
  DailyRewards& d = *app->findObject("Daily")->getComponent<DailyRewards>();
  ASSERT_TRUE(d.initialized());
  // The 27 s of the device clock plus the 0.1 s of the one frame that has run.
  EXPECT_EQ(rewards::formatRoundTrip(d.now), "2026-12-23T09:00:27.1000000+00:00");
  EXPECT_EQ(app->log().count("No world-clock address is set: the reward timers use the device clock"), 1u);
  EXPECT_EQ(rewards::worldClockBuilder(*app).currentState, State::NotInitialized);
}

TEST(WorldClock, TheAddressComesFromTheCommandLineThenTheEnvironment) {
  auto app = rewardApp(clockAt(kDeviceStart));
  // The variable stays set while the option is added, so the second check proves that the option
  // wins over it. It belongs to the whole process, so it is removed at the end to keep it out of
  // tests that run later.
  setenv(rewards::kWorldClockVariable, "http://127.0.0.1:9/from-env", 1);
  EXPECT_EQ(rewards::worldClockAddress(*app), "http://127.0.0.1:9/from-env");
  rewards::setWorldClockAddress(*app, "http://127.0.0.1:9/from-option");
  EXPECT_EQ(rewards::worldClockAddress(*app), "http://127.0.0.1:9/from-option");
  unsetenv(rewards::kWorldClockVariable);
}

// Three copies of one object are made, and only the third gets its own `instanceId`. The copy that
// comes later in the scene gives way, so "Timed" stays and "Timed2" goes. The index 1 into
// `components` relies on where the scene builder puts the timer.
TEST(RewardTimers, ASecondSingletonWithTheSameNumberRemovesItselfAndAnotherNumberStays) {
  TempDir dir;
  auto app = rewardApp(clockAt(kDeviceStart));
  rewards::setWorldClockAddress(*app, "");
  auto scene = nlohmann::json::parse(timedScene("", "[]"));
  auto second = scene["objects"][0];
  second["name"] = "Timed2";
  auto third = scene["objects"][0];
  third["name"] = "Timed3";
  third["components"][1]["fields"]["instanceId"] = 3;
  scene["objects"].push_back(second);
  scene["objects"].push_back(third);
  loadScene(*app, dir, scene.dump());
  app->runFrames(2);
  EXPECT_NE(app->findObject("Timed"), nullptr);
  EXPECT_EQ(app->findObject("Timed2"), nullptr);
  EXPECT_NE(app->findObject("Timed3"), nullptr);
  EXPECT_EQ(TimedRewards::GetInstance(*app, 3), app->findObject("Timed3")->getComponent<TimedRewards>());
  // The count read through number 0 is 1 although the timer with number 3 is alive too.
  EXPECT_EQ(TimedRewards::GetInstance(*app, 0)->GetInstanceCount(), 1);
}

}  // namespace
}  // namespace sk::test
