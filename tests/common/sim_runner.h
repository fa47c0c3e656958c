// The built binaries run as a user runs them, and the JSON files they write.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace sk::test {

// The headless runner of this build.
std::string simBinary();
// Runs a shell command; returns its exit status (-1 when it did not exit) and, if asked, what it
// wrote to both streams.
int runCommand(const std::string& command, std::string* output = nullptr);
// Runs the headless runner with these arguments.
int runSim(const std::string& args, std::string* output = nullptr);
// A JSON file; a discarded value when it is missing or unreadable.
nlohmann::json readJson(const std::string& path);

}  // namespace sk::test
