// UIHandler: starts the analytics SDK and offers button actions that each log one event with fixed
// parameters, plus a bounded debug log of what it did. The SDK records nothing until the player has
// consented (settings, or the desktop's first-run question); withdrawing stops it again.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/named_enum.h"
#include "platform/core/reflect.h"

namespace sk::platform {
class App;
}

namespace sk::services {

enum class DependencyStatus { Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing, UnavailableOther };

// Applies the stored consent to the analytics SDK; a player who has not answered counts as a no.
void applyAnalyticsConsent(platform::App& app);
// Stores the answer and applies it at once.
void setAnalyticsConsent(platform::App& app, bool granted);

// What DisplayAnalyticsInstanceId's fetch ended with.
struct InstanceIdTask {
  bool cancelled = false;
  bool failed = false;
  std::string error;
  std::string id;
};

class UIHandler : public platform::Component {
 public:
  static constexpr std::size_t kMaxLogSize = 16382;
  static constexpr std::string_view kUserId = "uber_user_510";
  static constexpr std::string_view kSignUpProvider = "email";

  std::string logText;
  DependencyStatus dependencyStatus = DependencyStatus::UnavailableOther;

  void onStart() override;

  void AnalyticsLogin();
  void AnalyticsProgress();
  void customevent();
  void AnalyticsScore();
  void AnalyticsGroupJoin();
  void AnalyticsLevelUp();
  void ResetAnalyticsData();
  InstanceIdTask DisplayAnalyticsInstanceId();
  void DebugLog(std::string s);

  bool analyticsInitialized() const { return analyticsInitialized_; }
  static void reflect(platform::Reflect<UIHandler>& r);

 protected:
  void InitializeAnalytics();
  bool analyticsInitialized_ = false;

 private:
  void showInstanceId() { DisplayAnalyticsInstanceId(); }
};

}  // namespace sk::services

namespace sk::platform {
template <>
struct EnumNames<services::DependencyStatus> {
  static constexpr std::array<std::string_view, 5> names{"Available", "UnavailableDisabled", "UnavailableInvalid",
                                                         "UnavailableMissing", "UnavailableOther"};
};
}  // namespace sk::platform
