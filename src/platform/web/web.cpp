/*
 * Runs GET requests on one libcurl multi handle, without threads of its own. get() sets up an easy
 * handle, ties it to a WebTransfer and hands it to the multi handle; nothing moves until poll() is
 * called, and it has to be called repeatedly. During poll() curl delivers body bytes to onBody,
 * and finish() writes the outcome into the WebRequest that the caller shares. A transfer stays in
 * the list until its easy handle has been released.
 */
#include "platform/web/web.h"

#include <curl/curl.h>

#include <algorithm>
#include <cassert>
#include <string_view>
#include <vector>

namespace sk::platform {

namespace {

constexpr long kMaxRedirects = 5;

}  // namespace

// One running transfer: the easy handle and what its callbacks fill in.
struct WebTransfer {
  std::shared_ptr<WebRequest> request;
  CURL* easy = nullptr;
  std::size_t maxBytes = 0;
  bool overCap = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);
};

std::size_t WebTransfer::onBody(char* data, std::size_t size, std::size_t count, void* self) {
  auto* t = static_cast<WebTransfer*>(self);
  std::size_t bytes = size * count;
  std::string& text = t->request->text_;
  // Comparing with the room left avoids a sum that could overflow, and relies on the text never
  // being longer than maxBytes. With a cap of 65536 and 65000 bytes held, 536 fit; a chunk of 600
  // is refused whole, not cut.
  if (bytes > t->maxBytes - text.size()) {
    // Returning less than given makes curl stop with a write error.
    t->overCap = true;
    return 0;
  }
  text.append(data, bytes);
  return bytes;
}

struct WebClient::Impl {
  CURLM* multi = nullptr;
  // Held by pointer because curl keeps the address of each transfer and of its error buffer; these
  // must not move when the vector grows.
  std::vector<std::unique_ptr<WebTransfer>> transfers;

  void finish(WebTransfer& t, CURLcode code);
};

namespace {

// The text of a failed transfer: a stable lead-in the caller can match, then curl's own detail.
std::string describe(CURLcode code, const WebTransfer& t) {
  // curl does not fill the buffer for every error, so the generic text for the code stands in when
  // it is empty.
  std::string detail = t.errorBuffer[0] != '\0' ? t.errorBuffer : curl_easy_strerror(code);
  switch (code) {
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
      // The two codes cover both ways to exceed the cap: onBody refused a chunk, or curl itself
      // found the size over its limit. A write error without overCap keeps curl's own text.
      if (t.overCap || code == CURLE_FILESIZE_EXCEEDED) return responseTooLarge(t.maxBytes);
      return detail;
    case CURLE_OPERATION_TIMEDOUT:
      return "timed out: " + detail;
    case CURLE_COULDNT_CONNECT:
      return "could not connect: " + detail;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
      return "TLS failed: " + detail;
    case CURLE_GOT_NOTHING:
      return "no answer: " + detail;
    case CURLE_COULDNT_RESOLVE_HOST:
      return "unknown host: " + detail;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "unsupported address: " + detail;
    default:
      return detail;
  }
}

}  // namespace

void WebClient::Impl::finish(WebTransfer& t, CURLcode code) {
  WebRequest& r = *t.request;
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  r.status_ = status;
  if (code != CURLE_OK) {
    r.error_ = describe(code, t);
    if (t.overCap) r.text_.clear();  // a cut-off body is no answer
  } else if (status >= 400) {
    // curl reports a 404 as a successful transfer unless told otherwise, so HTTP errors have to be
    // recognised by status here. The body is kept.
    r.error_ = "HTTP " + std::to_string(status);
  }
  r.done_ = true;
  // libcurl wants a handle taken out of the multi handle before it is cleaned up. The null pointer
  // set afterwards is the mark by which poll() erases the transfer.
  curl_multi_remove_handle(multi, t.easy);
  curl_easy_cleanup(t.easy);
  t.easy = nullptr;
}

WebClient::WebClient() : impl_(std::make_unique<Impl>()) {
  // Reference counted inside curl; pairs with the cleanup in the destructor.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  impl_->multi = curl_multi_init();
  assert(impl_->multi != nullptr);
}

WebClient::~WebClient() {
  // Everything still listed has a live easy handle, since poll() drops the finished ones. The easy
  // handles must go before the multi handle, and global cleanup comes last.
  for (auto& t : impl_->transfers) {
    t->request->error_ = "cancelled: the web client was closed";
    t->request->done_ = true;
    curl_multi_remove_handle(impl_->multi, t->easy);
    curl_easy_cleanup(t->easy);
  }
  curl_multi_cleanup(impl_->multi);
  curl_global_cleanup();
}

std::shared_ptr<WebRequest> WebClient::get(const std::string& url, WebOptions opts) {
  std::shared_ptr<WebRequest> request = startRequest(url);
  // A refused address is already done, and in playback the answer comes from answer(), so neither
  // touches curl.
  if (!fetches(*request)) return request;
  auto t = std::make_unique<WebTransfer>();
  t->request = request;
  t->maxBytes = opts.maxBytes;
  t->easy = curl_easy_init();
  if (t->easy == nullptr) {
    request->error_ = "could not start the request";
    request->done_ = true;
    return request;
  }
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  // The scheme check above is the rule; curl enforces it again, also for redirects.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(opts.connectTimeout.count()));
  // To curl a total timeout of 0 means no limit at all, not an immediate one.
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(opts.totalTimeout.count()));
  // Lets curl refuse an answer by its announced length before the body arrives; onBody holds the
  // cap when no length is announced.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(opts.maxBytes));
  // Keeps curl from using signals for timeouts, which would affect the whole process.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WebTransfer::onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  // Lets poll() get from the easy handle in a curl message back to its transfer.
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  if (curl_multi_add_handle(impl_->multi, e) != CURLM_OK) {
    curl_easy_cleanup(e);
    request->error_ = "could not start the request";
    request->done_ = true;
    return request;
  }
  impl_->transfers.push_back(std::move(t));
  return request;
}

void WebClient::poll() {
  if (impl_->transfers.empty()) return;
  int stillRunning = 0;
  // Does what can be done now and returns; onBody is called from inside this call.
  curl_multi_perform(impl_->multi, &stillRunning);
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    WebTransfer* t = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
    assert(t != nullptr);
    // The result is passed by value because finish() removes the handle, after which `msg` is no
    // longer valid.
    impl_->finish(*t, msg->data.result);
  }
  std::erase_if(impl_->transfers, [](const std::unique_ptr<WebTransfer>& t) { return t->easy == nullptr; });
}

std::size_t WebClient::running() const { return impl_->transfers.size(); }

}  // namespace sk::platform
