// The game as a desktop installs it: into a home folder (`./skerryrun install --user`) and as a Debian
// package. The installed binaries find the installed assets, not this source tree's, and uninstall
// takes out exactly what install put in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/fixtures.h"
#include "common/sim_runner.h"

namespace sk::test {
namespace {

namespace fs = std::filesystem;

const std::string kPackaging = std::string(SK_SOURCE_DIR) + "/packaging";
const std::string kAppId = "org.skerryrun.Skerryrun";

// Every path under `root`, relative to it.
std::set<std::string> treeOf(const std::string& root) {
  std::set<std::string> paths;
  for (const auto& e : fs::recursive_directory_iterator(root))
    paths.insert(fs::relative(e.path(), root).string());
  return paths;
}

std::string readText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A scene only the installed assets hold: a run that opens it read the installed folder.
void addProbeScene(const std::string& assets) {
  std::ofstream(assets + "/scenes/InstallProbe.json") << R"({"objects": [{"name": "Probe"}]})";
}

// Runs an installed sim for a few seconds of game time; the dump's scene name, or the failure.
std::string sceneAfterRun(const std::string& sim, const std::string& args) {
  std::string out;
  const int status = runCommand("'" + sim + "' --seconds 3 --dump - " + args + " 2>/dev/null", &out);
  if (status != 0) return "exit " + std::to_string(status) + ": " + out;
  const auto dump = nlohmann::json::parse(out, nullptr, false);
  return dump.is_object() ? dump.value("scene", std::string("no scene")) : "not JSON: " + out;
}

// A home folder whose path has a space, as many do.
class UserInstall : public ::testing::Test {
 protected:
  UserInstall() { fs::create_directory(home_); }
  int run(const std::string& what, std::string* out = nullptr) const {
    return runCommand("HOME='" + home_ + "' '" + kPackaging + "/user-install.sh' " + what, out);
  }
  std::string local(const std::string& rel) const { return home_ + "/.local/" + rel; }

  TempDir dir_;
  const std::string home_ = dir_.file("Jo Doe");
};

TEST_F(UserInstall, InstalledGameRunsFromItsOwnFoldersAndUninstallKeepsOnlyTheUsersFiles) {
  // What the user had before: another program and a settings store with progress in it.
  fs::create_directories(local("bin"));
  fs::create_directories(local("share/skerryrun"));
  std::ofstream(local("bin/other-tool")) << "#!/bin/sh\n";
  std::ofstream(local("share/skerryrun/settings.db")) << "progress";
  const std::set<std::string> before = treeOf(home_);

  std::string out;
  ASSERT_EQ(run(std::string("install '") + SK_BUILD_DIR + "'", &out), 0) << out;
  ASSERT_EQ(run(std::string("install '") + SK_BUILD_DIR + "'", &out), 0) << out;  // over itself
  for (const std::string& rel : std::vector<std::string>{
           "bin/skerryrun-play", "bin/skerryrun-sim", "share/skerryrun/assets/build.json",
           "share/skerryrun/assets/scenes/RuvoGame.json", "share/applications/" + kAppId + ".desktop",
           "share/metainfo/" + kAppId + ".metainfo.xml", "share/icons/hicolor/16x16/apps/" + kAppId + ".png",
           "share/icons/hicolor/256x256/apps/" + kAppId + ".png",
           "share/icons/hicolor/scalable/apps/" + kAppId + ".svg", "share/man/man6/skerryrun-play.6.gz",
           "share/man/man6/skerryrun-sim.6.gz"})
    EXPECT_TRUE(fs::is_regular_file(local(rel))) << rel;
  const std::string launcher = local("share/applications/" + kAppId + ".desktop");
  EXPECT_NE(readText(launcher).find("\nExec=\"" + local("bin/skerryrun-play") + "\"\n"), std::string::npos)
      << readText(launcher);
  EXPECT_EQ(runCommand("desktop-file-validate '" + launcher + "'", &out), 0) << out;
  EXPECT_EQ(runCommand("appstreamcli validate --no-net '" +
                           local("share/metainfo/" + kAppId + ".metainfo.xml") + "'",
                       &out),
            0)
      << out;

  addProbeScene(local("share/skerryrun/assets"));
  EXPECT_EQ(sceneAfterRun(local("bin/skerryrun-sim"), "--scene InstallProbe"), "InstallProbe");
  EXPECT_EQ(sceneAfterRun(local("bin/skerryrun-sim"), ""), "Splash");  // the installed build list's start
  fs::remove(local("share/skerryrun/assets/scenes/InstallProbe.json"));

  ASSERT_EQ(run("uninstall", &out), 0) << out;
  EXPECT_EQ(treeOf(home_), before);
  EXPECT_EQ(readText(local("share/skerryrun/settings.db")), "progress");
  ASSERT_EQ(run("uninstall", &out), 0) << out;  // nothing left to take out is not a failure
  EXPECT_NE(out.find("nothing to remove"), std::string::npos) << out;
}

TEST_F(UserInstall, UninstallIntoAnEmptyHomeLeavesItEmpty) {
  std::string out;
  ASSERT_EQ(run(std::string("install '") + SK_BUILD_DIR + "'", &out), 0) << out;
  ASSERT_EQ(run("uninstall", &out), 0) << out;
  EXPECT_EQ(treeOf(home_), std::set<std::string>{});
}

TEST(DebianPackage, HoldsTheGameThatRunsFromItsUnpackedRoot) {
  TempDir dir;
  std::string deb;
  ASSERT_EQ(runCommand("SK_DEB_FAST=1 '" + kPackaging + "/make-deb.sh' '" + SK_BUILD_DIR + "' '" +
                           dir.path() + "' 2>&1",
                       &deb),
            0)
      << deb;
  deb.erase(deb.find_last_not_of('\n') + 1);
  std::string info;
  ASSERT_EQ(runCommand("dpkg-deb --field '" + deb + "' Package Depends Section", &info), 0) << info;
  EXPECT_NE(info.find("Package: skerryrun\n"), std::string::npos) << info;
  EXPECT_NE(info.find("fonts-dejavu-core"), std::string::npos) << info;
  EXPECT_NE(info.find("libglfw3"), std::string::npos) << info;
  EXPECT_NE(info.find("Section: games"), std::string::npos) << info;

  std::string listing;
  ASSERT_EQ(runCommand("dpkg-deb --contents '" + deb + "'", &listing), 0) << listing;
  EXPECT_NE(listing.find(" ./usr/games/skerryrun-play\n"), std::string::npos) << listing;
  // Unpacked as dpkg-deb -x does, less the window binary (a sanitizer build's is large).
  const std::string root = dir.file("root");
  ASSERT_EQ(runCommand("mkdir '" + root + "' && dpkg-deb --fsys-tarfile '" + deb + "' | tar -x -C '" + root +
                           "' --exclude=./usr/games/skerryrun-play",
                       &info),
            0)
      << info;
  for (const std::string& rel :
       std::vector<std::string>{"usr/share/doc/skerryrun/copyright", "usr/share/doc/skerryrun/changelog.gz",
                                "usr/share/applications/" + kAppId + ".desktop"})
    EXPECT_TRUE(fs::is_regular_file(root + "/" + rel)) << rel;
  EXPECT_NE(readText(root + "/usr/share/applications/" + kAppId + ".desktop")
                .find("\nExec=/usr/games/skerryrun-play\n"),
            std::string::npos);
  addProbeScene(root + "/usr/share/skerryrun/assets");
  EXPECT_EQ(sceneAfterRun(root + "/usr/games/skerryrun-sim", "--scene InstallProbe"), "InstallProbe");
}

}  // namespace
}  // namespace sk::test
