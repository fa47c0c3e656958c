/*
 * Hands the player's stored consent to the analytics SDK, sets it up, and logs events with
 * constant values when a button action asks for one. On start the consent goes first, then the
 * user property, id and session limits. The event methods write a line to a text log in memory
 * before they call the SDK, and that log drops its oldest lines once it outgrows its limit. The
 * two consent functions need just the app, so they work without a UIHandler.
 */
#include "services/ui_handler.h"

#include "platform/core/app.h"
#include "platform/sdk/sdk.h"
#include "platform/store/store.h"
#include "run/keys.h"

namespace sk::services {

namespace p = sk::platform;
namespace keys = sk::run::keys;
using Names = p::AnalyticsNames;

void applyAnalyticsConsent(p::App& app) {
  // Exactly 1 grants consent; any other stored value, such as the 0 written for a refusal, is
  // passed on as a no.
  app.analytics().setConsent(keys::get(app.store(), keys::AnalyticsConsent) == 1);
}

void setAnalyticsConsent(p::App& app, bool granted) {
  keys::set(app.store(), keys::AnalyticsConsent, granted ? 1 : 0);
  // The answer is committed before the SDK hears of it, so that applyAnalyticsConsent finds the
  // same answer at the next start.
  app.store().commit();
  app.analytics().setConsent(granted);
}

void UIHandler::onStart() {
  // Must stay ahead of InitializeAnalytics, so that the SDK already has the player's answer when
  // the user id and properties reach it.
  applyAnalyticsConsent(app());
  // Our stand-ins depend on nothing that could be missing, so the check ends at once.
  dependencyStatus = DependencyStatus::Available;
  if (dependencyStatus == DependencyStatus::Available) {
    InitializeAnalytics();
  } else {
    // The enum's number is the index into EnumNames, so that array must keep the order of
    // DependencyStatus.
    app().log().write("Could not resolve all analytics dependencies: " +
                      std::string(p::EnumNames<DependencyStatus>::names[static_cast<std::size_t>(dependencyStatus)]));
  }
}

void UIHandler::InitializeAnalytics() {
  p::Analytics& a = app().analytics();
  DebugLog("Enabling data collection.");
  a.setCollectionEnabled(true);
  DebugLog("Set user properties.");
  a.setUserProperty(std::string(Names::kSignUpMethod), std::string(kSignUpProvider));
  a.setUserId(std::string(kUserId));
  a.setMinimumSessionDuration(10);
  a.setSessionTimeout(30 * 60);
  // Set last: analyticsInitialized() turns true once all the settings above have been handed over.
  analyticsInitialized_ = true;
}

void UIHandler::AnalyticsLogin() {
  DebugLog("Logging a login event.");
  app().analytics().logEvent(std::string(Names::kLogin));
}

void UIHandler::AnalyticsProgress() {
  DebugLog("Logging a progress event.");
  app().analytics().logEvent("progress", {{"percent", 0.4f}});
}

void UIHandler::customevent() {
  DebugLog("Custome Event");
  app().analytics().logEvent("PelmoScore", {{"Score", 2}});
}

void UIHandler::AnalyticsScore() {
  DebugLog("Logging a post-score event.");
  // The score sent is the constant 42, whatever the player reached in the game.
  app().analytics().logEvent(std::string(Names::kPostScore), {{std::string(Names::kScore), 42}});
}

void UIHandler::AnalyticsGroupJoin() {
  DebugLog("Logging a group join event.");
  app().analytics().logEvent(std::string(Names::kJoinGroup),
                             {{std::string(Names::kGroupId), std::string("spoon_welders")}});
}

void UIHandler::AnalyticsLevelUp() {
  DebugLog("Logging a level up event.");
  app().analytics().logEvent(std::string(Names::kLevelUp), {{std::string(Names::kLevel), 5},
                                                            {std::string(Names::kCharacter), std::string("mrspoon")},
                                                            {"hit_accuracy", 3.14f}});
}

void UIHandler::ResetAnalyticsData() {
  DebugLog("Reset analytics data.");
  app().analytics().resetData();
}

InstanceIdTask UIHandler::DisplayAnalyticsInstanceId() {
  // Our analytics add no identity of their own, so there is no instance id to fetch.
  InstanceIdTask task{.failed = true, .error = "this analytics platform keeps no app instance id"};
  // Cancelled is tested first, so a task with both flags set is logged as cancelled. The task
  // built above takes the failed branch and its error text ends up in the log line.
  if (task.cancelled) DebugLog("App instance ID fetch was canceled.");
  else if (task.failed) DebugLog("Encounted an error fetching app instance ID " + task.error);
  else DebugLog("App instance ID: " + task.id);
  return task;
}

void UIHandler::DebugLog(std::string s) {
  logText += s;
  logText += '\n';
  // Every line ends with "\n", so dropping whole lines always ends.
  while (logText.size() > kMaxLogSize) {
    // With 16390 characters and a first line of 20, newline included, one pass leaves 16370 and
    // the loop stops. A single line longer than the limit finally removes itself too and leaves
    // the log empty.
    const std::size_t nl = logText.find('\n');
    logText.erase(0, nl == std::string::npos ? logText.size() : nl + 1);
  }
}

void UIHandler::reflect(p::Reflect<UIHandler>& r) {
  r.field("logText", &UIHandler::logText)
      .field("dependencyStatus", &UIHandler::dependencyStatus)
      .field("analyticsInitialized", &UIHandler::analyticsInitialized_);
  // Bindings use these strings, so a renamed method must keep its string.
  // DisplayAnalyticsInstanceId is bound to showInstanceId, which drops the returned task.
  r.action("AnalyticsLogin", &UIHandler::AnalyticsLogin)
      .action("AnalyticsProgress", &UIHandler::AnalyticsProgress)
      .action("customevent", &UIHandler::customevent)
      .action("AnalyticsScore", &UIHandler::AnalyticsScore)
      .action("AnalyticsGroupJoin", &UIHandler::AnalyticsGroupJoin)
      .action("AnalyticsLevelUp", &UIHandler::AnalyticsLevelUp)
      .action("ResetAnalyticsData", &UIHandler::ResetAnalyticsData)
      .action("DisplayAnalyticsInstanceId", &UIHandler::showInstanceId)
      .action("DebugLog", &UIHandler::DebugLog);
}

}  // namespace sk::services
