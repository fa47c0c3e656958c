// Share sends exactly the store link; Rate opens the same link and nothing but web addresses.
#include <gtest/gtest.h>

#include "common/fixtures.h"
#include "platform/sdk/sdk.h"
#include "services/share_and_rate.h"

namespace sk::test {
namespace {

using services::ShareAndRate;

// A rig wires an app to a desktop share that can be watched from outside: copied text lands in
// clipboard, and the opener is a path that does not exist, so no browser starts. The copy callback
// captures this, so a rig has to stay where it was built.
struct ShareRig {
  std::unique_ptr<App> app = makeApp();
  std::vector<std::string> clipboard;
  OverlayToast* toast = nullptr;

  ShareRig() {
    app->setShare(std::make_unique<DesktopShare>(
        app->log(), DesktopShareDef{.copyToClipboard = [this](const std::string& t) { clipboard.push_back(t); },
                                    .opener = "/nonexistent/opener"}));
    auto t = std::make_unique<OverlayToast>();
    // The raw pointer is taken before ownership moves to the app; it is good only while the app
    // keeps this toast.
    toast = t.get();
    app->setToast(std::move(t));
  }
  ShareAndRate& component() { return app->createObject("Share").addComponent<ShareAndRate>(); }
};

TEST(ShareAndRate, ShareCopiesExactlyTheLinkAndSaysSo) {
  ShareRig rig;
  ShareAndRate& s = rig.component();
  s.Share();
  ASSERT_EQ(rig.clipboard.size(), 1u);
  EXPECT_EQ(rig.clipboard[0], services::storeLinks(*rig.app).appLink());
  EXPECT_EQ(rig.clipboard[0], s.applink());
  EXPECT_TRUE(s.applink().starts_with("https://"));
  EXPECT_NE(s.applink().find("/store/apps/details?id="), std::string::npos);
  EXPECT_TRUE(rig.toast->visible());
  EXPECT_EQ(rig.toast->text(), "Link copied");
}

TEST(ShareAndRate, TheShareNamesTitleSubjectAndRateOpensTheSameLink) {
  auto app = makeApp();
  auto share = std::make_unique<ScriptedShare>();
  ScriptedShare* recorder = share.get();
  app->setShare(std::move(share));
  auto& s = app->createObject("Share").addComponent<ShareAndRate>();
  s.Share();
  s.Rate();
  ASSERT_EQ(recorder->shares().size(), 1u);
  EXPECT_EQ(recorder->shares()[0].title, "Share Via");
  EXPECT_EQ(recorder->shares()[0].subject, "Skerryrun");
  ASSERT_EQ(recorder->openedUrls().size(), 1u);
  EXPECT_EQ(recorder->openedUrls()[0], recorder->shares()[0].text);
}

TEST(ShareAndRate, RateRefusesALinkThatIsNotHttp) {
  for (const std::string host : {"file://", "javascript:", "ftp://example.org", "https://exa\nmple.org"}) {
    // A new rig for each host keeps the log lines of one refusal from counting for the next host.
    ShareRig rig;
    services::storeLinks(*rig.app).storeHost = host;
    rig.component().Rate();
    bool refused = false;
    for (const auto& line : rig.app->log().lines()) refused |= line.starts_with("open url: refused");
    EXPECT_TRUE(refused) << host;
  }
  // A web address goes on to the opener (missing here, so one line says so instead).
  ShareRig rig;
  rig.component().Rate();
  bool tried = false;
  // The "not found" line comes from trying to start the opener, so it proves that the address got
  // past the check.
  for (const auto& line : rig.app->log().lines()) tried |= line.find("not found") != std::string::npos;
  EXPECT_TRUE(tried);
}

}  // namespace
}  // namespace sk::test
