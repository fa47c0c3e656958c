// The outside services the game talks to: advertising, analytics, toasts, sharing and the app itself.
// Each is an interface; the stand-ins here are ours. Scripted ones serve the tests (they succeed, fail
// or close early on demand and record every call); desktop ones serve the desktop front end, which
// draws their state as overlays. All of them run on the main thread: events wait in a queue until the
// engine takes them once per frame.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace sk::platform {

class Log;

// ---------------------------------------------------------------------------------------------------
// Advertising

enum class AdFormat { Interstitial, Rewarded, Banner };
inline constexpr std::size_t kAdFormatCount = 3;
std::string_view adFormatName(AdFormat format);

enum class AdEventKind { Loaded, FailedToLoad, Opened, FailedToShow, Rewarded, Closed, LeftApplication };
std::string_view adEventName(AdEventKind kind);

enum class BannerPosition { Top, Bottom };

struct AdReward {
  std::string type = "reward";
  double amount = 1;
};

struct AdEvent {
  AdEventKind kind = AdEventKind::Loaded;
  AdFormat format = AdFormat::Interstitial;
  std::string message;  // the reason of a failure; empty otherwise
  AdReward reward;      // meaningful for Rewarded only
};

enum class FocusChange { Lost, Regained };

// What the game told the SDK about consent; kept until changed.
struct AdConsent {
  bool granted = false;                      // personalised advertising allowed
  bool ageRestricted = false;                // treat the viewer as under age
  bool dataRestricted = false;               // a partner restricts its data collection
  std::map<std::string, std::string> flags;  // free-form consent flags for mediation partners
};

class Advertising {
 public:
  virtual ~Advertising() = default;

  virtual void initialize(const std::string& appId) = 0;
  virtual void setConsent(bool granted) = 0;
  virtual void setAgeRestricted(bool restricted) = 0;
  virtual void setDataRestricted(bool restricted) = 0;
  virtual void setConsentFlags(const std::map<std::string, std::string>& flags) = 0;

  // Starts loading one advertisement for the ad unit, replacing the one of that format held so far.
  virtual void load(AdFormat format, const std::string& unitId) = 0;
  virtual bool isLoaded(AdFormat format) const = 0;
  // A shown interstitial or rewarded advertisement is used up: load again before the next show.
  // Showing one that is not loaded gives FailedToShow.
  virtual void show(AdFormat format) = 0;
  // Hides the banner; other formats close themselves.
  virtual void hide(AdFormat format) = 0;
  virtual void setBannerPosition(BannerPosition position) = 0;

  // Events since the last call, oldest first.
  virtual std::vector<AdEvent> takeEvents() = 0;
  // Focus changes since the last call: a full-screen advertisement takes the focus while it shows.
  virtual std::vector<FocusChange> takeFocusChanges() { return {}; }
  // Moves the stand-ins' own timing on, in unscaled seconds; a real SDK times itself.
  virtual void tick(double /*unscaledSeconds*/) {}
  // A full-screen advertisement is on screen: game time stands still and the game gets no input.
  virtual bool fullScreenShowing() const = 0;
  // Whether this build shows interstitials at all (a build setting); without them nothing is loaded.
  virtual bool showsInterstitials() const { return true; }
};

// State and bookkeeping the two stand-ins share. Every call is recorded as a line such as
// "load Rewarded unit-1", "show Banner" or "setConsent true", for tests and the debug view.
class AdStandIn : public Advertising {
 public:
  void initialize(const std::string& appId) override;
  void setConsent(bool granted) override;
  void setAgeRestricted(bool restricted) override;
  void setDataRestricted(bool restricted) override;
  void setConsentFlags(const std::map<std::string, std::string>& flags) override;
  bool isLoaded(AdFormat format) const override { return loaded_[index(format)]; }
  void hide(AdFormat format) override;
  void setBannerPosition(BannerPosition position) override;
  std::vector<AdEvent> takeEvents() override;
  std::vector<FocusChange> takeFocusChanges() override;

  const std::string& appId() const { return appId_; }
  const AdConsent& consent() const { return consent_; }
  const std::string& unitId(AdFormat format) const { return units_[index(format)]; }
  bool bannerShown() const { return bannerShown_; }
  BannerPosition bannerPosition() const { return bannerPosition_; }
  const std::vector<std::string>& calls() const { return calls_; }
  // Calls recorded so far that start with `prefix` ("show Rewarded" counts the rewarded shows).
  std::size_t countCalls(std::string_view prefix) const;
  // Puts any event in the queue, as the SDK would (e.g. LeftApplication).
  void push(AdEvent event);

 protected:
  static std::size_t index(AdFormat format) { return static_cast<std::size_t>(format); }
  void record(std::string call) { calls_.push_back(std::move(call)); }
  // Shared steps of load and show. A load that does not fill fails with `failure`.
  void loaded(AdFormat format, const std::string& unitId, bool filled, const std::string& failure);
  // Takes the loaded advertisement for a show (a banner stays loaded); false, with FailedToShow, when
  // there is none or `busy` (another one is on screen).
  bool takeLoaded(AdFormat format, bool busy);
  // An advertisement on screen takes the focus while it shows.
  void opened(AdFormat format, bool takesFocus = true);
  void rewarded(AdFormat format, const AdReward& reward);
  void closed(AdFormat format, bool takesFocus = true);
  void showBanner() { bannerShown_ = true; }
  void expire(AdFormat format) { loaded_[index(format)] = false; }

 private:
  std::string appId_;
  AdConsent consent_;
  std::array<bool, kAdFormatCount> loaded_{};
  std::array<std::string, kAdFormatCount> units_;
  bool bannerShown_ = false;
  BannerPosition bannerPosition_ = BannerPosition::Bottom;
  std::vector<AdEvent> events_;
  std::vector<FocusChange> focus_;
  std::vector<std::string> calls_;
};

// How a scripted format behaves.
enum class AdScript {
  Succeed,      // loads; a show opens, pays (rewarded format) and closes at once, focus untouched
  FailToLoad,   // every load fails with "no fill"
  CloseEarly,   // loads; a show opens and closes at once without paying, focus untouched
  PayOnDemand,  // loads; a show opens and stays open until the test calls pay() and/or close()
};

class ScriptedAds final : public AdStandIn {
 public:
  // Applies from the next load on; FailToLoad also lets an advertisement already loaded expire.
  void script(AdFormat format, AdScript script);
  void setReward(AdReward reward) { reward_ = std::move(reward); }

  void load(AdFormat format, const std::string& unitId) override;
  void show(AdFormat format) override;

  // For PayOnDemand: the open advertisement reports its reward, then (close) its end.
  void pay(AdFormat format = AdFormat::Rewarded);
  void close(AdFormat format = AdFormat::Rewarded);
  bool isShowing(AdFormat format) const { return showing_[index(format)]; }
  bool fullScreenShowing() const override;
  // Builds without interstitials: the director asks for none and loads none.
  void setShowsInterstitials(bool on) { interstitials_ = on; }
  bool showsInterstitials() const override { return interstitials_; }

 private:
  std::array<AdScript, kAdFormatCount> scripts_{};
  bool interstitials_ = true;
  std::array<bool, kAdFormatCount> showing_{};
  std::array<bool, kAdFormatCount> paid_{};
  AdReward reward_;
};

struct DesktopAdsDef {
  double watchSeconds = 5.0;  // unscaled time an overlay runs before it ends by itself
  AdReward reward;
  bool interstitials = false;  // a build setting: the desktop shows no interstitials by default
};

// Loads always fill. A shown interstitial or rewarded advertisement is a full-screen overlay with a
// countdown on unscaled time: watched to the end it closes itself (a rewarded one pays first); closed
// early it pays nothing. The banner is a flag and a position for the front end to draw.
class DesktopAds final : public AdStandIn {
 public:
  explicit DesktopAds(DesktopAdsDef def = {}) : def_(std::move(def)) {}

  void load(AdFormat format, const std::string& unitId) override;
  void show(AdFormat format) override;
  void tick(double unscaledSeconds) override;

  // The viewer closes the overlay before the end.
  void close();
  bool showing() const { return showing_; }
  bool fullScreenShowing() const override { return showing_; }
  bool showsInterstitials() const override { return def_.interstitials; }
  AdFormat showingFormat() const { return showingFormat_; }
  double remaining() const { return remaining_; }

 private:
  void finish(bool paid);

  DesktopAdsDef def_;
  bool showing_ = false;
  AdFormat showingFormat_ = AdFormat::Interstitial;
  double remaining_ = 0;
};

// ---------------------------------------------------------------------------------------------------
// Analytics

using AnalyticsValue = std::variant<int, float, std::string>;
// In the caller's order, which is kept.
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

// The common names analytics platforms define for standard events, parameters and user properties.
struct AnalyticsNames {
  static constexpr std::string_view kLogin = "login";
  static constexpr std::string_view kPostScore = "post_score";
  static constexpr std::string_view kJoinGroup = "join_group";
  static constexpr std::string_view kLevelUp = "level_up";
  static constexpr std::string_view kScore = "score";
  static constexpr std::string_view kGroupId = "group_id";
  static constexpr std::string_view kLevel = "level";
  static constexpr std::string_view kCharacter = "character";
  static constexpr std::string_view kSignUpMethod = "sign_up_method";
};

// Events carry only what the caller passes: no device, user or network identity is added.
class Analytics {
 public:
  virtual ~Analytics() = default;
  // The user's own opt-in; nothing is collected before it is given. Where it is stored is not our concern.
  virtual void setConsent(bool granted) = 0;
  // The app's switch for collection (on by default); it never stands in for the user's consent.
  virtual void setCollectionEnabled(bool enabled) = 0;
  virtual void logEvent(const std::string& name, const AnalyticsParams& params = {}) = 0;
  virtual void setUserProperty(const std::string& name, const std::string& value) = 0;
  virtual void setUserId(const std::string& id) = 0;
  virtual void setMinimumSessionDuration(double seconds) = 0;
  virtual void setSessionTimeout(double seconds) = 0;
  // Forgets everything collected so far.
  virtual void resetData() = 0;
};

struct AnalyticsCall {
  enum class Kind { Event, UserProperty, UserId, MinimumSessionDuration, SessionTimeout, Reset };
  Kind kind = Kind::Event;
  std::string name;  // event or property name
  AnalyticsParams params;
  std::string value;     // property value or user id
  double seconds = 0;    // session settings
  bool allowed = false;  // consent and collection were both on at the time
};

// Records every call, allowed or not; `allowed` tells which a real SDK would have kept.
class ScriptedAnalytics final : public Analytics {
 public:
  void setConsent(bool granted) override { consent_ = granted; }
  void setCollectionEnabled(bool enabled) override { collection_ = enabled; }
  void logEvent(const std::string& name, const AnalyticsParams& params = {}) override;
  void setUserProperty(const std::string& name, const std::string& value) override;
  void setUserId(const std::string& id) override;
  void setMinimumSessionDuration(double seconds) override;
  void setSessionTimeout(double seconds) override;
  void resetData() override;

  bool consent() const { return consent_; }
  bool collectionEnabled() const { return collection_; }
  const std::vector<AnalyticsCall>& calls() const { return calls_; }
  // The events a real SDK would have collected, in order.
  std::vector<AnalyticsCall> allowedEvents() const;

 private:
  void add(AnalyticsCall call);

  bool consent_ = false;
  bool collection_ = true;
  std::vector<AnalyticsCall> calls_;
};

struct DesktopAnalyticsDef {
  std::filesystem::path dataFolder;
  std::string fileName = "analytics.jsonl";
};

// Writes one JSON object per line, only while consent and collection are both on:
//   {"event":"progress","params":{"percent":0.4000000059604645}}
//   {"user_property":"sign_up_method","value":"email"}
//   {"user_id":"uber_user_510"}
// Session settings are kept, not written. resetData() deletes the file.
class DesktopAnalytics final : public Analytics {
 public:
  DesktopAnalytics(DesktopAnalyticsDef def, Log& log);

  void setConsent(bool granted) override { consent_ = granted; }
  void setCollectionEnabled(bool enabled) override { collection_ = enabled; }
  void logEvent(const std::string& name, const AnalyticsParams& params = {}) override;
  void setUserProperty(const std::string& name, const std::string& value) override;
  void setUserId(const std::string& id) override;
  void setMinimumSessionDuration(double seconds) override { minimumSession_ = seconds; }
  void setSessionTimeout(double seconds) override { sessionTimeout_ = seconds; }
  void resetData() override;

  std::filesystem::path filePath() const { return def_.dataFolder / def_.fileName; }
  bool collecting() const { return consent_ && collection_; }

 private:
  void writeLine(const std::string& line);

  DesktopAnalyticsDef def_;
  Log& log_;
  bool consent_ = false;
  bool collection_ = true;
  bool writeFailed_ = false;  // the failure was logged once
  double minimumSession_ = 10;
  double sessionTimeout_ = 1800;
};

// ---------------------------------------------------------------------------------------------------
// Toast: a short text over the game for one second of unscaled time

inline constexpr double kToastSeconds = 1.0;

class Toast {
 public:
  virtual ~Toast() = default;
  // Replaces any toast on screen and starts its second again.
  virtual void show(const std::string& text) = 0;
  virtual void tick(double unscaledSeconds) = 0;
  virtual bool visible() const = 0;
  virtual const std::string& text() const = 0;
  virtual double remaining() const = 0;
};

// The one toast model: the desktop front end draws it, tests read it.
class OverlayToast final : public Toast {
 public:
  void show(const std::string& text) override;
  void tick(double unscaledSeconds) override;
  bool visible() const override { return remaining_ > 0; }
  const std::string& text() const override { return text_; }
  double remaining() const override { return remaining_; }
  // Every text shown so far, in order.
  const std::vector<std::string>& history() const { return history_; }

 private:
  std::string text_;
  double remaining_ = 0;
  std::vector<std::string> history_;
};

// ---------------------------------------------------------------------------------------------------
// Sharing and opening addresses

struct ShareDef {
  std::string text;
  std::string subject;
  std::string title;  // of the system's chooser, where there is one
};

// An address a share bridge hands on: http or https (see isWebAddress) without control characters.
bool isOpenableUrl(const std::string& url);

class ShareBridge {
 public:
  virtual ~ShareBridge() = default;
  virtual void shareText(const ShareDef& share) = 0;
  // Hands an http or https address to the system; false when refused or not handed on.
  virtual bool openUrl(const std::string& url) = 0;
};

class ScriptedShare final : public ShareBridge {
 public:
  void shareText(const ShareDef& share) override { shares_.push_back(share); }
  // Records every address; accepts the same ones the desktop does.
  bool openUrl(const std::string& url) override;
  const std::vector<ShareDef>& shares() const { return shares_; }
  const std::vector<std::string>& openedUrls() const { return urls_; }

 private:
  std::vector<ShareDef> shares_;
  std::vector<std::string> urls_;
};

struct DesktopShareDef {
  // Puts text on the clipboard; the front end provides it. Unset: the text goes to the log.
  std::function<void(const std::string&)> copyToClipboard;
  // Program that opens an address, found on PATH unless it holds a '/'. Started with the address as its
  // only argument, never through a shell.
  std::string opener = "xdg-open";
};

class DesktopShare final : public ShareBridge {
 public:
  DesktopShare(Log& log, DesktopShareDef def = {});
  void shareText(const ShareDef& share) override;
  bool openUrl(const std::string& url) override;

 private:
  Log& log_;
  DesktopShareDef def_;
};

// ---------------------------------------------------------------------------------------------------
// The app itself: the front end reads these after each frame.

inline constexpr int kDefaultFrameRate = -1;  // the platform's own rate

class AppControl {
 public:
  virtual ~AppControl() = default;
  virtual void quit() = 0;
  virtual bool quitRequested() const = 0;
  // A rate of 0 or less asks for the platform's default.
  virtual void setTargetFrameRate(int framesPerSecond) = 0;
  virtual int targetFrameRate() const = 0;
};

class AppControlState final : public AppControl {
 public:
  void quit() override { quit_ = true; }
  bool quitRequested() const override { return quit_; }
  void setTargetFrameRate(int framesPerSecond) override;
  int targetFrameRate() const override { return frameRate_; }

 private:
  bool quit_ = false;
  int frameRate_ = kDefaultFrameRate;
};

}  // namespace sk::platform
