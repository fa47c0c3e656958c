// ShareAndRate: two button actions. Share hands the game's title and store link to the platform's
// share bridge (on the desktop: the clipboard, with a "Link copied" toast); Rate opens the same link
// with the system's URL opener.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace sk::platform {
class App;
}

namespace sk::services {

inline constexpr const char* kShareTitle = "Share Via";
inline constexpr const char* kLinkCopied = "Link copied";

// The build's store settings; tests may replace them before a ShareAndRate is created.
struct StoreLinks {
  std::string storeHost;    // e.g. "https://play.google.com"
  std::string packageName;  // the application package
  StoreLinks();
  // The store's details page of the game.
  std::string appLink() const { return storeHost + "/store/apps/details?id=" + packageName; }
};
StoreLinks& storeLinks(platform::App& app);

class ShareAndRate : public platform::Component {
 public:
  void onCreate() override;
  void Share();
  void Rate();

  const std::string& subject() const { return subject_; }
  const std::string& applink() const { return Applink_; }
  static void reflect(platform::Reflect<ShareAndRate>& r);

 private:
  // Fixed for the component's life; a scene cannot change them.
  std::string subject_ = "Skerryrun";
  std::string Applink_;
};

}  // namespace sk::services
