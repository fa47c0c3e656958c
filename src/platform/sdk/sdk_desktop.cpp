// The desktop stand-ins that reach outside the process: the analytics file and the URL opener.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/sdk/sdk.h"

namespace sk::platform {

namespace {

using OrderedJson = nlohmann::ordered_json;

// Callers' text may hold broken UTF-8; it is mended rather than refused, so an event is never lost.
std::string dumpLine(const OrderedJson& j) {
  return j.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

OrderedJson paramsJson(const AnalyticsParams& params) {
  OrderedJson out = OrderedJson::object();
  for (const auto& param : params) {
    // Floats are widened to double as they are, so 0.4f reads 0.4000000059604645.
    std::visit([&out, &param](const auto& v) { out[param.first] = v; }, param.second);
  }
  return out;
}

// The program to start, or "" when it cannot be found.
std::string findProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (!dir.empty()) {
      std::string candidate = dir + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return "";
}

// Starts `program arg` detached (double fork, so no child is left to reap) and reports whether the exec
// went through. The exec result comes back over a close-on-exec pipe: end of file means it started.
bool spawnDetached(const std::string& program, const std::string& arg) {
  std::string argv0 = program;
  std::string argv1 = arg;
  char* argv[] = {argv0.data(), argv1.data(), nullptr};
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (child == 0) {
    // Only async-signal-safe calls from here on: the parent may run other threads.
    close(report[0]);
    pid_t grandchild = fork();
    if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    setsid();
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, STDIN_FILENO);
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
    }
    execv(argv0.c_str(), argv);
    int error = errno;
    ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int execError = 0;
  ssize_t n;
  while ((n = read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}

}  // namespace

// --- DesktopAnalytics --------------------------------------------------------------------------------

DesktopAnalytics::DesktopAnalytics(DesktopAnalyticsDef def, Log& log) : def_(std::move(def)), log_(log) {}

void DesktopAnalytics::logEvent(const std::string& name, const AnalyticsParams& params) {
  if (!collecting()) return;
  OrderedJson line;
  line["event"] = name;
  line["params"] = paramsJson(params);
  writeLine(dumpLine(line));
}

void DesktopAnalytics::setUserProperty(const std::string& name, const std::string& value) {
  if (!collecting()) return;
  OrderedJson line;
  line["user_property"] = name;
  line["value"] = value;
  writeLine(dumpLine(line));
}

void DesktopAnalytics::setUserId(const std::string& id) {
  if (!collecting()) return;
  OrderedJson line;
  line["user_id"] = id;
  writeLine(dumpLine(line));
}

void DesktopAnalytics::resetData() {
  std::error_code ec;
  std::filesystem::remove(filePath(), ec);
  if (ec) log_.write("analytics: cannot delete " + filePath().string() + ": " + ec.message());
}

void DesktopAnalytics::writeLine(const std::string& line) {
  std::error_code ec;
  std::filesystem::create_directories(def_.dataFolder, ec);
  std::ofstream out(filePath(), std::ios::app | std::ios::binary);
  out << line << '\n';
  out.flush();
  if (!out && !writeFailed_) {
    writeFailed_ = true;
    log_.write("analytics: cannot write " + filePath().string() + "; events are dropped");
  }
}

// --- DesktopShare ------------------------------------------------------------------------------------

DesktopShare::DesktopShare(Log& log, DesktopShareDef def) : log_(log), def_(std::move(def)) {}

void DesktopShare::shareText(const ShareDef& share) {
  if (def_.copyToClipboard) {
    def_.copyToClipboard(share.text);
  } else {
    log_.write("share: " + share.text);
  }
}

bool DesktopShare::openUrl(const std::string& url) {
  if (!isOpenableUrl(url)) {
    log_.write("open url: refused (only http and https addresses): " + url);
    return false;
  }
  std::string program = findProgram(def_.opener);
  if (program.empty()) {
    log_.write("open url: " + def_.opener + " not found");
    return false;
  }
  if (!spawnDetached(program, url)) {
    log_.write("open url: could not start " + program);
    return false;
  }
  return true;
}

}  // namespace sk::platform
