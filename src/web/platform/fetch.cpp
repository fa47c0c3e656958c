// Web requests in the browser: the same polled GET as the desktop's libcurl client, on Emscripten's
// fetch (the page's XMLHttpRequest). The browser runs the transfer; its callbacks only record the
// outcome, and poll() marks finished requests done, so callers see results at the same point in the
// frame as on the desktop. The error texts start as the desktop's do ("HTTP 404", "timed out: ...",
// "response larger than N bytes"). A browser has no separate connect time-out: the total one covers
// it; redirects and TLS are the browser's.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/web/web.h"

namespace sk::platform {

struct WebTransfer {
  std::shared_ptr<WebRequest> request;
  emscripten_fetch_t* fetch = nullptr;
  std::size_t maxBytes = 0;
  double startedMs = 0;
  double timeoutMs = 0;
  bool finished = false;  // the browser is done with it; poll() hands it over
  std::string error;
  std::string text;
  long status = 0;

  static WebTransfer& of(emscripten_fetch_t* f) { return *static_cast<WebTransfer*>(f->userData); }
  void end(emscripten_fetch_t* f, std::string why) {
    status = f->status;
    error = std::move(why);
    finished = true;
    fetch = nullptr;
    emscripten_fetch_close(f);
  }

  static void onSuccess(emscripten_fetch_t* f) {
    WebTransfer& t = of(f);
    if (f->numBytes > t.maxBytes) return t.end(f, responseTooLarge(t.maxBytes));
    t.text.assign(f->data, static_cast<std::size_t>(f->numBytes));
    t.end(f, "");
  }

  static void onError(emscripten_fetch_t* f) {
    WebTransfer& t = of(f);
    if (f->status >= 400) {
      if (f->numBytes <= t.maxBytes) t.text.assign(f->data, static_cast<std::size_t>(f->numBytes));
      return t.end(f, "HTTP " + std::to_string(f->status));
    }
    // The browser tells a time-out and a failed connection apart only by the time it took.
    const double took = emscripten_get_now() - t.startedMs;
    if (took >= t.timeoutMs * 0.95)
      return t.end(f, "timed out: no complete answer after " + std::to_string(static_cast<long>(took)) + " ms");
    t.end(f, "could not connect: the browser refused or lost the request");
  }

  // Stops an answer as soon as it is known to be too long, as the desktop's cap does.
  static void onProgress(emscripten_fetch_t* f) {
    WebTransfer& t = of(f);
    if (std::max(f->totalBytes, f->dataOffset + f->numBytes) > t.maxBytes) t.end(f, responseTooLarge(t.maxBytes));
  }
};

struct WebClient::Impl {
  std::vector<std::unique_ptr<WebTransfer>> transfers;
};

WebClient::WebClient() : impl_(std::make_unique<Impl>()) {}

WebClient::~WebClient() {
  for (auto& t : impl_->transfers) {
    if (t->fetch) emscripten_fetch_close(t->fetch);
    t->request->error_ = "cancelled: the web client was closed";
    t->request->done_ = true;
  }
}

std::shared_ptr<WebRequest> WebClient::get(const std::string& url, WebOptions opts) {
  std::shared_ptr<WebRequest> request = startRequest(url);
  if (!fetches(*request)) return request;
  auto t = std::make_unique<WebTransfer>();
  t->request = request;
  t->maxBytes = opts.maxBytes;
  t->timeoutMs = static_cast<double>(opts.totalTimeout.count());
  t->startedMs = emscripten_get_now();
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(opts.totalTimeout.count());
  attr.onsuccess = &WebTransfer::onSuccess;
  attr.onerror = &WebTransfer::onError;
  attr.onprogress = &WebTransfer::onProgress;
  attr.userData = t.get();
  t->fetch = emscripten_fetch(&attr, url.c_str());
  if (t->fetch == nullptr && !t->finished) {
    request->error_ = "could not start the request";
    request->done_ = true;
    return request;
  }
  impl_->transfers.push_back(std::move(t));
  return request;
}

void WebClient::poll() {
  for (auto& t : impl_->transfers) {
    if (!t->finished) continue;
    WebRequest& r = *t->request;
    r.status_ = t->status;
    r.error_ = std::move(t->error);
    r.text_ = std::move(t->text);
    r.done_ = true;
  }
  std::erase_if(impl_->transfers, [](const std::unique_ptr<WebTransfer>& t) { return t->finished; });
}

std::size_t WebClient::running() const { return impl_->transfers.size(); }

}  // namespace sk::platform
