/*
 * Builds a fresh app with the game's and the tests' classes, then drives and inspects it. Time is
 * given in seconds and turned into whole frames, template copies are recognised by their name, and
 * stored numbers go through short helpers. A temporary folder lives as long as its TempDir.
 */
#include "common/fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "game.h"
#include "platform/store/store.h"

namespace sk::test {

std::size_t CallLog::count(const std::string& s) const {
  return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), s));
}

void registerTestClasses(ClassRegistry& r) {
  r.add<Recorder>("Recorder");
  r.add<Idle>("Idle");
}

std::unique_ptr<App> makeApp(AppConfig config) {
  // Overrides the caller's setting, while an asset folder the caller chose is kept.
  config.loadTemplates = false;
  if (config.assetDir.empty()) config.assetDir = SK_ASSET_DIR;
  return std::make_unique<App>(std::move(config), [](ClassRegistry& r) {
    registerGameClasses(r);
    registerTestClasses(r);
  });
}

// Rounds to the nearest frame, since a quotient such as 0.1 / kFrame may land just under 3 and
// truncation would lose a frame.
int framesFor(float seconds) { return static_cast<int>(std::lround(seconds / kFrame)); }

void runSeconds(App& app, float seconds) { app.runFrames(framesFor(seconds)); }

bool closeDailyCalendar(App& app) {
  Object* calendar = app.findObject("DailyRewards/Calendar");
  // It opens once the reward timer knows the time, within the first frames.
  for (int i = 0; i < 3 && calendar && !calendar->shown(); ++i) app.frame();
  if (!calendar || !calendar->shown()) return false;
  app.input().setButton("Cancel", true);
  app.frame();
  // Held for one frame, then released and stepped once more, so later frames of the test do not
  // see the button down.
  app.input().setButton("Cancel", false);
  app.frame();
  EXPECT_FALSE(calendar->shown());
  return true;
}

std::vector<Object*> findCopies(const App& app, const std::string& templateName, bool liveOnly) {
  const std::string name = templateName + "(Clone)";
  std::vector<Object*> out;
  for (const auto& o : app.objects())
    if (o->name() == name && !(liveOnly && o->dying())) out.push_back(o.get());
  return out;
}

std::size_t countCopies(const App& app, const std::string& templateName, bool liveOnly) {
  return findCopies(app, templateName, liveOnly).size();
}

std::size_t logCount(App& app, std::string_view line) {
  const auto& lines = app.log().lines();
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

int storedInt(App& app, std::string_view key) { return app.store().getInt(key, 0); }

void storeInt(App& app, std::string_view key, int value) { app.store().setInt(key, value); }

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "skerryrun-test-XXXXXX").string();
  // mkdtemp fills in the X's in place and returns null on failure; /tmp then stands in, and the
  // destructor leaves that folder alone.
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
