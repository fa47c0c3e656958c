// Scene and template files as a hostile user writes them: every input is a message or a load, never a
// crash, a hang or a leak. The first byte picks scene or template; the rest is the file.
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "game.h"
#include "platform/core/app.h"

using sk::platform::App;
using sk::platform::AppConfig;

namespace {

App& app() {
  static std::unique_ptr<App> instance = [] {
    AppConfig config;
    config.loadTemplates = true;  // the shipped templates, so scenes can refer to them
    return std::make_unique<App>(config, sk::registerGameClasses);
  }();
  return *instance;
}

const std::string& filePath() {
  static const std::string path = "/tmp/skerryrun-fuzz-scene-" + std::to_string(getpid()) + ".json";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool asTemplate = data[0] & 1;
  {
    std::ofstream out(filePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  App& a = app();
  if (asTemplate) {
    (void)a.loadTemplateFile(filePath());
  } else if (a.loadSceneFile(filePath()).empty()) {
    a.frame();  // what loaded must also live through its first frame
  }
  return 0;
}
