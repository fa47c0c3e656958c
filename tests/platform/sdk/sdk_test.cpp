/*
 * Exercises the scripted and the desktop versions of the advertising, analytics and sharing
 * services, plus the toast and the quit and frame rate state, through their public calls. Most
 * tests make calls in a fixed order and then read back queued events, focus changes, recorded
 * calls or a file. Taking events or focus changes empties their queue, so each check sees only
 * what came after the one before it. Overlay and toast time moves only through tick, which lets
 * durations be counted in whole frames. The one real wait is for the process that the desktop
 * share starts.
 */
#include "platform/sdk/sdk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/fixtures.h"
#include "platform/core/log.h"
#include "platform/web/json.h"

namespace sk::platform {
namespace {

namespace fs = std::filesystem;
using Kind = AdEventKind;
// Thirty frames make a second, so counts below convert by hand: 60 frames are 2 s and 150 frames
// are 5 s.
constexpr double kFrame = 1.0 / 30.0;

using sk::test::TempDir;

// A file that is missing or cannot be opened gives an empty list, not an error, so callers check
// the number of lines as well.
std::vector<std::string> readLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// --- Scripted advertising ----------------------------------------------------------------------------

// Event kinds as one line of names, e.g. "Loaded Opened Closed".
std::string names(const std::vector<AdEvent>& events) {
  std::string out;
  // The space goes in only when something stands before it, so no events give an empty string and
  // one event gives a bare name.
  for (const auto& e : events) out += (out.empty() ? "" : " ") + std::string(adEventName(e.kind));
  return out;
}

// One row of the table below. The script is set first, then the steps run on a new ScriptedAds,
// and the whole drained queue is compared with events, so a surplus event fails just like a
// missing one.
struct ScriptCase {
  const char* name;
  AdFormat format;
  AdScript script;
  const char* steps;  // words: load, show, pay, close
  const char* events;
  // Whether an ad is still ready after the last step; true only in the row that loads and never
  // shows.
  bool loadedAfter;
};

// Plays the words one after another against a single format. It has to return void because FAIL()
// leaves the function with a plain return: an unknown word skips the remaining steps, while the
// calling test carries on with its own checks.
void run(ScriptedAds& ads, AdFormat format, const std::string& steps) {
  std::istringstream words(steps);
  for (std::string w; words >> w;) {
    if (w == "load") {
      ads.load(format, "unit");
    } else if (w == "show") {
      ads.show(format);
    } else if (w == "pay") {
      ads.pay(format);
    } else if (w == "close") {
      ads.close(format);
    } else {
      FAIL() << "unknown step " << w;
    }
  }
}

TEST(ScriptedAds, EachScriptGivesItsEvents) {
  const AdFormat R = AdFormat::Rewarded, I = AdFormat::Interstitial;
  using enum AdScript;
  // clang-format off
  const ScriptCase cases[] = {
      {"rewarded pays and closes", R, Succeed,     "load show",   "Loaded Opened Rewarded Closed", false},
      {"interstitial never pays",  I, Succeed,     "load show",   "Loaded Opened Closed",          false},
      {"failed load cannot show",  R, FailToLoad,  "load show",   "FailedToLoad FailedToShow",     false},
      {"closed early pays nothing",R, CloseEarly,  "load show",   "Loaded Opened Closed",          false},
      {"pays on demand",           R, PayOnDemand, "load show pay close", "Loaded Opened Rewarded Closed", false},
      {"on demand, closed unpaid", R, PayOnDemand, "load show close",     "Loaded Opened Closed",    false},
      {"one reward per show",      R, PayOnDemand, "load show pay pay close pay",
                                                                  "Loaded Opened Rewarded Closed", false},
      {"show without load",        R, Succeed,     "show",        "FailedToShow",                  false},
      {"a shown ad is used up",    I, Succeed,     "load show show", "Loaded Opened Closed FailedToShow", false},
      {"loaded waits for a show",  R, Succeed,     "load",        "Loaded",                        true},
  };
  // clang-format on
  for (const auto& c : cases) {
    // All rows run through the same lines, so the row's name has to be added to any failure
    // message.
    SCOPED_TRACE(c.name);
    // New for each row, so no loaded ad or queued event leaks into the next one.
    ScriptedAds ads;
    ads.script(c.format, c.script);
    run(ads, c.format, c.steps);
    // Kept in a variable because taking empties the queue; the last check of the loop depends on
    // that.
    auto events = ads.takeEvents();
    EXPECT_EQ(names(events), c.events);
    for (const auto& e : events) EXPECT_EQ(e.format, c.format);
    EXPECT_EQ(ads.isLoaded(c.format), c.loadedAfter);
    EXPECT_TRUE(ads.takeEvents().empty()) << "events are handed over once";
  }
}

// The queue holds five events in call order: FailedToLoad for the interstitial at 0, then Loaded,
// Opened, Rewarded and Closed for the other ad at 1 to 4. That puts the message at index 0 and the
// reward at index 3.
TEST(ScriptedAds, FailuresCarryAMessageAndRewardsTheirAmount) {
  ScriptedAds ads;
  ads.script(AdFormat::Interstitial, AdScript::FailToLoad);
  ads.setReward({.type = "coins", .amount = 20});
  ads.load(AdFormat::Interstitial, "i");
  ads.load(AdFormat::Rewarded, "r");
  ads.show(AdFormat::Rewarded);
  auto events = ads.takeEvents();
  // Fatal on purpose: with fewer events the indexing below would run past the end.
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].message, "no fill");
  EXPECT_EQ(events[3].kind, Kind::Rewarded);
  EXPECT_EQ(events[3].reward.type, "coins");
  EXPECT_EQ(events[3].reward.amount, 20);
}

TEST(ScriptedAds, FormatsAreIndependentAndASecondFullScreenAdWaits) {
  ScriptedAds ads;
  // PayOnDemand leaves the ad open after show until it is closed. Under Succeed it would close
  // within show, and the interstitial would find the screen free.
  ads.script(AdFormat::Rewarded, AdScript::PayOnDemand);
  ads.load(AdFormat::Rewarded, "r");
  ads.load(AdFormat::Interstitial, "i");
  ads.show(AdFormat::Rewarded);
  ads.show(AdFormat::Interstitial);  // refused while the rewarded one is open
  EXPECT_TRUE(ads.isShowing(AdFormat::Rewarded));
  // The refused show must not use up the loaded interstitial.
  EXPECT_TRUE(ads.isLoaded(AdFormat::Interstitial));
  auto events = ads.takeEvents();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().kind, Kind::FailedToShow);
  EXPECT_EQ(events.back().format, AdFormat::Interstitial);
  // Exactly one Lost: the refused show adds no focus change of its own.
  EXPECT_EQ(ads.takeFocusChanges(), std::vector<FocusChange>{FocusChange::Lost});
  ads.close();
  EXPECT_EQ(ads.takeFocusChanges(), std::vector<FocusChange>{FocusChange::Regained});
}

TEST(ScriptedAds, RecordsCallsAndConsent) {
  ScriptedAds ads;
  ads.initialize("app-1");
  ads.setDataRestricted(true);
  ads.setConsentFlags({{"gdpr", "1"}, {"gdpr_consent_available", "true"}});
  ads.setConsent(true);
  ads.load(AdFormat::Rewarded, "unit-r");
  ads.load(AdFormat::Rewarded, "unit-r2");
  ads.show(AdFormat::Rewarded);
  EXPECT_EQ(ads.appId(), "app-1");
  EXPECT_TRUE(ads.consent().granted);
  EXPECT_TRUE(ads.consent().dataRestricted);
  // This flag was not set, so it must stay false and not follow dataRestricted.
  EXPECT_FALSE(ads.consent().ageRestricted);
  EXPECT_EQ(ads.consent().flags.at("gdpr"), "1");
  // The second load replaces the unit id of the first, while both still count as calls below.
  EXPECT_EQ(ads.unitId(AdFormat::Rewarded), "unit-r2");
  EXPECT_EQ(ads.countCalls("load Rewarded"), 2u);
  EXPECT_EQ(ads.countCalls("show Rewarded"), 1u);
  EXPECT_EQ(ads.calls().front(), "initialize app-1");
  // Index 2 is the third call made, after initialize and setDataRestricted; the flags follow the
  // name as key=value pairs.
  EXPECT_EQ(ads.calls()[2], "setConsentFlags gdpr=1 gdpr_consent_available=true");
}

TEST(ScriptedAds, BannerShowsAndHidesAtItsPlace) {
  ScriptedAds ads;
  ads.show(AdFormat::Banner);
  EXPECT_FALSE(ads.bannerShown()) << "nothing loaded yet";
  ads.setBannerPosition(BannerPosition::Top);
  ads.load(AdFormat::Banner, "b");
  ads.show(AdFormat::Banner);
  EXPECT_TRUE(ads.bannerShown());
  EXPECT_EQ(ads.bannerPosition(), BannerPosition::Top);
  EXPECT_TRUE(ads.isLoaded(AdFormat::Banner)) << "a banner is not used up";
  ads.hide(AdFormat::Banner);
  EXPECT_FALSE(ads.bannerShown());
  // Read only here, so it covers the refused first show, the real show and the hide together.
  EXPECT_TRUE(ads.takeFocusChanges().empty()) << "a banner never takes the focus";
}

// --- Desktop advertising -----------------------------------------------------------------------------

// Ticks whole frames until the overlay ends; returns how many it took (or `limit`).
int framesUntilClosed(DesktopAds& ads, int limit) {
  // The check follows the tick and counting starts at 1, so the result includes the frame that
  // ended the overlay: five seconds give 150, not 149.
  for (int frame = 1; frame <= limit; ++frame) {
    ads.tick(kFrame);
    if (!ads.showing()) return frame;
  }
  // The same number comes back when the overlay ends exactly on the limit, so a caller that must
  // tell the two apart also asks showing().
  return limit;
}

TEST(DesktopAds, RewardedPaysOnlyWhenWatchedToTheEnd) {
  DesktopAds ads;
  ads.load(AdFormat::Rewarded, "r");
  ads.show(AdFormat::Rewarded);
  EXPECT_TRUE(ads.showing());
  EXPECT_EQ(ads.showingFormat(), AdFormat::Rewarded);
  EXPECT_EQ(names(ads.takeEvents()), "Loaded Opened");
  EXPECT_EQ(ads.takeFocusChanges(), std::vector<FocusChange>{FocusChange::Lost});

  // 149 frames are about 4.97 s of the five, so the loop stops at its limit with the overlay still
  // open. The single tick below completes frame 150.
  EXPECT_EQ(framesUntilClosed(ads, 149), 149);
  EXPECT_TRUE(ads.showing()) << "one frame short of five seconds";
  // Loaded and Opened were taken above, so an empty queue here means the 149 ticks added nothing.
  EXPECT_TRUE(ads.takeEvents().empty());
  ads.tick(kFrame);
  EXPECT_FALSE(ads.showing());
  // One tick queues both events, the reward ahead of the close.
  EXPECT_EQ(names(ads.takeEvents()), "Rewarded Closed");
  EXPECT_EQ(ads.takeFocusChanges(), std::vector<FocusChange>{FocusChange::Regained});
}

TEST(DesktopAds, ClosingEarlyPaysNothing) {
  DesktopAds ads;
  ads.load(AdFormat::Rewarded, "r");
  ads.show(AdFormat::Rewarded);
  // Used only to let 60 frames pass, which is 2 s and leaves 3 s of the five.
  framesUntilClosed(ads, 60);
  // 1/30 has no exact binary form, so sixty steps need not add up to exactly 2; hence the
  // tolerance.
  EXPECT_NEAR(ads.remaining(), 3.0, 1e-9);
  ads.close();
  EXPECT_FALSE(ads.showing());
  EXPECT_EQ(names(ads.takeEvents()), "Loaded Opened Closed");
  EXPECT_EQ(ads.takeFocusChanges(), (std::vector{FocusChange::Lost, FocusChange::Regained}));
  // Ten seconds is twice the watch time, so a countdown left running after the close would be sure
  // to end in this tick.
  ads.tick(10);
  EXPECT_TRUE(ads.takeEvents().empty()) << "a closed overlay pays nothing later";
}

TEST(DesktopAds, InterstitialEndsByItselfWithoutReward) {
  // Interstitials are off unless asked for; the last test of this group covers that default.
  DesktopAds ads({.interstitials = true});
  ads.load(AdFormat::Interstitial, "i");
  ads.show(AdFormat::Interstitial);
  // The limit lies far above 150, so this result can only mean that the overlay ended by itself.
  EXPECT_EQ(framesUntilClosed(ads, 1000), 150);
  EXPECT_EQ(names(ads.takeEvents()), "Loaded Opened Closed");
}

TEST(DesktopAds, ShowNeedsALoadedAdAndAFreeScreen) {
  // A watch time of 1 s shortens the overlay, and the last line of the test checks that the
  // interstitial follows it.
  DesktopAds ads({.watchSeconds = 1.0, .interstitials = true});
  ads.show(AdFormat::Rewarded);
  EXPECT_FALSE(ads.showing());
  ads.load(AdFormat::Rewarded, "r");
  ads.load(AdFormat::Interstitial, "i");
  ads.show(AdFormat::Interstitial);
  ads.show(AdFormat::Rewarded);
  EXPECT_EQ(ads.showingFormat(), AdFormat::Interstitial);
  EXPECT_TRUE(ads.isLoaded(AdFormat::Rewarded)) << "the refused show keeps its ad";
  auto events = ads.takeEvents();
  // In order: the show with nothing loaded, the two loads, the interstitial opening, and the
  // rewarded show refused while it is up.
  EXPECT_EQ(names(events), "FailedToShow Loaded Loaded Opened FailedToShow");
  EXPECT_EQ(events.front().message, "not loaded");
  EXPECT_EQ(events.back().message, "another advertisement is showing");
  // 1.0 s at 30 frames a second gives 30, well under the limit of 100.
  EXPECT_EQ(framesUntilClosed(ads, 100), 30);
}

// With interstitials off, the load still succeeds and the refusal comes at the show, as an event
// with its own message, so a caller waiting for an answer to its show gets one.
TEST(DesktopAds, ABuildWithoutInterstitialsShowsNoOverlayAndKeepsTheFocus) {
  DesktopAds ads;
  EXPECT_FALSE(ads.showsInterstitials());
  ads.load(AdFormat::Interstitial, "i");
  ads.show(AdFormat::Interstitial);
  EXPECT_FALSE(ads.showing());
  EXPECT_FALSE(ads.fullScreenShowing());
  // A Lost here would have no overlay behind it whose end could bring the focus back.
  EXPECT_TRUE(ads.takeFocusChanges().empty());
  const auto events = ads.takeEvents();
  EXPECT_EQ(names(events), "Loaded FailedToShow");
  EXPECT_EQ(events.back().message, "interstitials are off in this build");
}

// --- Analytics ---------------------------------------------------------------------------------------

class DesktopAnalyticsTest : public ::testing::Test {
 protected:
  // Members are built from top to bottom and destroyed in reverse, so the folder exists before
  // analytics gets its path and outlives it.
  TempDir folder;
  Log log;
  // The "data" folder does not exist yet, so the first allowed event also has to create it.
  DesktopAnalytics analytics{{.dataFolder = fs::path(folder.path()) / "data"}, log};

  // Makes three calls, two events and one user property, so a run that is allowed adds three lines
  // to the file. The parameters cover an int, a text and a float.
  void logSome() {
    analytics.logEvent("PelmoScore", {{"Score", 2}});
    analytics.logEvent(std::string(AnalyticsNames::kLevelUp),
                       {{std::string(AnalyticsNames::kLevel), 5},
                        {std::string(AnalyticsNames::kCharacter), "mrspoon"},
                        {"hit_accuracy", 3.14f}});
    analytics.setUserProperty(std::string(AnalyticsNames::kSignUpMethod), "email");
  }
};

// Consent and the collection switch are separate gates. The first half has no consent; the second
// has consent but collection off. The check is that the file does not exist, so even an empty one
// would fail.
TEST_F(DesktopAnalyticsTest, WritesNothingBeforeConsent) {
  logSome();
  analytics.setUserId("uber_user_510");
  EXPECT_FALSE(fs::exists(analytics.filePath()));
  analytics.setConsent(true);
  analytics.setCollectionEnabled(false);
  logSome();
  EXPECT_FALSE(fs::exists(analytics.filePath())) << "the app's switch off also stops writing";
}

TEST_F(DesktopAnalyticsTest, WritesOneJsonLinePerCallAfterConsent) {
  logSome();
  analytics.setConsent(true);
  logSome();
  analytics.logEvent("progress", {{"percent", 0.4f}});
  analytics.setConsent(false);
  logSome();

  auto lines = readLines(analytics.filePath());
  // Only the second logSome falls inside consent: its three lines and the progress event make
  // four. Calls made without consent are dropped and not kept for later, or they would turn up
  // here.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], R"({"event":"PelmoScore","params":{"Score":2}})");
  // The float 3.14f is written as the double it widens to, which is why the digits run on.
  // Parameters keep the order in which they were passed.
  EXPECT_EQ(
      lines[1],
      R"({"event":"level_up","params":{"level":5,"character":"mrspoon","hit_accuracy":3.140000104904175}})");
  EXPECT_EQ(lines[2], R"({"user_property":"sign_up_method","value":"email"})");
  EXPECT_EQ(lines[3], R"({"event":"progress","params":{"percent":0.4000000059604645}})");
  for (const auto& line : lines) EXPECT_TRUE(parseJson(line).ok()) << line;
}

TEST_F(DesktopAnalyticsTest, ResetDeletesWhatWasCollected) {
  analytics.setConsent(true);
  logSome();
  ASSERT_TRUE(fs::exists(analytics.filePath()));
  analytics.resetData();
  EXPECT_FALSE(fs::exists(analytics.filePath()));
  // Consent outlasts the reset: this event is written without a new setConsent, to a new file in
  // which it is the only line. Without parameters it still gets an empty params object.
  analytics.logEvent("login");
  EXPECT_EQ(readLines(analytics.filePath()), std::vector<std::string>{R"({"event":"login","params":{}})"});
}

TEST_F(DesktopAnalyticsTest, BrokenTextIsMendedAndAnUnwritableFolderIsLoggedOnce) {
  analytics.setConsent(true);
  // The byte 0xff never occurs in UTF-8, and 0xc3 opens a two-byte character that is cut short
  // here, so name and value each bring a different kind of broken text.
  analytics.logEvent("bad\xff", {{"k", std::string("\xc3")}});
  auto lines = readLines(analytics.filePath());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(parseJson(lines[0]).ok()) << lines[0];

  // A data folder under a plain file cannot be made.
  std::ofstream(fs::path(folder.path()) / "file") << "x";
  DesktopAnalytics blocked({.dataFolder = fs::path(folder.path()) / "file" / "data"}, log);
  blocked.setConsent(true);
  blocked.logEvent("a");
  blocked.logEvent("b");
  // Both analytics objects share this log, so a single line shows that mending the text logged
  // nothing and that the second failed event stayed silent.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("analytics: cannot write"), std::string::npos);
}

TEST(ScriptedAnalytics, RecordsEveryCallAndWhichWereAllowed) {
  ScriptedAnalytics analytics;
  analytics.logEvent("early");
  analytics.setConsent(true);
  analytics.logEvent("PelmoScore", {{"Score", 2}});
  analytics.setUserId("uber_user_510");
  analytics.setSessionTimeout(1800);
  // Events made before consent are recorded too, only marked as not allowed. setConsent is not
  // itself among the calls: two events, the user id and the timeout make four.
  ASSERT_EQ(analytics.calls().size(), 4u);
  EXPECT_FALSE(analytics.calls()[0].allowed);
  EXPECT_EQ(analytics.calls()[2].value, "uber_user_510");
  EXPECT_EQ(analytics.calls()[3].seconds, 1800);
  auto events = analytics.allowedEvents();
  // "early" came before consent, and the user id and timeout are no events, which leaves one.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "PelmoScore");
  EXPECT_EQ(events[0].params, (AnalyticsParams{{"Score", 2}}));
}

// --- Toast -------------------------------------------------------------------------------------------

TEST(OverlayToast, LastsOneSecondOfUnscaledTime) {
  // Each pair is a step and the tick on which the toast must go. With 0.3 it still shows after
  // three ticks (0.9 s) and goes on the fourth. Ten steps of 0.1 add up to slightly less than 1 in
  // a double, yet the tenth must end it.
  const std::pair<double, int> cases[] = {{1.0 / 30, 30}, {1.0 / 60, 60}, {0.1, 10}, {0.3, 4}};
  for (auto [dt, frames] : cases) {
    SCOPED_TRACE(dt);
    OverlayToast toast;
    EXPECT_FALSE(toast.visible());
    toast.show("Ads could not be loaded Please try again");
    // Starts at 1 to stop one tick short of the end.
    for (int i = 1; i < frames; ++i) toast.tick(dt);
    EXPECT_TRUE(toast.visible());
    EXPECT_EQ(toast.text(), "Ads could not be loaded Please try again");
    EXPECT_GT(toast.remaining(), 0);
    toast.tick(dt);
    EXPECT_FALSE(toast.visible());
    // Exactly zero, even where the last step overshoots, as four times 0.3 does.
    EXPECT_EQ(toast.remaining(), 0);
  }
}

TEST(OverlayToast, ANewTextReplacesTheOldAndStartsAgain) {
  OverlayToast toast;
  toast.show("one");
  // Uses up two thirds of the second, so a text that did not start again would have about 0.33 s
  // left.
  for (int i = 0; i < 20; ++i) toast.tick(kFrame);
  toast.show("two");
  EXPECT_DOUBLE_EQ(toast.remaining(), kToastSeconds);
  EXPECT_EQ(toast.text(), "two");
  EXPECT_EQ(toast.history(), (std::vector<std::string>{"one", "two"}));
}

// --- Share and open -----------------------------------------------------------------------------------

const char* const kRefusedUrls[] = {
    "file:///etc/passwd", "ftp://example.org/", "javascript:alert(1)", "-h", "http://a\nb", "", "xdg-open"};

TEST(ScriptedShare, RecordsSharesAndAddresses) {
  ScriptedShare share;
  share.shareText({.text = "link", .subject = "Skerryrun", .title = "Share Via"});
  EXPECT_TRUE(share.openUrl("https://example.org/x"));
  // The list mixes other schemes, a leading dash that a program could take for an option, an
  // address broken by a newline, an empty string and a bare word.
  for (const char* url : kRefusedUrls) EXPECT_FALSE(share.openUrl(url)) << url;
  ASSERT_EQ(share.shares().size(), 1u);
  EXPECT_EQ(share.shares()[0].subject, "Skerryrun");
  // Refused addresses are recorded as well: one accepted and seven refused make eight.
  EXPECT_EQ(share.openedUrls().size(), 1u + std::size(kRefusedUrls));
}

TEST(DesktopShare, CopiesThroughTheFrontEndOrLogs) {
  Log log;
  std::string clipboard;
  // The callback writes to clipboard by reference, so that string is declared first and outlives
  // the share.
  DesktopShare withClipboard(log, {.copyToClipboard = [&](const std::string& t) { clipboard = t; }});
  withClipboard.shareText({.text = "the link", .subject = "Skerryrun"});
  EXPECT_EQ(clipboard, "the link");
  // With a callback the text goes there and nowhere else; the share below has none and writes the
  // log line instead.
  EXPECT_TRUE(log.lines().empty());
  DesktopShare plain(log);
  plain.shareText({.text = "the link"});
  EXPECT_TRUE(log.contains("share: the link"));
}

TEST(DesktopShare, OpensOnlyWebAddressesAsOneArgument) {
  TempDir folder;
  fs::path out = fs::path(folder.path()) / "args";
  fs::path opener = fs::path(folder.path()) / "opener.sh";
  {
    std::ofstream script(opener);
    script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out.string() << ".tmp'\nmv '" << out.string()
           << ".tmp' '" << out.string() << "'\n";
  }
  // The block above closes the script first, since Linux refuses to run a file that is still open
  // for writing. Running it also needs the execute bit set here.
  fs::permissions(opener, fs::perms::owner_all);
  Log log;
  DesktopShare share(log, {.opener = opener.string()});
  for (const char* url : kRefusedUrls) EXPECT_FALSE(share.openUrl(url)) << url;
  EXPECT_FALSE(fs::exists(out));

  // Were a shell involved, this would make the file "owned".
  const fs::path owned = fs::path(folder.path()) / "owned";
  // A shell would split this at the space and the semicolon, and would run the $(...) part. Handed
  // over as one argument, the text arrives unchanged.
  const std::string url =
      "https://example.org/a b?x=1;touch '" + owned.string() + "'&y=$(touch " + owned.string() + ")\"";
  // Fatal, as without a started opener the loop below would wait its full ten seconds for nothing.
  ASSERT_TRUE(share.openUrl(url));
  // The opener runs as its own process; wait for it with a bound.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(out) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::ifstream in(out);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The count of 1 shows that the space did not split the address.
  EXPECT_EQ(got, "1|" + url);
  EXPECT_FALSE(fs::exists(owned));

  // A bare name that matches no program makes openUrl return false, so the caller learns of the
  // failed start from the call itself.
  DesktopShare missing(log, {.opener = "sk-no-such-opener"});
  EXPECT_FALSE(missing.openUrl("https://example.org/"));
  EXPECT_TRUE(log.contains("open url: sk-no-such-opener not found"));
}

// --- App control -------------------------------------------------------------------------------------

TEST(AppControlState, KeepsQuitAndFrameRate) {
  AppControlState app;
  EXPECT_FALSE(app.quitRequested());
  EXPECT_EQ(app.targetFrameRate(), kDefaultFrameRate);
  app.setTargetFrameRate(60);
  EXPECT_EQ(app.targetFrameRate(), 60);
  // Zero means a return to the default, not a rate of no frames.
  app.setTargetFrameRate(0);
  EXPECT_EQ(app.targetFrameRate(), kDefaultFrameRate);
  // Only records a request that is read back; the call returns and the process goes on.
  app.quit();
  EXPECT_TRUE(app.quitRequested());
}

}  // namespace
}  // namespace sk::platform
