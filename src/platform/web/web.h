// Web requests: a plain GET that the frame loop polls. No threads in the caller; the client advances
// every transfer a step each time `poll()` runs (once per frame) and then marks finished ones done.
// The desktop client is libcurl (web.cpp); the browser build links src/web/fetch.cpp, the same
// contract on the browser's fetch.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sk::platform {

struct WebOptions {
  std::chrono::milliseconds connectTimeout{5000};
  std::chrono::milliseconds totalTimeout{10000};
  // A longer answer ends the request with an error; the body never grows past this.
  std::size_t maxBytes = 64 * 1024;
};

// One request. Read-only for the caller; the client that made it fills it in during `poll()`.
class WebRequest {
 public:
  const std::string& url() const { return url_; }
  bool done() const { return done_; }
  // Empty on success, otherwise a short text saying what went wrong ("HTTP 500", "timed out: ...").
  const std::string& error() const { return error_; }
  bool ok() const { return done_ && error_.empty(); }
  // The HTTP status of the answer; 0 when none arrived.
  long status() const { return status_; }
  // The body received (also kept for an HTTP error status, so its text can be logged).
  const std::string& text() const { return text_; }

 private:
  friend class WebClient;
  friend struct WebTransfer;
  std::string url_;
  std::string error_;
  std::string text_;
  long status_ = 0;
  bool done_ = false;
};

// A finished request as a replay keeps it: the `request`-th one the client was asked for (0 first).
struct WebAnswer {
  std::uint64_t request = 0;
  long status = 0;
  std::string text;
  std::string error;
};

class WebClient {
 public:
  WebClient();
  // Requests still running end done with an error.
  ~WebClient();
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  // Starts a GET. Only http:// and https:// addresses are fetched; any other address is done at once
  // with an error. The client keeps the request alive until it is done, so dropping the pointer is safe.
  std::shared_ptr<WebRequest> get(const std::string& url, WebOptions opts = {});

  // Moves every running transfer on without blocking and marks the finished ones done.
  void poll();

  // Requests started and not yet done.
  std::size_t running() const;

  // --- replays ---
  // From now on every answer is kept until taken: takeAnswers() hands over, in the order they
  // finished, those that came since the last call. A request refused at once (an address no back
  // end fetches) is not among them: played back, the same address is refused the same way.
  void keepAnswers() { keeping_ = true; }
  std::vector<WebAnswer> takeAnswers();
  // From now on no request goes out: each ends with the answer given for it by answer(), which may
  // come before the request is made.
  void playBack() { playingBack_ = true; }
  void answer(WebAnswer a);

 private:
  // A new request for `url`, already done with its error when the address is one no back end
  // fetches, or with its answer when played back; numbered for replays.
  std::shared_ptr<WebRequest> startRequest(const std::string& url);
  // Whether a back end should fetch the request startRequest made.
  bool fetches(const WebRequest& r) const { return !r.done_ && !playingBack_; }

  bool keeping_ = false, playingBack_ = false;
  std::uint64_t made_ = 0;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<WebRequest>>> open_;  // kept or waiting for an answer
  std::vector<WebAnswer> early_;  // answers given before their request was made
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// True for an address this client fetches: "http://" or "https://" (any case) and something after it.
[[nodiscard]] bool isWebAddress(const std::string& url);

// The error of an answer longer than WebOptions::maxBytes.
std::string responseTooLarge(std::size_t maxBytes);

}  // namespace sk::platform
