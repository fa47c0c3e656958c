// The headless runner as a user runs it: the built binary, a script, a dump.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "common/fixtures.h"
#include "common/row_name.h"
#include "common/sim_runner.h"

namespace sk::test {
namespace {


TEST(Sim, ScriptedDemoRunGivesTheSameDumpTwice) {
  TempDir dir;
  // The raw string is broken off to put in the full name of the middle dump, so that it lands in
  // the temporary folder.
  dir.write("script.json", R"([
    {"at": 0.5, "do": "call", "path": "Emitter", "component": "DemoEmitter", "action": "Burst", "arg": 3},
    {"at": 1.0, "do": "press", "button": "Submit"},
    {"at": 1.5, "do": "dump", "file": ")" + dir.file("mid.json") + R"("}])");
  // Both runs get exactly these arguments and differ in nothing but the name of the final dump, so
  // any difference between the dumps comes from the run itself.
  const std::string common = "--scene Demo --seconds 3 --seed 42 --script " + dir.file("script.json");
  ASSERT_EQ(runSim(common + " --dump " + dir.file("a.json")), 0);
  ASSERT_EQ(runSim(common + " --dump " + dir.file("b.json")), 0);
  const auto a = readJson(dir.file("a.json"));
  const auto b = readJson(dir.file("b.json"));
  // Makes sure the comparison below is between two real dumps and not between two equally useless
  // results.
  ASSERT_TRUE(a.is_object());
  EXPECT_EQ(a, b);
  // 3 s giving frame 90 means 30 frames a second when --fps is not given; the dump at 1.5 s is
  // then frame 45.
  EXPECT_EQ(a["frame"], 90);
  EXPECT_EQ(a["scene"], "Demo");
  const auto mid = readJson(dir.file("mid.json"));
  EXPECT_EQ(mid["frame"], 45);
  // Five timed emissions by 3 s, plus the burst of three.
  EXPECT_EQ(a["objects"][0]["components"][0]["fields"]["emitted"], 8);
  // Another seed places the copies elsewhere.
  ASSERT_EQ(runSim("--scene Demo --seconds 3 --seed 43 --script " + dir.file("script.json") + " --dump " + dir.file("c.json")), 0);
  // Only the objects are compared, so the difference must lie in them and not in some other key of
  // the dump.
  EXPECT_NE(readJson(dir.file("c.json"))["objects"], a["objects"]);
}

struct BadArgs {
  const char* args;
  const char* message;
};
class SimBadArguments : public ::testing::TestWithParam<BadArgs> {};

TEST_P(SimBadArguments, OneClearLineAndStatusTwo) {
  TempDir dir;
  dir.write("bad.json", R"([{"at": 1, "do": "jump"}])");
  std::string args = GetParam().args;
  // The table is built before any temporary folder exists, so a row writes BAD where the file's
  // path belongs and the real path is put in here.
  const auto pos = args.find("BAD");
  if (pos != std::string::npos) args.replace(pos, 3, dir.file("bad.json"));
  std::string out;
  EXPECT_EQ(runSim(args, &out), 2);
  EXPECT_NE(out.find(GetParam().message), std::string::npos) << out;
  // The count covers all of the captured output, so nothing else may be printed before or after
  // the message.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

// 4294967296 is 2^32 and would turn into build index 0 if cut to 32 bits. Each row is named from
// its argument text by camelName; GoogleTest needs the names to be unique, so a new row's text
// must not lead to a name already taken.
INSTANTIATE_TEST_SUITE_P(Table, SimBadArguments,
                         ::testing::Values(BadArgs{"--seconds soon", "--seconds takes"},
                                           BadArgs{"--fps 0", "--fps takes"},
                                           BadArgs{"--frobnicate 1", "unknown argument --frobnicate"},
                                           BadArgs{"--scene Nowhere", "unknown scene \"Nowhere\""},
                                           BadArgs{"--build-index 9", "no scene at build index 9"},
                                           BadArgs{"--clock tomorrow", "--clock takes"},
                                           BadArgs{"--script BAD", "step 0: unknown action \"jump\""},
                                           BadArgs{"--seed", "missing value after --seed"},
                                           BadArgs{"--build-index 4294967296", "--build-index takes a whole number"},
                                           BadArgs{"--seed 1e30", "--seed takes a whole number"},
                                           BadArgs{"--clock 2026-12-23T10:00:00+99:00", "--clock takes"},
                                           BadArgs{"--clock 0000-01-01T00:00:00+00:00", "--clock takes"},
                                           BadArgs{"--log /nonexistent-folder/run.log", "cannot write the log to"}),
                         [](const auto& info) { return camelName(info.param.args); });

TEST(Sim, ClockAndStoreShowInTheDump) {
  TempDir dir;
  // A dump at time 0 shows the clock before the run has moved it on.
  dir.write("script.json", R"([{"at": 0, "do": "dump", "file": ")" + dir.file("start.json") + R"("}])");
  ASSERT_EQ(runSim("--scene Demo --seconds 61 --clock 2026-12-23T23:59:30+01:00 --script " + dir.file("script.json") +
                " --dump " + dir.file("d.json")),
            0);
  const auto d = readJson(dir.file("d.json"));
  EXPECT_TRUE(d["store"].is_object());
  EXPECT_TRUE(d["log"].is_array());
  EXPECT_EQ(d["scene"], "Demo");
  // The given start, in its own offset, moved on by the run's time: past midnight into the next day.
  EXPECT_EQ(readJson(dir.file("start.json"))["clock"], "2026-12-23T23:59:30+01:00");
  // 61 s after 23:59:30 is 00:00:31 of the next day, and the offset stays as given.
  EXPECT_EQ(d["clock"], "2026-12-24T00:00:31+01:00");
}

}  // namespace
}  // namespace sk::test
