// A tiny HTTP/1.1 server on 127.0.0.1 for web tests: one thread per connection, replies scripted by path.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace sk::test {

inline constexpr std::string_view kGoodBody = R"({"currentDateTime":"2026-12-23T10:00+01:00","ok":true})";

struct HttpReply {
  enum class Kind {
    Answer,   // status line, headers, body with its length, then close
    Slow,     // wait `delay`, then as Answer
    Endless,  // a body without length that never ends (bounded only by a safety limit)
    Close,    // read the request and close without a byte
  };
  Kind kind = Kind::Answer;
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // extra ones, e.g. Location
  std::chrono::milliseconds delay{0};
};

// Ready-made routes every server starts with:
//   /good        200 {"currentDateTime":"2026-12-23T10:00+01:00","ok":true}
//   /500         500 "server error"
//   /garbage     200 with a body that is not JSON
//   /slow        the /good answer after 5 s
//   /endless     200 streaming without end
//   /close       closed without an answer
//   /big         200 with a declared length of 100 KiB
//   /redirect    302 to /good;  /redirect-file  302 to file:///etc/passwd
// Any other path: 404.
class HttpServer {
 public:
  HttpServer();
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  int port() const { return port_; }
  std::string url(std::string_view path) const;
  void setReply(const std::string& path, HttpReply reply);
  // Paths of the requests received so far, in arrival order.
  std::vector<std::string> requestedPaths() const;

 private:
  void acceptLoop();
  void serve(int fd);
  HttpReply replyFor(const std::string& path) const;
  bool stopping() const { return stop_.load(); }

  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::map<std::string, HttpReply> replies_;
  std::vector<std::string> paths_;
  std::vector<int> openFds_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

// A 127.0.0.1 port that is bound but not listening, so a connection to it is refused at once.
class ClosedPort {
 public:
  ClosedPort();
  ~ClosedPort();
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace sk::test
