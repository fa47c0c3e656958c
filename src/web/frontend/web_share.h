// Sharing in the browser: the page's share sheet where the browser has one (phones), else the
// clipboard; addresses open in a new tab.
#pragma once

#include "platform/core/log.h"
#include "platform/sdk/sdk.h"

namespace sk::web {

class WebShare final : public platform::ShareBridge {
 public:
  explicit WebShare(platform::Log& log) : log_(log) {}
  void shareText(const platform::ShareDef& share) override;
  bool openUrl(const std::string& url) override;

 private:
  platform::Log& log_;
};

}  // namespace sk::web
