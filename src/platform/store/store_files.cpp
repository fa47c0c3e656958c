// What every back end of the settings store shares: the kind names and moving a broken file aside.
#include "platform/store/store_db.h"

#include <ctime>
#include <filesystem>

namespace sk::platform::internal {

const char* kindName(const StoreValue& value) {
  switch (value.index()) {
    case 0:
      return "int";
    case 1:
      return "float";
    default:
      return "text";
  }
}

std::string brokenName(const std::string& path, std::time_t now) {
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &utc);
  const std::string base = path + ".broken-" + stamp;
  std::string name = base;
  for (int n = 2;; ++n) {
    std::error_code ec;
    if (!std::filesystem::exists(name, ec) && !std::filesystem::exists(name + "-wal", ec) &&
        !std::filesystem::exists(name + "-shm", ec)) {
      return name;
    }
    name = base + "-" + std::to_string(n);
  }
}

std::string moveAside(const std::string& path, std::time_t now, std::string* error) {
  namespace fs = std::filesystem;
  const std::string target = brokenName(path, now);
  std::error_code ec;
  fs::rename(path, target, ec);
  if (ec) {
    *error = "cannot rename it: " + ec.message();
    return {};
  }
  // A log left behind would be replayed into the fresh store, so it has to go along.
  for (const char* suffix : {"-wal", "-shm"}) {
    if (!fs::exists(path + suffix, ec)) continue;
    fs::rename(path + suffix, target + suffix, ec);
    if (ec) {
      *error = std::string("cannot rename its ") + suffix + " file: " + ec.message();
      return {};
    }
  }
  return target;
}

}  // namespace sk::platform::internal
