// Small scenes for the reward timers: a daily calendar and a timed reward with just the parts their
// screens use, on an app whose device clock starts at a given moment and whose frames take 0.1 s
// (a whole number of the stored texts' 100 ns ticks).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/fixtures.h"
#include "platform/core/clock.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"
#include "rewards/daily_rewards_interface.h"
#include "rewards/timed_rewards_interface.h"

namespace sk::test {

// Supplies what a reward timer test needs around the timer: an app on a fixed clock, scene JSON,
// and readers for what the screen shows. The usual order is clockAt, rewardApp, any stored values,
// then dailyScene or timedScene through loadScene, then frames, and last textAt and shownAt. The
// scenes' components refer to objects by full path, and so do the tests, so renaming an object
// means changing each path that names it.
inline constexpr double kStep = 0.1;

// Uses EXPECT because googletest's ASSERT macros return without a value and so cannot stand in a
// function that returns one. After a bad text the test is marked as failed but carries on with
// whatever r holds.
inline ClockReading clockAt(const std::string& iso) {
  ClockReading r;
  EXPECT_TRUE(parseIsoClock(iso, r)) << iso;
  return r;
}

// Makes the app with its clock at `start`. Nothing is loaded yet, which gives a test the chance to
// fill the store before a scene's timer reads it.
inline std::unique_ptr<App> rewardApp(ClockReading start, const std::string& store = ":memory:") {
  AppConfig c;
  c.clockStart = start;
  c.storePath = store;
  // Ties the length of a frame to kStep; the expected countdowns and hoursAfterClaim's correction
  // both rest on it.
  c.nominalFrameTime = kStep;
  return makeApp(c);
}

// The cast is not checked at run time, so pass only an app whose clock is a FixedClock, such as
// one from rewardApp. Tests use it to skip hours without running frames.
inline FixedClock& fixedClock(App& app) { return static_cast<FixedClock&>(app.clock()); }

// `timer` is the timer component's JSON fields (without braces' neighbours), e.g. "\"instanceId\": 2".
inline std::string dailyScene(const std::string& timer, const std::string& rewards) {
  // The comma is added only when `timer` has text, since JSON allows none before the first field.
  // A timer of "instanceId": 2 with rewards [] gives {"instanceId": 2, "rewards": []}. Overlay,
  // Prompt, Cell and Message start inactive, so a test that finds Message shown knows that the
  // claim opened it. Calendar starts active, so the empty-list test proves that something hid it.
  return R"({"objects": [{"name": "Daily", "components": [
  {"type": "Canvas", "fields": {"sortOrder": 30}},
  {"type": "DailyRewards", "fields": {)" + timer + (timer.empty() ? "" : ", ") + R"("rewards": )" + rewards + R"(}},
  {"type": "DailyRewardsInterface", "fields": {
    "canvas": "Daily/Calendar", "dailyRewardTemplate": "Daily/Cell", "panelReward": "Daily/Calendar/Message",
    "textReward": "Daily/Calendar/Message/Text", "imageReward": "Daily/Calendar/Message/Picture",
    "buttonClaim": "Daily/Calendar/Claim", "buttonCloseWindow": "Daily/Calendar/Close",
    "buttonCloseReward": "Daily/Calendar/Message/Close", "buttonAdvanceDay": "Daily/Calendar/AdvanceDay",
    "textTimeDue": "Daily/Calendar/TimeDue", "dailyRewardsGroup": "Daily/Calendar/Scroll/Grid",
    "scrollRect": "Daily/Calendar/Scroll", "RewardPenal": "Daily/Prompt", "Overlay": "Daily/Overlay"}},
  {"type": "IntegrationDailyRewards"}],
 "children": [
  {"name": "Overlay", "active": false, "components": [{"type": "Image"}]},
  {"name": "Prompt", "active": false, "components": [{"type": "Image"}]},
  {"name": "Cell", "active": false, "components": [
    {"type": "Rect"}, {"type": "Image", "fields": {"colour": [0.2, 0.2, 0.2, 1]}},
    {"type": "DailyRewardUI", "fields": {"textDay": "Daily/Cell/Day", "textReward": "Daily/Cell/Amount",
      "imageRewardBackground": "Daily/Cell", "imageReward": "Daily/Cell/Mark", "colorClaim": [1, 0.8, 0.2, 1]}}],
   "children": [
    {"name": "Day", "components": [{"type": "Rect"}, {"type": "Text"}]},
    {"name": "Amount", "components": [{"type": "Rect"}, {"type": "Text"}]},
    {"name": "Mark", "active": false, "components": [{"type": "Rect"}, {"type": "Image"}]}]},
  {"name": "Calendar", "components": [{"type": "Rect", "fields": {"sizeDelta": [600, 600]}}], "children": [
    {"name": "Scroll", "components": [{"type": "Rect", "fields": {"sizeDelta": [500, 200]}},
      {"type": "ScrollView", "fields": {"content": "Daily/Calendar/Scroll/Grid", "horizontal": false}}],
     "children": [{"name": "Grid", "components": [
       {"type": "Rect", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 100]}},
       {"type": "GridLayout", "fields": {"cellSize": [100, 100], "columns": 1, "fitHeight": true}}]}]},
    {"name": "Claim", "components": [{"type": "Rect"}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "Close", "components": [{"type": "Rect"}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "AdvanceDay", "components": [{"type": "Rect"}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "TimeDue", "components": [{"type": "Rect"}, {"type": "Text"}]},
    {"name": "Message", "active": false, "components": [{"type": "Rect"}, {"type": "Image"}], "children": [
      {"name": "Text", "components": [{"type": "Rect"}, {"type": "Text"}]},
      {"name": "Picture", "components": [{"type": "Rect"}, {"type": "Image"}]},
      {"name": "Close", "components": [{"type": "Rect"}, {"type": "Image"}, {"type": "Button"}]}]}]}]}]})";
}

// Joins `timer` and `rewards` into the fields by the same comma rule as dailyScene, so both
// arguments take the same form: bare fields for the first, a complete JSON array for the second.
inline std::string timedScene(const std::string& timer, const std::string& rewards) {
  // Cell is an inactive template outside the panel, and its image and button fields point to the
  // cell object itself. Amount and unit have separate texts here, where the daily cell has one for
  // both. The Choice panel starts active and Message does not.
  return R"({"objects": [{"name": "Timed", "components": [
  {"type": "Canvas", "fields": {"sortOrder": 25}},
  {"type": "TimedRewards", "fields": {)" + timer + (timer.empty() ? "" : ", ") + R"("rewards": )" + rewards + R"(}},
  {"type": "TimedRewardsInterface", "fields": {
    "canvas": "Timed/Panel", "buttonClaim": "Timed/Panel/Claim", "textInfo": "Timed/Panel/Info",
    "panelReward": "Timed/Panel/Message", "textReward": "Timed/Panel/Message/Text",
    "imageRewardMessage": "Timed/Panel/Message/Picture", "buttonCloseReward": "Timed/Panel/Message/Close",
    "panelAvailableRewards": "Timed/Panel/Choice", "rewardTemplate": "Timed/Cell",
    "buttonCloseAvailable": "Timed/Panel/Choice/Close", "rewardsGroup": "Timed/Panel/Choice/Grid"}},
  {"type": "IntegrationTimedRewards"}],
 "children": [
  {"name": "Cell", "active": false, "components": [{"type": "Rect"}, {"type": "Image"}, {"type": "Button"},
    {"type": "TimedRewardUI", "fields": {"textReward": "Timed/Cell/Amount", "textUnit": "Timed/Cell/Unit",
      "imageReward": "Timed/Cell", "button": "Timed/Cell"}}],
   "children": [
    {"name": "Amount", "components": [{"type": "Rect"}, {"type": "Text"}]},
    {"name": "Unit", "components": [{"type": "Rect"}, {"type": "Text"}]}]},
  {"name": "Panel", "components": [{"type": "Rect", "fields": {"sizeDelta": [400, 200]}}], "children": [
    {"name": "Info", "components": [{"type": "Rect"}, {"type": "Text"}]},
    {"name": "Claim", "components": [{"type": "Rect"}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "Choice", "components": [{"type": "Rect"}, {"type": "Image"}], "children": [
      {"name": "Grid", "components": [{"type": "Rect"}, {"type": "GridLayout"}]},
      {"name": "Close", "components": [{"type": "Rect"}, {"type": "Image"}, {"type": "Button"}]}]},
    {"name": "Message", "active": false, "components": [{"type": "Rect"}, {"type": "Image"}], "children": [
      {"name": "Text", "components": [{"type": "Rect"}, {"type": "Text"}]},
      {"name": "Picture", "components": [{"type": "Rect"}, {"type": "Image"}]},
      {"name": "Close", "components": [{"type": "Rect"}, {"type": "Image"}, {"type": "Button"}]}]}]}]}]})";
}

// The tests depend on these values: claiming days 1 and 2 makes 10 + 20 = 30 coins, day 3 covers a
// reward without an amount, and the length of three sets where the calendar starts over. Changing
// an entry means changing the expected sums and texts.
inline const std::string kThreeDays =
    R"([{"unit": "coins", "reward": 10}, {"unit": "coins", "reward": 20}, {"unit": "chest", "reward": 0}])";

// Loads a scene file written from `json`; fails the test if it is refused.
inline void loadScene(App& app, const TempDir& dir, const std::string& json, const std::string& name = "s.json") {
  // `name` lets one test keep several scene files in the same directory; a repeated name refers to
  // the same file.
  dir.write(name, json);
  // loadSceneFile returns the error text, and an empty one means success. ASSERT_EQ leaves only
  // this function, so after a refused scene the calling test still runs its next line.
  ASSERT_EQ(app.loadSceneFile(dir.file(name)), "");
}

inline std::string textAt(App& app, const std::string& path) {
  Object* o = app.findObject(path);
  Text* t = o ? o->getComponent<Text>() : nullptr;
  return t ? t->text : "<none>";
}

// False means either hidden or not found, so a test that expects false should take care that the
// path exists in its scene.
inline bool shownAt(App& app, const std::string& path) {
  Object* o = app.findObject(path);
  return o && o->shown();
}

}  // namespace sk::test
