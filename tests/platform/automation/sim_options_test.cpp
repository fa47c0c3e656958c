// The sim's command line: what a script or a careless user types, read into options or refused in
// one line.
#include "platform/automation/sim_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sk::platform {
namespace {

struct BadLine {
  std::vector<std::string> args;
  const char* error;  // the start of the one line
};

TEST(SimOptions, EveryBadArgumentIsOneLineNamingIt) {
  // 2147483648 is one past the largest int and 18446744073709551616 one past the largest unsigned
  // 64-bit number; the next test reads the values just below them. "1.5" and "1e3" are numbers,
  // but not ones written in plain whole digits, and are refused too.
  const BadLine cases[] = {
      {{"--store", ""}, "--store takes"},
      {{"--clock", ""}, "--clock takes"},
      {{"--scene", ""}, "--scene takes"},
      {{"--log", ""}, "--log takes"},
      {{"--build-index", "-1"}, "--build-index takes"},
      {{"--build-index", "2147483648"}, "--build-index takes"},
      {{"--build-index", "1.5"}, "--build-index takes"},
      {{"--seed", "18446744073709551616"}, "--seed takes"},
      {{"--seed", "-3"}, "--seed takes"},
      {{"--seed", "1e3"}, "--seed takes"},
      {{"--report", "0"}, "--report takes"},
      {{"--seconds", "nan"}, "--seconds takes"},
      {{"--scene", "A", "--build-index", "0"}, "give --scene or --build-index"},
      {{"--dump"}, "missing value after --dump"},
      {{"--until-runs", "0"}, "--until-runs takes"},
      {{"--vehicle", "-1"}, "--vehicle takes"},
      {{"--record", ""}, "--record takes"},
      {{"--replay", "r.json", "--autopilot"}, "--replay brings its own run; --autopilot"},
  };
  for (const BadLine& c : cases) {
    // The "--dump" row has a single argument, so the second is looked up only where there is one.
    SCOPED_TRACE(c.args.front() + " " + (c.args.size() > 1 ? c.args[1] : ""));
    std::string error;
    // A refusal is an empty optional, with the reason left in error.
    EXPECT_FALSE(parseSimOptions(c.args, error).has_value());
    // rfind from position 0 can match only at the very start, so 0 means the message begins with
    // the expected text.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(SimOptions, GoodArgumentsAreReadExactly) {
  std::string error;
  const auto o = parseSimOptions({"--build-index", "2147483647", "--seed", "18446744073709551615", "--fps", "60",
                                  "--clock", "2026-12-23T10:00:00-08:00", "--autopilot", "--report", "30"},
                                 error);
  ASSERT_TRUE(o.has_value()) << error;
  EXPECT_EQ(o->buildIndex, 2147483647);
  EXPECT_EQ(o->seed, 18446744073709551615ull);
  EXPECT_EQ(o->fps, 60);
  ASSERT_TRUE(o->clock.has_value());
  // The offset is kept in minutes with its sign: -08:00 is -(8 * 60) = -480.
  EXPECT_EQ(o->clock->offsetMinutes, -480);
  EXPECT_TRUE(o->autopilot);
  EXPECT_EQ(o->reportEvery, 30);
  // No --store was given above, so this is the default.
  EXPECT_EQ(o->storePath, ":memory:");
  const auto runs = parseSimOptions({"--until-runs", "3", "--vehicle", "6", "--runs", "r.jsonl"}, error);
  ASSERT_TRUE(runs.has_value()) << error;
  EXPECT_EQ(runs->untilRuns, 3);
  EXPECT_EQ(runs->vehicle, 6);
  EXPECT_EQ(runs->runsPath, "r.jsonl");
}

// The reward timers' address: unset unless given, and an empty one (the device clock) is a value.
TEST(SimOptions, TheWorldClockAddressMayBeEmpty) {
  std::string error;
  // No arguments at all make a valid command line, and the option is then unset.
  EXPECT_FALSE(parseSimOptions({}, error)->worldClock.has_value());
  const auto empty = parseSimOptions({"--world-clock", ""}, error);
  ASSERT_TRUE(empty.has_value()) << error;
  // Comparing with an optional that holds text fails for an unset option as well, so presence and
  // content are checked in one go.
  EXPECT_EQ(empty->worldClock, std::optional<std::string>(""));
  const auto address = parseSimOptions({"--world-clock", "http://127.0.0.1:9/time"}, error);
  ASSERT_TRUE(address.has_value()) << error;
  EXPECT_EQ(address->worldClock, std::optional<std::string>("http://127.0.0.1:9/time"));
}

}  // namespace
}  // namespace sk::platform
