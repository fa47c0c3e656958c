#include "common/fixtures.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "game.h"

namespace sk::test {

std::size_t CallLog::count(const std::string& s) const {
  return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), s));
}

void registerTestClasses(ClassRegistry& r) {
  r.add<Recorder>("Recorder");
  r.add<Idle>("Idle");
}

std::unique_ptr<App> makeApp(AppConfig config) {
  config.loadTemplates = false;
  if (config.assetDir.empty()) config.assetDir = SK_ASSET_DIR;
  return std::make_unique<App>(std::move(config), [](ClassRegistry& r) {
    registerGameClasses(r);
    registerTestClasses(r);
  });
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "skerryrun-test-XXXXXX").string();
  char* p = mkdtemp(tmpl.data());
  path_ = p ? p : "/tmp";
}

TempDir::~TempDir() {
  std::error_code ec;
  if (path_ != "/tmp") std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& text) const {
  std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
  std::ofstream(file(name)) << text;
}

}  // namespace sk::test
