/*
 * Serves canned replies on a loopback port, so client code can be tried against slow, broken,
 * endless and redirecting servers. One thread accepts connections and gives each its own worker,
 * which reads the request's path, records it, sends the reply kept for it and closes. The mutex
 * guards what the threads share: the replies, the recorded paths and the open sockets. Destruction
 * raises the stop flag, then ends the acceptor first and the workers after it.
 */
#include "common/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <stdexcept>

namespace sk::test {

namespace {

constexpr std::size_t kMaxRequestBytes = 16 * 1024;
constexpr std::size_t kEndlessLimit = 64 * 1024 * 1024;  // safety stop for a client that never gives up
// Step of the waits between looks at the stop flag, so shutting down is noticed within about 10
// ms.
constexpr auto kSlice = std::chrono::milliseconds(10);

// Port 0 lets the system choose a free port, which getsockname then reads back for portOut. The
// socket is bound but not yet listening, and the caller owns it.
int bindLoopback(int& portOut) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("test server: socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    throw std::runtime_error("test server: bind failed");
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  portOut = ntohs(addr.sin_port);
  return fd;
}

void setTimeouts(int fd) {
  timeval tv{};
  tv.tv_sec = 2;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool sendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed connection
    // into an error return instead of a SIGPIPE that would end the test program.
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads up to the end of the request head; returns the path of "GET /path HTTP/1.1" or "" on failure.
std::string readRequestPath(int fd) {
  std::string head;
  char buf[2048];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxRequestBytes) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return "";
    head.append(buf, static_cast<std::size_t>(n));
    if (head[0] < 'A' || head[0] > 'Z') return "";  // not plain HTTP (a TLS hello, say): hang up at once
  }
  auto sp1 = head.find(' ');
  auto sp2 = sp1 == std::string::npos ? sp1 : head.find(' ', sp1 + 1);
  if (sp2 == std::string::npos) return "";
  std::string target = head.substr(sp1 + 1, sp2 - sp1 - 1);
  // "GET /good?x=1 HTTP/1.1" gives the target "/good?x=1" and then "/good"; without a question
  // mark the whole target is kept.
  return target.substr(0, target.find('?'));
}

std::string reasonFor(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

std::string head(const HttpReply& r, bool withLength) {
  std::string h = "HTTP/1.1 " + std::to_string(r.status) + " " + reasonFor(r.status) + "\r\n";
  h += "Content-Type: text/plain\r\nConnection: close\r\n";
  // Without a length the client takes the body to last until the connection closes, which the
  // endless reply relies on.
  if (withLength) h += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
  for (const auto& [name, value] : r.headers) h += name + ": " + value + "\r\n";
  return h + "\r\n";
}

}  // namespace

HttpServer::HttpServer() {
  using Kind = HttpReply::Kind;
  replies_["/good"] = {.body = std::string(kGoodBody)};
  replies_["/500"] = {.status = 500, .body = "server error"};
  replies_["/garbage"] = {.body = "<html>\x01\x02 this is {not json"};
  replies_["/slow"] = {.kind = Kind::Slow, .body = std::string(kGoodBody), .delay = std::chrono::seconds(5)};
  replies_["/endless"] = {.kind = Kind::Endless};
  replies_["/close"] = {.kind = Kind::Close};
  replies_["/big"] = {.body = std::string(100 * 1024, 'x')};
  replies_["/redirect"] = {.status = 302, .headers = {{"Location", "/good"}}};
  replies_["/redirect-file"] = {.status = 302, .headers = {{"Location", "file:///etc/passwd"}}};

  listenFd_ = bindLoopback(port_);
  if (::listen(listenFd_, 16) != 0) {
    ::close(listenFd_);
    throw std::runtime_error("test server: listen failed");
  }
  // Started last, when the replies are filled and the socket listens, so the constructor needs no
  // lock.
  acceptor_ = std::thread([this] { acceptLoop(); });
}

HttpServer::~HttpServer() {
  stop_ = true;
  // After this no worker or socket can be added, so the lists used below are complete.
  acceptor_.join();
  {
    std::lock_guard lock(mutex_);
    // Wakes workers blocked in recv or send.
    for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
  }
  // Joined without the lock, because each worker takes it once more to remove and close its
  // socket.
  for (auto& w : workers_) w.join();
  ::close(listenFd_);
}

std::string HttpServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void HttpServer::setReply(const std::string& path, HttpReply reply) {
  std::lock_guard lock(mutex_);
  replies_[path] = std::move(reply);
}

std::vector<std::string> HttpServer::requestedPaths() const {
  std::lock_guard lock(mutex_);
  return paths_;
}

// Returns a copy, so a worker can wait or send without holding the lock while setReply changes the
// table.
HttpReply HttpServer::replyFor(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = replies_.find(path);
  if (it != replies_.end()) return it->second;
  return {.status = 404, .body = "not found"};
}

void HttpServer::acceptLoop() {
  while (!stopping()) {
    pollfd p{listenFd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(kSlice.count())) <= 0) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    setTimeouts(fd);
    std::lock_guard lock(mutex_);
    openFds_.push_back(fd);
    workers_.emplace_back([this, fd] { serve(fd); });
  }
}

void HttpServer::serve(int fd) {
  std::string path = readRequestPath(fd);
  if (!path.empty()) {
    {
      std::lock_guard lock(mutex_);
      paths_.push_back(path);
    }
    HttpReply r = replyFor(path);
    switch (r.kind) {
      case HttpReply::Kind::Slow:
        // Waits in slices rather than in one sleep: the 5 s of "/slow" are 500 steps, and stopping
        // ends them early.
        for (auto waited = std::chrono::milliseconds(0); waited < r.delay && !stopping(); waited += kSlice) {
          std::this_thread::sleep_for(kSlice);
        }
        [[fallthrough]];
      case HttpReply::Kind::Answer:
        if (!stopping()) sendAll(fd, head(r, true) + r.body);
        break;
      case HttpReply::Kind::Endless: {
        const std::string chunk(4096, 'z');
        bool open = sendAll(fd, head(r, false));
        for (std::size_t sent = 0; open && !stopping() && sent < kEndlessLimit; sent += chunk.size()) {
          open = sendAll(fd, chunk);
        }
        break;
      }
      case HttpReply::Kind::Close:
        break;
    }
  }
  std::lock_guard lock(mutex_);
  // Removed and closed under one lock, since the system may reuse the number at once and the
  // destructor must not shut down a socket that is no longer this worker's.
  openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
  ::close(fd);
}

// Holds a port that is bound but not listening, so connections to it are refused while it stays
// taken.
ClosedPort::ClosedPort() { fd_ = bindLoopback(port_); }

ClosedPort::~ClosedPort() { ::close(fd_); }

}  // namespace sk::test
