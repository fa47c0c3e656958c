/*
 * Runs shell commands through a pipe, reading it to the end before taking the exit status, and
 * parses JSON without throwing.
 */
#include "common/sim_runner.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>

namespace sk::test {

std::string simBinary() { return std::string(SK_BUILD_DIR) + "/src/skerryrun-sim"; }

int runCommand(const std::string& command, std::string* output) {
  // The braces make the redirection cover every command of a list, not just the last.
  FILE* p = popen(("{ " + command + "; } 2>&1").c_str(), "r");
  std::string text;
  char buf[512];
  while (p && fgets(buf, sizeof buf, p)) text += buf;
  const int status = p ? pclose(p) : -1;
  if (output) *output = text;
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runSim(const std::string& args, std::string* output) { return runCommand(simBinary() + " " + args, output); }

nlohmann::json readJson(const std::string& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in, nullptr, false);
}

}  // namespace sk::test
