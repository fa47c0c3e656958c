// The balancing report as `./skerryrun report` runs it: headless runs of every player on every
// vehicle, one page with its plots and tables, and the figures it prints.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/fixtures.h"
#include "common/sim_runner.h"

namespace sk::test {
namespace {

std::size_t count(const std::string& text, const std::string& word) {
  std::size_t n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

TEST(Report, EveryPlayerOnEveryVehicleInOnePageOfPlotsAndFigures) {
  TempDir dir;
  std::string out;
  const std::string command = "/usr/bin/python3 " SK_SOURCE_DIR "/tools/report.py --sim " + simBinary() +
                              " --runs 21 --limit 90 --jobs 4 --out " + dir.path();
  ASSERT_EQ(runCommand(command, &out), 0) << out;
  EXPECT_NE(out.find("21 runs (1 per player and vehicle, 7 vehicles)"), std::string::npos) << out;

  std::ifstream in(dir.file("index.html"));
  std::stringstream page;
  page << in.rdbuf();
  const std::string html = page.str();
  EXPECT_EQ(count(html, "<svg"), 6u);  // run length, score, coins, deaths, score over time, rungs
  for (const char* player : {"idle", "weave", "autopilot"}) {
    EXPECT_NE(html.find("<tr><td>" + std::string(player) + "</td><td>7</td>"), std::string::npos) << player;
    EXPECT_EQ(count(html, "<tr><td>" + std::string(player) + " / "), 7u) << player;
  }
  std::ifstream svg(dir.file("run-length.svg"));
  std::string first;
  std::getline(svg, first);
  EXPECT_EQ(first.rfind("<svg", 0), 0u) << first;
}

TEST(Report, ABadRunCountIsOneLine) {
  std::string out;
  EXPECT_NE(runCommand(std::string(SK_SOURCE_DIR) + "/skerryrun report many", &out), 0);
  EXPECT_NE(out.find("report takes a whole number of runs above 0"), std::string::npos) << out;
}

}  // namespace
}  // namespace sk::test
