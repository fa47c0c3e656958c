/*
 * Keeps settings in a memory cache and carries changes to a database in batches. open() fills the
 * cache from the stored rows, and the getters then read the cache alone. A write or delete changes
 * the cache at once and leaves a note in dirty_ or cleared_. flushFrame() turns those notes into
 * one transaction, and sync() flushes first and then syncs the log if any frame was written since
 * the last successful sync. Between a write and its flush, readers therefore see values the file
 * doesn't hold yet.
 */
#include "platform/store.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/internal/store_db.h"

namespace sk::platform {

namespace {

constexpr const char* kMemory = ":memory:";

std::string envText(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// An unset HOME and an empty one both lead to the password database. getpwuid_r() can return 0
// with `found` null when the user has no entry, hence both tests. pw_dir points into `buffer`, so
// it is copied into the returned string before the buffer goes away.
std::string homeFolder() {
  std::string home = envText("HOME");
  if (!home.empty()) return home;
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir) {
    return found->pw_dir;
  }
  return "";
}

std::string kindOf(const StoreValue& value) {
  // The cases are positions in StoreValue's list of types, so reordering that list would mislabel
  // the values.
  switch (value.index()) {
    case 0:
      return "int";
    case 1:
      return "float";
    default:
      return "text";
  }
}

}  // namespace

std::string defaultStorePath() {
  namespace fs = std::filesystem;
  std::string path = envText("SKERRYRUN_STORE");
  if (path.empty()) {
    fs::path base;
    const std::string xdg = envText("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored: with "data" there and HOME=/home/u, the base becomes
    // /home/u/.local/share.
    if (!xdg.empty() && fs::path(xdg).is_absolute()) {
      base = xdg;
    } else {
      const std::string home = homeFolder();
      if (home.empty()) return kMemory;
      base = fs::path(home) / ".local" / "share";
    }
    path = (base / "skerryrun" / "settings.db").string();
  }
  if (path != kMemory) {
    // A folder that cannot be made shows up as an open failure, reported there.
    std::error_code ec;
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);
  }
  return path;
}

Store::Store(Report report) : report_(std::move(report)) {}

Store::~Store() {
  // Must come before the reset, because flushing and syncing both need the open database.
  sync();
  db_.reset();
}

std::unique_ptr<Store> Store::open(const std::string& path, Report report) {
  std::unique_ptr<Store> store(new Store(std::move(report)));
  std::vector<std::string> badRows;
  auto row = [&store](std::string key, StoreValue value) {
    store->cache_.insert_or_assign(std::move(key), std::move(value));
  };
  auto bad = [&badRows, &path](const std::string& key, const std::string& why) {
    badRows.push_back("settings store " + path + ": key \"" + key + "\" left unread (" + why + ")");
  };
  // Each try starts from empty, so rows and complaints gathered by a failed try don't leak into
  // the next one.
  auto attempt = [&]() {
    store->cache_.clear();
    badRows.clear();
    internal::StoreOpenError error;
    store->db_ = internal::StoreDb::open(path, row, bad, &error);
    return error;
  };

  internal::StoreOpenError error = attempt();
  std::error_code ec;
  if (!store->db_ && path != kMemory && error.fileAtFault && std::filesystem::exists(path, ec)) {
    std::string moveError;
    const std::string aside = internal::moveAside(path, std::time(nullptr), &moveError);
    if (aside.empty()) {
      store->tell("settings store " + path + " cannot be used (" + error.reason + ") nor moved aside (" +
                  moveError + "); settings are kept in memory for this run");
    } else {
      store->tell("settings store " + path + " cannot be used (" + error.reason + "); moved it to " + aside +
                  " and started a fresh store");
      error = attempt();
      if (!store->db_) {
        store->tell("settings store: cannot create a fresh " + path + " (" + error.reason +
                    "); settings are kept in memory for this run");
      }
    }
  } else if (!store->db_) {
    store->tell("settings store " + path + " cannot be opened (" + error.reason +
                "); settings are kept in memory for this run");
  }

  if (store->db_) {
    store->path_ = path;
    // Told only once the database is kept; complaints from a try that failed are dropped with it.
    for (const std::string& line : badRows) store->tell(line);
    return store;
  }
  // Whatever a failed load had already put in the cache goes too. From here on path_ names memory,
  // so later messages don't point at the file.
  store->cache_.clear();
  store->path_ = kMemory;
  store->db_ = internal::StoreDb::open(
      kMemory, [](std::string, StoreValue) {}, [](const std::string&, const std::string&) {}, &error);
  if (!store->db_) store->tell("settings store: no in-memory database either (" + error.reason + ")");
  return store;
}

bool Store::inMemory() const { return !db_ || db_->inMemory(); }

void Store::tell(const std::string& line) const {
  if (report_) report_(line);
}

int Store::getInt(std::string_view key, int def) const {
  const auto it = cache_.find(key);
  if (it == cache_.end()) return def;
  // get_if gives null for another kind, and nothing is converted: a key holding the float 2.0 read
  // with def 5 yields 5.
  const int* value = std::get_if<int>(&it->second);
  return value ? *value : def;
}

float Store::getFloat(std::string_view key, float def) const {
  const auto it = cache_.find(key);
  if (it == cache_.end()) return def;
  const float* value = std::get_if<float>(&it->second);
  return value ? *value : def;
}

std::string Store::getText(std::string_view key, std::string_view def) const {
  const auto it = cache_.find(key);
  if (it != cache_.end()) {
    if (const std::string* value = std::get_if<std::string>(&it->second)) return *value;
  }
  return std::string(def);
}

bool Store::hasKey(std::string_view key) const { return cache_.contains(key); }

void Store::set(std::string_view key, StoreValue value) {
  const auto it = cache_.find(key);
  if (it == cache_.end()) {
    cache_.emplace(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
  }
  markDirty(key);
}

void Store::markDirty(std::string_view key) {
  // A key written many times in a frame is listed once.
  if (!dirty_.contains(key)) dirty_.emplace(key);
}

void Store::setInt(std::string_view key, int value) { set(key, value); }

void Store::setFloat(std::string_view key, float value) { set(key, value); }

void Store::setText(std::string_view key, std::string_view value) { set(key, std::string(value)); }

void Store::deleteKey(std::string_view key) {
  const auto it = cache_.find(key);
  if (it != cache_.end()) cache_.erase(it);
  // Marked even when the cache had no such key: the file may hold a row that was left unread.
  markDirty(key);
}

void Store::deleteAll() {
  cache_.clear();
  // Earlier notes are moot once the whole table is emptied. Keys written after this call are
  // listed anew and go in after the clear.
  dirty_.clear();
  cleared_ = true;
}

// dirty_ names keys only, and the value is looked up here, so setting a key to 1, 2 and 3 in one
// frame costs one upsert, of 3. A listed key that the cache lacks means a delete, which is skipped
// after a clear because the table is already empty.
bool Store::writePending() {
  if (!db_->begin()) return false;
  bool ok = !cleared_ || db_->clear();
  for (auto key = dirty_.begin(); ok && key != dirty_.end(); ++key) {
    const auto it = cache_.find(*key);
    if (it != cache_.end()) {
      ok = db_->upsert(*key, it->second);
    } else if (!cleared_) {
      ok = db_->erase(*key);
    }
  }
  ok = ok && db_->commit();
  if (!ok) db_->rollback();
  return ok;
}

void Store::flushFrame() {
  if (!cleared_ && dirty_.empty()) return;
  if (!db_) {
    dirty_.clear();
    cleared_ = false;
    return;
  }
  // The notes are dropped only after a commit. A failed frame keeps them, so the next flush
  // retries them together with whatever was added since.
  if (writePending()) {
    dirty_.clear();
    cleared_ = false;
    unsynced_ = true;
    if (failing_) tell("settings store " + path_ + ": saving works again");
    failing_ = false;
  } else if (!failing_) {
    failing_ = true;
    tell("settings store " + path_ + ": cannot save (" + db_->error() + "); will try again next frame");
  }
  const std::string checkpointError = db_->takeCheckpointError();
  if (!checkpointError.empty()) tell("settings store " + path_ + ": " + checkpointError);
}

void Store::sync() {
  flushFrame();
  if (!db_ || !unsynced_) return;
  if (db_->syncLog()) {
    // Stays set when the sync fails, so the next sync() tries again even if no new frame was
    // written.
    unsynced_ = false;
  } else {
    tell("settings store " + path_ + ": " + db_->error());
  }
}

void Store::commit() { sync(); }

std::vector<StoreEntry> Store::entries() const {
  std::vector<StoreEntry> out;
  out.reserve(cache_.size());
  for (const auto& [key, value] : cache_) out.push_back({key, kindOf(value), value});
  // Sorting makes the result independent of the cache's own order.
  std::sort(out.begin(), out.end(), [](const StoreEntry& a, const StoreEntry& b) { return a.key < b.key; });
  return out;
}

}  // namespace sk::platform
