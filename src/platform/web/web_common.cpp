// What every back end of the web client shares: the address check and the error texts.
#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/web/web.h"

namespace sk::platform {

namespace {

// Only `text` is folded to lower case, so `prefix` must be given in lower case or it can never
// match.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // The cast is needed because std::tolower is undefined for negative values, which bytes above
    // 127 can be as plain char.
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
  // The number is taken before the address check, so refused requests use one up too and later
  // requests keep the same numbers in a replay.
  const std::uint64_t n = made_++;
  if (!isWebAddress(url)) {
    request->error_ = "unsupported address (only http and https): " + url;
    request->done_ = true;
    return request;
  }
  if (playingBack_) {
    const auto early = std::find_if(early_.begin(), early_.end(), [n](const WebAnswer& a) { return a.request == n; });
    if (early == early_.end()) {
      open_.emplace_back(n, request);
      return request;
    }
    request->status_ = early->status;
    request->text_ = std::move(early->text);
    request->error_ = std::move(early->error);
    request->done_ = true;
    early_.erase(early);
    return request;
  }
  // The shared pointer keeps the answer readable for takeAnswers() even if the caller has dropped
  // the request.
  if (keeping_) open_.emplace_back(n, request);
  return request;
}

std::vector<WebAnswer> WebClient::takeAnswers() {
  std::vector<WebAnswer> out;
  // In playback open_ holds requests waiting for an answer, not answers to record.
  if (playingBack_) return out;
  for (auto& [n, r] : open_)
    if (r->done_) out.push_back({n, r->status_, r->text_, r->error_});
  std::erase_if(open_, [](const auto& e) { return e.second->done_; });
  return out;
}

void WebClient::answer(WebAnswer a) {
  for (auto it = open_.begin(); it != open_.end(); ++it)
    if (it->first == a.request) {
      WebRequest& r = *it->second;
      r.status_ = a.status;
      r.text_ = std::move(a.text);
      r.error_ = std::move(a.error);
      r.done_ = true;
      open_.erase(it);
      return;
    }
  // With three requests made (0 to 2), an answer for 5 waits here until the sixth request; one for
  // 1 that is no longer open is dropped.
  if (a.request >= made_) early_.push_back(std::move(a));
}

std::string responseTooLarge(std::size_t maxBytes) {
  return "response larger than " + std::to_string(maxBytes) + " bytes";
}

}  // namespace sk::platform
