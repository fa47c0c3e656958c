// What every back end of the web client shares: the address check and the error texts.
#include <cctype>
#include <string_view>

#include "platform/web/web.h"

namespace sk::platform {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool isWebAddress(const std::string& url) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (startsWithNoCase(url, scheme)) return url.size() > scheme.size();
  }
  return false;
}

std::shared_ptr<WebRequest> WebClient::startRequest(const std::string& url) {
  auto request = std::make_shared<WebRequest>();
  request->url_ = url;
  if (!isWebAddress(url)) {
    request->error_ = "unsupported address (only http and https): " + url;
    request->done_ = true;
  }
  return request;
}

std::string responseTooLarge(std::size_t maxBytes) {
  return "response larger than " + std::to_string(maxBytes) + " bytes";
}

}  // namespace sk::platform
