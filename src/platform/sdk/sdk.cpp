#include "platform/sdk/sdk.h"

#include <algorithm>

#include "platform/web/web.h"

namespace sk::platform {

namespace {

// Below this a countdown counts as run out, so that n frames of 1/n s end a 1 s span exactly.
constexpr double kTimeEpsilon = 1e-9;

std::string boolText(bool b) { return b ? "true" : "false"; }

}  // namespace

std::string_view adFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial:
      return "Interstitial";
    case AdFormat::Rewarded:
      return "Rewarded";
    case AdFormat::Banner:
      return "Banner";
  }
  return "?";
}

std::string_view adEventName(AdEventKind kind) {
  switch (kind) {
    case AdEventKind::Loaded:
      return "Loaded";
    case AdEventKind::FailedToLoad:
      return "FailedToLoad";
    case AdEventKind::Opened:
      return "Opened";
    case AdEventKind::FailedToShow:
      return "FailedToShow";
    case AdEventKind::Rewarded:
      return "Rewarded";
    case AdEventKind::Closed:
      return "Closed";
    case AdEventKind::LeftApplication:
      return "LeftApplication";
  }
  return "?";
}

// --- AdStandIn ---------------------------------------------------------------------------------------

void AdStandIn::initialize(const std::string& appId) {
  record("initialize " + appId);
  appId_ = appId;
}

void AdStandIn::setConsent(bool granted) {
  record("setConsent " + boolText(granted));
  consent_.granted = granted;
}

void AdStandIn::setAgeRestricted(bool restricted) {
  record("setAgeRestricted " + boolText(restricted));
  consent_.ageRestricted = restricted;
}

void AdStandIn::setDataRestricted(bool restricted) {
  record("setDataRestricted " + boolText(restricted));
  consent_.dataRestricted = restricted;
}

// Merges into the stored flags instead of replacing them: after {a=1, b=2}, a call with {b=3}
// leaves a=1 and b=3. The map iterates in key order, so the recorded line does not depend on the
// order of insertion.
void AdStandIn::setConsentFlags(const std::map<std::string, std::string>& flags) {
  std::string line = "setConsentFlags";
  for (const auto& [key, value] : flags) line += " " + key + "=" + value;
  record(std::move(line));
  for (const auto& [key, value] : flags) consent_.flags[key] = value;
}

void AdStandIn::hide(AdFormat format) {
  record("hide " + std::string(adFormatName(format)));
  // Only the shown flag drops; the banner stays loaded, so a later show needs no new load.
  if (format == AdFormat::Banner) bannerShown_ = false;
}

void AdStandIn::setBannerPosition(BannerPosition position) {
  record(position == BannerPosition::Top ? "setBannerPosition Top" : "setBannerPosition Bottom");
  bannerPosition_ = position;
}

std::vector<AdEvent> AdStandIn::takeEvents() { return std::exchange(events_, {}); }

std::vector<FocusChange> AdStandIn::takeFocusChanges() { return std::exchange(focus_, {}); }

// A plain text prefix, not a word match: "load Rewarded unit-1" also counts a load of unit-10.
std::size_t AdStandIn::countCalls(std::string_view prefix) const {
  return static_cast<std::size_t>(std::count_if(
      calls_.begin(), calls_.end(), [prefix](const std::string& c) { return c.starts_with(prefix); }));
}

void AdStandIn::push(AdEvent event) { events_.push_back(std::move(event)); }

void AdStandIn::loaded(AdFormat format, const std::string& unitId, bool filled, const std::string& failure) {
  record("load " + std::string(adFormatName(format)) + " " + unitId);
  units_[index(format)] = unitId;
  // A failed load also clears an advertisement held from an earlier load of this format.
  loaded_[index(format)] = filled;
  if (filled) {
    push({.kind = AdEventKind::Loaded, .format = format});
  } else {
    push({.kind = AdEventKind::FailedToLoad, .format = format, .message = failure});
  }
}

bool AdStandIn::takeLoaded(AdFormat format, bool busy) {
  record("show " + std::string(adFormatName(format)));
  // Busy is tested first and a refusal returns before the loaded flag is touched, so an
  // advertisement refused because another is showing can still be shown later.
  const char* failure = busy                      ? "another advertisement is showing"
                        : !loaded_[index(format)] ? "not loaded"
                                                  : nullptr;
  if (failure != nullptr) {
    push({.kind = AdEventKind::FailedToShow, .format = format, .message = failure});
    return false;
  }
  if (format != AdFormat::Banner) loaded_[index(format)] = false;
  return true;
}

// Pass the same takesFocus here and to the matching closed(), or the Lost and Regained entries no
// longer pair up.
void AdStandIn::opened(AdFormat format, bool takesFocus) {
  push({.kind = AdEventKind::Opened, .format = format});
  if (takesFocus) focus_.push_back(FocusChange::Lost);
}

void AdStandIn::rewarded(AdFormat format, const AdReward& reward) {
  push({.kind = AdEventKind::Rewarded, .format = format, .reward = reward});
}

void AdStandIn::closed(AdFormat format, bool takesFocus) {
  push({.kind = AdEventKind::Closed, .format = format});
  if (takesFocus) focus_.push_back(FocusChange::Regained);
}

// --- ScriptedAds -------------------------------------------------------------------------------------

void ScriptedAds::script(AdFormat format, AdScript script) {
  scripts_[index(format)] = script;
  // Clears the loaded flag without queueing an event; the next show then reports "not loaded".
  if (script == AdScript::FailToLoad) expire(format);
}

void ScriptedAds::load(AdFormat format, const std::string& unitId) {
  loaded(format, unitId, scripts_[index(format)] != AdScript::FailToLoad, "no fill");
}

void ScriptedAds::show(AdFormat format) {
  if (format == AdFormat::Banner) {
    if (takeLoaded(format, false)) showBanner();
    return;
  }
  // A banner returns above and never sets its entry, so it cannot block a full-screen show.
  bool busy = std::any_of(showing_.begin(), showing_.end(), [](bool s) { return s; });
  if (!takeLoaded(format, busy)) return;
  // One that opens and closes within this call was never on screen for a frame: no focus change.
  const AdScript script = scripts_[index(format)];
  opened(format, script == AdScript::PayOnDemand);
  switch (script) {
    case AdScript::Succeed:
      // A rewarded show queues Opened, Rewarded, Closed in that order; an interstitial queues only
      // Opened and Closed.
      if (format == AdFormat::Rewarded) rewarded(format, reward_);
      closed(format, false);
      break;
    case AdScript::CloseEarly:
      closed(format, false);
      break;
    case AdScript::PayOnDemand:
      showing_[index(format)] = true;
      // Re-arms pay() for this show; otherwise the second rewarded show would never pay.
      paid_[index(format)] = false;
      break;
    case AdScript::FailToLoad:
      break;  // never loaded, so never here
  }
}

bool ScriptedAds::fullScreenShowing() const {
  return showing_[index(AdFormat::Interstitial)] || showing_[index(AdFormat::Rewarded)];
}

void ScriptedAds::pay(AdFormat format) {
  record("pay " + std::string(adFormatName(format)));
  // One reward per show, as an SDK gives.
  if (!showing_[index(format)] || paid_[index(format)]) return;
  paid_[index(format)] = true;
  rewarded(format, reward_);
}

void ScriptedAds::close(AdFormat format) {
  record("close " + std::string(adFormatName(format)));
  // A repeated close, or one with nothing open, is recorded but queues neither Closed nor
  // Regained.
  if (!showing_[index(format)]) return;
  showing_[index(format)] = false;
  closed(format);
}

// --- DesktopAds --------------------------------------------------------------------------------------

void DesktopAds::load(AdFormat format, const std::string& unitId) { loaded(format, unitId, true, ""); }

void DesktopAds::show(AdFormat format) {
  if (format == AdFormat::Banner) {
    if (takeLoaded(format, false)) showBanner();
    return;
  }
  // Tested before takeLoaded, which would otherwise use up a loaded interstitial. As takeLoaded is
  // also what records a show, this branch records its own line.
  if (format == AdFormat::Interstitial && !def_.interstitials) {
    record("show Interstitial");
    push({.kind = AdEventKind::FailedToShow, .format = format, .message = "interstitials are off in this build"});
    return;
  }
  if (!takeLoaded(format, showing_)) return;
  showing_ = true;
  showingFormat_ = format;
  remaining_ = def_.watchSeconds;
  opened(format);
}

void DesktopAds::tick(double unscaledSeconds) {
  if (!showing_) return;
  remaining_ -= unscaledSeconds;
  // With 5 seconds to watch and ticks of 0.5, the tenth tick ends the show. A single tick of 7
  // seconds ends it too, and just once, because finish clears showing_.
  if (remaining_ <= kTimeEpsilon) finish(showingFormat_ == AdFormat::Rewarded);
}

void DesktopAds::close() {
  record("close");
  if (showing_) finish(false);
}

// Shared end for a full watch and an early close. The reward is queued before Closed, so a reader
// of the queue knows of the payment by the time the advertisement ends.
void DesktopAds::finish(bool paid) {
  showing_ = false;
  remaining_ = 0;
  if (paid) rewarded(showingFormat_, def_.reward);
  closed(showingFormat_);
}

// --- Analytics recorder ------------------------------------------------------------------------------

void ScriptedAnalytics::add(AnalyticsCall call) {
  // Fixed at the moment of the call: consent given later does not turn earlier calls into allowed
  // ones.
  call.allowed = consent_ && collection_;
  calls_.push_back(std::move(call));
}

void ScriptedAnalytics::logEvent(const std::string& name, const AnalyticsParams& params) {
  add({.kind = AnalyticsCall::Kind::Event, .name = name, .params = params});
}

void ScriptedAnalytics::setUserProperty(const std::string& name, const std::string& value) {
  add({.kind = AnalyticsCall::Kind::UserProperty, .name = name, .value = value});
}

void ScriptedAnalytics::setUserId(const std::string& id) {
  add({.kind = AnalyticsCall::Kind::UserId, .value = id});
}

void ScriptedAnalytics::setMinimumSessionDuration(double seconds) {
  add({.kind = AnalyticsCall::Kind::MinimumSessionDuration, .seconds = seconds});
}

void ScriptedAnalytics::setSessionTimeout(double seconds) {
  add({.kind = AnalyticsCall::Kind::SessionTimeout, .seconds = seconds});
}

// Adds a Reset entry and leaves the earlier calls in place, so allowedEvents() still returns
// events from before the reset.
void ScriptedAnalytics::resetData() { add({.kind = AnalyticsCall::Kind::Reset}); }

std::vector<AnalyticsCall> ScriptedAnalytics::allowedEvents() const {
  std::vector<AnalyticsCall> out;
  for (const auto& c : calls_) {
    if (c.kind == AnalyticsCall::Kind::Event && c.allowed) out.push_back(c);
  }
  return out;
}

// --- Toast, share recorder, app control --------------------------------------------------------------

void OverlayToast::show(const std::string& text) {
  text_ = text;
  remaining_ = kToastSeconds;
  history_.push_back(text);
}

void OverlayToast::tick(double unscaledSeconds) {
  // Once run out, further ticks do nothing until the next show.
  if (remaining_ <= 0) return;
  remaining_ -= unscaledSeconds;
  if (remaining_ <= kTimeEpsilon) {
    // Set to exactly zero because visible() tests for more than zero: a rounding remainder such as
    // 5e-10 would keep an empty toast on screen.
    remaining_ = 0;
    text_.clear();
  }
}

bool isOpenableUrl(const std::string& url) {
  if (!isWebAddress(url)) return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    // Plain char may be signed; without the cast, UTF-8 bytes such as 0xC3 would be negative, fall
    // below 0x20 and be refused as control characters.
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
  });
}

bool ScriptedShare::openUrl(const std::string& url) {
  // Recorded before the check, so openedUrls() also holds refused addresses.
  urls_.push_back(url);
  return isOpenableUrl(url);
}

void AppControlState::setTargetFrameRate(int framesPerSecond) {
  // Both 0 and -5 are stored as kDefaultFrameRate, so a reader has one value to test for the
  // default.
  frameRate_ = framesPerSecond > 0 ? framesPerSecond : kDefaultFrameRate;
}

}  // namespace sk::platform
