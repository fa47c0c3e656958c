// `sim` as scripts and tools use it: object ids in dumps and in script steps, the log line for a path
// that several objects share, clean JSON from `./skerryrun sim --dump -` whether the build was fresh
// or up to date, and the example of docs/automation.md run as written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "common/fixtures.h"

namespace sk::test {
namespace {

using nlohmann::json;

std::string simBinary() { return std::string(SK_BUILD_DIR) + "/src/skerryrun-sim"; }

struct Ran {
  int status = -1;
  std::string out, err;
};

// Runs a shell command in `dir`, keeping its standard output and standard error apart.
Ran runIn(const TempDir& dir, const std::string& command) {
  const std::string errFile = dir.file("stderr.txt");
  const std::string full = "cd '" + dir.path() + "' && " + command + " 2>'" + errFile + "'";
  Ran r;
  FILE* p = popen(full.c_str(), "r");
  char buf[4096];
  std::size_t n;
  while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int status = p ? pclose(p) : -1;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(errFile);
  std::ostringstream ss;
  ss << err.rdbuf();
  r.err = ss.str();
  return r;
}

json readJson(const std::string& path) {
  std::ifstream in(path);
  return json::parse(in, nullptr, false);
}

std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<const json*> objectsAt(const json& dump, const std::string& path) {
  std::vector<const json*> out;
  for (const json& o : dump["objects"])
    if (o["path"] == path) out.push_back(&o);
  return out;
}

bool hasId(const json& dump, std::uint64_t id) {
  for (const json& o : dump["objects"])
    if (o["id"] == id) return true;
  return false;
}

std::size_t linesContaining(const json& dump, const std::string& part) {
  std::size_t n = 0;
  for (const json& l : dump["log"]) n += l.get<std::string>().find(part) != std::string::npos;
  return n;
}

TEST(SimIds, EveryObjectHasAnIdUniqueInTheRunAndKeptForItsLife) {
  TempDir dir;
  dir.write("s.json", R"([{"at": 1.0, "do": "dump", "file": "early.json"}])");
  ASSERT_EQ(runIn(dir, simBinary() + " --scene Demo --seconds 3 --script s.json --dump late.json").status, 0);
  const json early = readJson(dir.file("early.json")), late = readJson(dir.file("late.json"));
  ASSERT_TRUE(early.is_object() && late.is_object());
  std::set<std::uint64_t> ids;
  for (const json& o : late["objects"]) {
    ASSERT_TRUE(o["id"].is_number_unsigned()) << o["path"];
    EXPECT_TRUE(ids.insert(o["id"].get<std::uint64_t>()).second) << "id shared: " << o["id"];
  }
  for (const json& o : early["objects"])
    for (const json& l : late["objects"])
      if (l["id"] == o["id"]) {
        EXPECT_EQ(l["path"], o["path"]) << "the same id names the same object";
      }
}

// Pursuit cars copied from one template all sit at "PoliceCar(Clone)": an id reaches one of them.
TEST(SimIds, AScriptKillsOneChosenCloneByIdAmongSeveralOfOnePath) {
  TempDir dir;
  const std::string start = R"({"at": 1.0, "do": "click", "path": "Canvasmenu/StartPanel/Start"})";
  dir.write("look.json", "[" + start + R"(, {"at": 30, "do": "dump", "file": "at30.json"}])");
  const std::string sim = simBinary() + " --scene RuvoGame --seconds 30.5 --seed 3 ";
  ASSERT_EQ(runIn(dir, sim + "--script look.json --dump alone.json").status, 0);
  const json at30 = readJson(dir.file("at30.json")), alone = readJson(dir.file("alone.json"));
  ASSERT_TRUE(at30.is_object() && alone.is_object());
  const auto cars = objectsAt(at30, "PoliceCar(Clone)");
  ASSERT_GE(cars.size(), 2u) << "the fixture needs several pursuit cars at 30 s";
  const std::uint64_t chosen = (*cars[1])["id"];
  ASSERT_TRUE(hasId(alone, chosen)) << "left alone, the chosen car lives on to 30.5 s";

  dir.write("kill.json", "[" + start + R"(, {"at": 30, "do": "call", "id": )" + std::to_string(chosen) +
                             R"js(, "component": "RuvoCarEnemy", "action": "ChangeHealth", "arg": -1000.0},
                               {"at": 30, "do": "call", "path": "PoliceCar(Clone)", "component": "RuvoCarEnemy",
                                "action": "speed1"}])js");
  ASSERT_EQ(runIn(dir, sim + "--script kill.json --dump killed.json").status, 0);
  const json killed = readJson(dir.file("killed.json"));
  ASSERT_TRUE(killed.is_object());
  EXPECT_FALSE(hasId(killed, chosen)) << "the chosen car is gone";
  EXPECT_TRUE(hasId(killed, (*cars[0])["id"])) << "the first car of that path is untouched";
  const std::string line = std::to_string(cars.size()) + " objects have the path \"PoliceCar(Clone)\"";
  EXPECT_EQ(linesContaining(killed, line), 1u) << killed["log"].dump();
}

struct BadStep {
  const char* name;
  const char* step;
  const char* message;
};
class SimBadTarget : public ::testing::TestWithParam<BadStep> {};

TEST_P(SimBadTarget, IsRefusedWithOneLine) {
  TempDir dir;
  dir.write("s.json", std::string("[") + GetParam().step + "]");
  const Ran r = runIn(dir, simBinary() + " --scene Demo --seconds 1 --script s.json");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SimBadTarget,
    ::testing::Values(BadStep{"Neither", R"({"at": 0, "do": "click"})", "missing \"path\" or \"id\""},
                      BadStep{"Both", R"({"at": 0, "do": "click", "path": "A", "id": 3})", "not both"},
                      BadStep{"NegativeId", R"({"at": 0, "do": "call", "id": -1, "component": "C", "action": "a"})",
                              "\"id\" must be an object id"},
                      BadStep{"TextId", R"({"at": 0, "do": "click", "id": "3"})", "\"id\" must be an object id"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimIds, AnIdThatNamesNoObjectIsLogged) {
  TempDir dir;
  dir.write("s.json", R"([{"at": 0, "do": "click", "id": 999999}])");
  ASSERT_EQ(runIn(dir, simBinary() + " --scene Demo --seconds 1 --script s.json --dump d.json").status, 0);
  EXPECT_EQ(linesContaining(readJson(dir.file("d.json")), "script: no button at id 999999"), 1u);
}

// The root script with a stand-in for CMake that, as CMake does, prints its progress on standard
// output: on a fresh build folder (packages, configure, build) and on an up-to-date one (build only),
// standard output carries the dump alone.
TEST(SimScript, DumpToStandardOutputIsCleanJsonOnAFreshAndAnUpToDateBuild) {
  TempDir dir;
  dir.write("bin/cmake", "#!/bin/sh\n"
                         "echo \"-- cmake $*\"\n"
                         "if [ \"$1\" = --build ]; then\n"
                         "  mkdir -p \"$2/src\" && ln -sf '" + simBinary() + "' \"$2/src/skerryrun-sim\"\n"
                         "  echo '[100%] Built target skerryrun-sim'\n"
                         "else\n"
                         "  mkdir -p \"$4\" && touch \"$4/CMakeCache.txt\"\n"
                         "fi\n");
  std::filesystem::permissions(dir.file("bin/cmake"), std::filesystem::perms::owner_all);
  const std::string command = "PATH='" + dir.file("bin") + "':\"$PATH\" SK_RELEASE_DIR='" + dir.file("rel") + "' '" +
                              SK_SOURCE_DIR + "/skerryrun' sim --scene Demo --seconds 1 --dump -";
  for (const char* when : {"fresh", "up to date"}) {
    const Ran r = runIn(dir, command);
    ASSERT_EQ(r.status, 0) << when << ": " << r.err;
    const json dump = json::parse(r.out, nullptr, false);
    EXPECT_TRUE(dump.is_object() && dump["scene"] == "Demo") << when << ": " << r.out.substr(0, 300);
    EXPECT_NE(r.err.find("Built target skerryrun-sim"), std::string::npos) << when << ": build progress on stderr";
    const bool configured = r.err.find("-- cmake -S") != std::string::npos;
    EXPECT_EQ(configured, std::string(when) == "fresh") << when << ": configured only for a new folder";
  }
}

// The page's example command, with the script shown just before it saved under the name the command
// uses; every other example script runs with the same command as well.
TEST(SimDocs, TheExamplesOfTheAutomationPageRunAsWritten) {
  const std::string page = readText(std::string(SK_SOURCE_DIR) + "/docs/automation.md");
  // The fenced blocks, by lines.
  std::vector<std::string> blocks;
  std::istringstream lines(page);
  bool inBlock = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("```", 0) == 0) {
      if (!inBlock) blocks.emplace_back();
      inBlock = !inBlock;
    } else if (inBlock) {
      blocks.back() += line + "\n";
    }
  }
  std::vector<json> scripts;
  json script;
  std::string command, dumpExample;
  for (const std::string& b : blocks) {
    const json j = json::parse(b, nullptr, false);
    if (j.is_array()) scripts.push_back(j);
    if (j.is_object() && j.contains("objects") && dumpExample.empty()) dumpExample = b;
    if (b.rfind("./skerryrun sim --", 0) == 0 && b.find('[') == std::string::npos && command.empty()) {
      command = b;
      if (!scripts.empty()) script = scripts.back();
    }
  }
  ASSERT_FALSE(command.empty()) << "no example command on the page";
  ASSERT_TRUE(script.is_array()) << "no example script before the command";
  std::smatch m;
  ASSERT_TRUE(std::regex_search(command, m, std::regex("--script (\\S+)"))) << command;
  const std::string scriptName = m[1];
  command.replace(0, std::string("./skerryrun sim").size(), simBinary());
  std::erase(command, '\\');
  const json shown = json::parse(dumpExample, nullptr, false);
  ASSERT_TRUE(shown.is_object()) << "the dump example is not JSON";

  for (const json& each : scripts) {
    TempDir dir;
    dir.write(scriptName, each.dump());
    const Ran r = runIn(dir, command);
    ASSERT_EQ(r.status, 0) << command << "\n" << each.dump() << "\n" << r.err;
    if (each != script) continue;
    // Every dump step wrote its file, no step missed its object, and the keys the page shows are the
    // keys a dump has.
    for (const json& step : script) {
      if (step["do"] != "dump") continue;
      const json d = readJson(dir.file(step["file"]));
      ASSERT_TRUE(d.is_object()) << step["file"];
      EXPECT_EQ(linesContaining(d, "script:"), 0u) << d["log"].dump();
      // A key the page gives "only" for some runs (`clock`, with --clock) may be missing.
      for (auto& [key, value] : shown.items()) {
        if (page.find("- `" + key + "`, only") == std::string::npos) {
          EXPECT_TRUE(d.contains(key)) << key;
        }
      }
      for (auto& [key, value] : shown["objects"][0].items()) EXPECT_TRUE(d["objects"][0].contains(key)) << key;
    }
  }
}

}  // namespace
}  // namespace sk::test
