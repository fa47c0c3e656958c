/*
 * Holds each key in one heap-made entry that the cache owns and dirty_ points to, so a flush can
 * walk the changed entries without looking them up again. Every set or delete of a single key goes
 * through slot(), which marks and lists the entry. writePending() sends the list as one
 * transaction, and settle() then unmarks the entries and frees the deleted ones, so it must run
 * only when the changes need no retry. open() takes the file's lock before it touches the
 * database, and the destructor lets go of it last.
 */
#include "platform/store/store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/store/store_db.h"

namespace sk::platform {

namespace {

constexpr const char* kMemory = ":memory:";

std::string envText(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string homeFolder() {
  std::string home = envText("HOME");
  if (!home.empty()) return home;
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  // A return of 0 with `found` null means the user has no entry. The folder's text lives in
  // `buffer`, so it is copied out on return.
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir) {
    return found->pw_dir;
  }
  return "";
}

// The advisory lock that makes one process at a time the owner of a store file. flock() locks are
// kept apart from the POSIX record locks SQLite takes on the database itself, and a separate file
// keeps the lock across the database being moved aside. -1 with `busy` set when another process
// holds it; -1 alone when no lock file can be made (the database open reports that place's trouble).
int takeLock(const std::string& path, bool* busy) {
  // O_CLOEXEC keeps the descriptor out of programs started with exec; an inherited copy would hold
  // the lock after this process closed its own.
  const int fd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  // The open descriptor is the lock, so the caller must keep it. LOCK_NB fails at once instead of
  // waiting, and errno is read before close() can overwrite it.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  *busy = errno == EWOULDBLOCK;
  ::close(fd);
  return -1;
}

}  // namespace

std::string defaultStorePath() {
  namespace fs = std::filesystem;
  // A path given here is used as it stands, even a relative one, while a relative XDG_DATA_HOME is
  // passed over in favour of the home folder.
  std::string path = envText("SKERRYRUN_STORE");
  if (path.empty()) {
    fs::path base;
    const std::string xdg = envText("XDG_DATA_HOME");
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
  sync();
  db_.reset();
  if (lockFd_ >= 0) ::close(lockFd_);  // after the database closed: the next owner finds it folded
}

std::unique_ptr<Store> Store::open(const std::string& path, Report report) {
  assert(!path.empty() && "a store needs a path or \":memory:\"");
  std::unique_ptr<Store> store(new Store(std::move(report)));
  std::vector<std::string> badRows;
  auto row = [&store](std::string key, StoreValue value) {
    // The flags are live, not dirty, in the file. Loaded rows are thus not written back, and the
    // first change to one can try an UPDATE before an insert.
    store->entry(key).slot = Slot{std::move(value), true, false, true};
  };
  auto bad = [&badRows, &path](const std::string& key, const std::string& why) {
    badRows.push_back("settings store " + path + ": key \"" + key + "\" left unread (" + why + ")");
  };
  auto attempt = [&]() {
    // dirty_ needs no clearing here, since loading makes entries without listing them.
    store->cache_.clear();
    badRows.clear();
    internal::StoreOpenError error;
    store->db_ = internal::StoreDb::open(path, row, bad, &error);
    return error;
  };

  internal::StoreOpenError error;
  bool busy = false;
  // Taken before the first attempt, so a file that another process owns is neither opened nor
  // moved aside.
  if (path != kMemory) store->lockFd_ = takeLock(path, &busy);
  std::error_code ec;
  if (busy) {
    store->refused_ = true;
    store->tell("settings store " + path +
                " is in use by another Skerryrun; close that one first (this run keeps nothing)");
  } else if (error = attempt(); store->db_) {
    // opened as it is
  } else if (path != kMemory && error.fileAtFault && std::filesystem::is_regular_file(path, ec)) {
    std::string moveError;
    // The failed attempt has already closed its connection, so the file is renamed with no handle
    // of ours left on it.
    const std::string aside = internal::moveAside(path, std::time(nullptr), &moveError);
    if (aside.empty()) {
      store->tell("settings store " + path + " cannot be used (" + error.reason + ") nor moved aside (" +
                  moveError + "); settings are kept in memory for this run");
    } else {
      store->tell("settings store " + path + " cannot be used (" + error.reason + "); moved it to " + aside +
                  " and started a fresh store");
      // Replaces `error`, so the message below gives the reason the fresh file failed, not the old
      // one.
      error = attempt();
      if (!store->db_) {
        store->tell("settings store: cannot create a fresh " + path + " (" + error.reason +
                    "); settings are kept in memory for this run");
      }
    }
  } else {
    store->tell("settings store " + path + " cannot be opened (" + error.reason +
                "); settings are kept in memory for this run");
  }

  if (store->db_) {
    store->path_ = path;
    for (const std::string& line : badRows) store->tell(line);
    return store;
  }
  // Rows read before a load failed are dropped. A lock already taken stays held until the store is
  // destroyed, even though the values now live in memory.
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

const StoreValue* Store::find(std::string_view key) const {
  const auto it = cache_.find(key);
  // A key deleted but not yet flushed still has an entry, and its live flag makes it read as
  // missing. The pointer leads into the entry, so it must not be kept across writes or flushes.
  return it != cache_.end() && it->second->slot.live ? &it->second->slot.value : nullptr;
}

int Store::getInt(std::string_view key, int def) const {
  const StoreValue* found = find(key);
  const int* value = found ? std::get_if<int>(found) : nullptr;
  return value ? *value : def;
}

float Store::getFloat(std::string_view key, float def) const {
  const StoreValue* found = find(key);
  const float* value = found ? std::get_if<float>(found) : nullptr;
  return value ? *value : def;
}

std::string Store::getText(std::string_view key, std::string_view def) const {
  const StoreValue* found = find(key);
  const std::string* value = found ? std::get_if<std::string>(found) : nullptr;
  return value ? *value : std::string(def);
}

bool Store::hasKey(std::string_view key) const { return find(key) != nullptr; }

// The key's entry, made (not live) when the cache has none.
Store::Entry& Store::entry(std::string_view key) {
  if (const auto it = cache_.find(key); it != cache_.end()) return *it->second;
  // Built before it goes into the cache because the bucket's key is a view of the entry's own
  // text; a view of the caller's text could outlive it. Moving the unique_ptr leaves the entry
  // where it is.
  auto made = std::make_unique<Entry>(Entry{std::string(key), Slot{0, false}});
  Entry& e = *made;
  cache_.emplace(std::string_view(e.key), std::move(made));
  return e;
}

// The key's slot, listed as written this frame.
Store::Slot& Store::slot(std::string_view key) {
  Entry& e = entry(key);
  // The flag keeps an entry from being listed twice. A second pointer to a deleted key would
  // dangle in settle(), which frees the entry at the first.
  if (!e.slot.dirty) {
    e.slot.dirty = true;
    dirty_.push_back(&e);
  }
  return e.slot;
}

void Store::setInt(std::string_view key, int value) {
  Slot& s = slot(key);
  s.value = value;
  // Needed for a new entry and for one deleted earlier in the frame: deleteKey() followed by
  // setInt() ends as a single write.
  s.live = true;
}

void Store::setFloat(std::string_view key, float value) {
  Slot& s = slot(key);
  s.value = value;
  s.live = true;
}

void Store::setText(std::string_view key, std::string_view value) {
  Slot& s = slot(key);
  s.value = std::string(value);
  s.live = true;
}

// Even a key the cache does not know is deleted from the file: it may hold a row that was left unread.
void Store::deleteKey(std::string_view key) {
  Slot& s = slot(key);
  s.live = false;
  s.value = 0;  // frees a long text at once
}

void Store::deleteAll() {
  // Frees every entry, which leaves the pointers in dirty_ dangling, so both are cleared together.
  // Entries made afterwards start with inFile false, matching the emptied table.
  cache_.clear();
  dirty_.clear();
  cleared_ = true;
}

bool Store::writePending() {
  // BEGIN IMMEDIATE asks for the write lock, so a locked file is refused here, before there is
  // anything to roll back.
  if (!db_->begin()) return false;
  // After deleteAll(), setInt("a", 1) and deleteKey("b"), this empties the table, the loop inserts
  // a, and b needs no statement.
  bool ok = !cleared_ || db_->clear();
  for (auto entry = dirty_.begin(); ok && entry != dirty_.end(); ++entry) {
    const auto& [key, slot] = **entry;
    if (slot.live) {
      ok = db_->upsert(key, slot.value, slot.inFile);
    } else if (!cleared_) {
      ok = db_->erase(key);
    }
  }
  ok = ok && db_->commit();
  if (!ok) db_->rollback();
  return ok;
}

// After a flush: the written entries are clean again and in the file, and deleted keys leave the cache.
void Store::settle() {
  for (Entry* entry : dirty_) {
    entry->slot.dirty = false;
    entry->slot.inFile = true;
    // The lookup uses the entry's own text, so it has to finish before the erase destroys it.
    // Erasing may shift buckets but not the entries themselves, so the rest of dirty_ stays valid.
    if (!entry->slot.live) cache_.erase(cache_.find(std::string_view(entry->key)));  // frees the entry
  }
  dirty_.clear();
  cleared_ = false;
}

void Store::flushFrame() {
  if (!cleared_ && dirty_.empty()) return;
  if (!db_) {
    // With no database there is nothing to retry, so the changes count as done and dirty_ doesn't
    // grow.
    settle();
    return;
  }
  if (writePending()) {
    settle();
    unsynced_ = true;
    if (failing_) tell("settings store " + path_ + ": saving works again");
    failing_ = false;
    saveError_.clear();
  } else {
    // Copied on every failed frame, though only the first is told, so syncForExit() can give the
    // latest reason.
    saveError_ = db_->error();
    if (!failing_) tell("settings store " + path_ + ": cannot save (" + saveError_ + "); will try again next frame");
    failing_ = true;
  }
  // These errors arise on the checkpointer's thread; collecting them here means report_ is called
  // from the store's own thread.
  const std::string checkpointError = db_->takeCheckpointError();
  if (!checkpointError.empty()) tell("settings store " + path_ + ": " + checkpointError);
}

void Store::sync() {
  flushFrame();
  if (!db_ || !unsynced_) return;
  if (db_->syncLog()) {
    unsynced_ = false;
  } else {
    tell("settings store " + path_ + ": " + db_->error());
  }
}

void Store::commit() { sync(); }

std::string Store::syncForExit() {
  sync();
  // unsaved() counts the pending keys plus one for a pending deleteAll(), so a clear followed by
  // two new keys that cannot be written reads as "3 unsaved changes".
  if (unsaved() == 0) return "";
  return "settings store " + path_ + ": " + std::to_string(unsaved()) + " unsaved change" +
         (unsaved() == 1 ? "" : "s") + " could not be written (" + saveError_ + "); progress since the last save is lost";
}

std::vector<StoreEntry> Store::entries() const {
  std::vector<StoreEntry> out;
  out.reserve(cache_.size());
  for (const auto& [key, entry] : cache_) {
    // Deleted keys awaiting a flush are left out, so the list agrees with what the getters see.
    if (entry->slot.live) out.push_back({entry->key, internal::kindName(entry->slot.value), entry->slot.value});
  }
  std::sort(out.begin(), out.end(), [](const StoreEntry& a, const StoreEntry& b) { return a.key < b.key; });
  return out;
}

}  // namespace sk::platform
