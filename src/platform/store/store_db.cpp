#include "platform/store/store_db.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

namespace sk::platform::internal {

namespace {

constexpr const char* kMemory = ":memory:";
constexpr char kMagic[] = "SQLite format 3";  // the first 16 bytes of every database, NUL included
// Open may wait a little for another program that holds the file; frames never wait.
constexpr int kOpenBusyMs = 2000;
// After a checkpoint the log is cut back to this size instead of staying at its largest.
constexpr const char* kJournalSizeLimit = "PRAGMA journal_size_limit = 4194304";

constexpr const char* kCreateTable =
    "CREATE TABLE settings(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float','text')), "
    "value)";

// Texts are bound by pointer and length, never copied into SQL; a null pointer would bind NULL.
void bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  sqlite3_bind_text(stmt, index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                    SQLITE_STATIC);
}

// The value as parameter `index`.
void bindValue(sqlite3_stmt* stmt, int index, const StoreValue& value) {
  if (const int* i = std::get_if<int>(&value)) {
    sqlite3_bind_int(stmt, index, *i);
  } else if (const float* f = std::get_if<float>(&value)) {
    sqlite3_bind_double(stmt, index, static_cast<double>(*f));  // SQLite turns NaN into NULL
  } else {
    bindText(stmt, index, std::get<std::string>(value));
  }
}

// SQLite may be built to read names that start with "file:" as URIs; a store path is always a path.
std::string fileName(const std::string& path) { return path.rfind("file:", 0) == 0 ? "./" + path : path; }

// Only a file whose content SQLite rejects is to blame for a failure: moving it aside and starting
// afresh helps then. Anything else (a folder in its place, too few descriptors, a -shm file that cannot
// be opened, locks, a full disk) says something about this machine, and the file stays where it is.
bool blamesContent(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
      return true;
    default:
      return false;
  }
}

// The connection's own message when it has one for this failure, else SQLite's text for the code.
std::string describe(int rc, sqlite3* db) {
  if (db && sqlite3_errcode(db) != SQLITE_OK) return sqlite3_errmsg(db);
  return sqlite3_errstr(rc);
}

// A text column as bytes; text may hold NULs, so its length comes from SQLite.
std::string columnText(sqlite3_stmt* stmt, int col) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, col))) : std::string();
}

// Reads one row's value by its kind; an empty `why` means it fits.
StoreValue readValue(sqlite3_stmt* stmt, const std::string& kind, std::string* why) {
  const int type = sqlite3_column_type(stmt, 2);
  if (kind == "int") {
    const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
    if (type == SQLITE_INTEGER && v >= std::numeric_limits<int>::min() &&
        v <= std::numeric_limits<int>::max()) {
      return static_cast<int>(v);
    }
    *why = type == SQLITE_INTEGER ? "int out of 32-bit range" : "int kind without an integer value";
    return 0;
  }
  if (kind == "float") {
    if (type == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();  // how NaN is stored
    if (type == SQLITE_INTEGER) return static_cast<float>(sqlite3_column_int64(stmt, 2));
    if (type == SQLITE_FLOAT) {
      const double v = sqlite3_column_double(stmt, 2);
      if (!std::isfinite(v) || std::fabs(v) <= FLT_MAX) return static_cast<float>(v);
      *why = "float out of 32-bit range";
      return 0.0f;
    }
    *why = "float kind without a number";
    return 0.0f;
  }
  if (kind == "text") {
    if (type == SQLITE_TEXT) return columnText(stmt, 2);
    *why = "text kind without a text value";
    return std::string();
  }
  *why = "unknown kind '" + kind + "'";
  return 0;
}

}  // namespace

// Runs passive checkpoints on its own connection when asked. A passive checkpoint never takes the
// write lock, so the main connection keeps writing frames meanwhile; the log restarts from its start
// once a checkpoint has caught up with it.
class Checkpointer {
 public:
  explicit Checkpointer(const std::string& path) : path_(fileName(path)) {}
  ~Checkpointer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

  void request() {
    {
      std::lock_guard lock(mutex_);
      pending_ = true;
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
  }

  std::string takeError() {
    if (!hasError_.load(std::memory_order_acquire)) return {};
    std::lock_guard lock(mutex_);
    hasError_.store(false, std::memory_order_relaxed);
    return std::exchange(error_, std::string());
  }

 private:
  void run() {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // A connection learns that the file is in WAL mode at its first read; until then a checkpoint
    // does nothing.
    if (rc == SQLITE_OK) {
      rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    std::unique_lock lock(mutex_);
    if (rc != SQLITE_OK) {
      noteError("cannot open for checkpoints: " + describe(rc, db));
      sqlite3_close(db);
      db = nullptr;
    }
    while (true) {
      wake_.wait(lock, [this] { return pending_ || stop_; });
      if (stop_) break;
      pending_ = false;
      lock.unlock();
      // Busy means another checkpoint (another program's) is running: that one does the work.
      rc = db ? sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr)
              : SQLITE_OK;
      const std::string message = rc == SQLITE_OK || rc == SQLITE_BUSY ? "" : describe(rc, db);
      lock.lock();
      if (!message.empty()) noteError("checkpoint failed: " + message);
    }
    lock.unlock();
    sqlite3_close(db);
  }

  // Called with the mutex held; only the first failure is kept, later ones say nothing new.
  void noteError(std::string text) {
    if (reported_) return;
    reported_ = true;
    error_ = std::move(text);
    hasError_.store(true, std::memory_order_release);
  }

  std::string path_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool pending_ = false;
  bool stop_ = false;
  bool reported_ = false;
  std::string error_;
  std::atomic<bool> hasError_{false};
  std::thread thread_;
};

void StoreDb::StmtDeleter::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

StoreDb::StoreDb(std::string path) : path_(std::move(path)), memory_(path_ == kMemory) {}

StoreDb::~StoreDb() {
  // The checkpointer's connection closes first, so that ours is the last one and its close folds the
  // log into the database file and removes it.
  checkpointer_.reset();
  begin_.reset();
  commit_.reset();
  rollback_.reset();
  upsert_.reset();
  erase_.reset();
  clear_.reset();
  for (Stmt& update : update_) update.reset();
  sqlite3_close(db_);
}

std::unique_ptr<StoreDb> StoreDb::open(const std::string& path, const RowFn& row, const BadRowFn& bad,
                                       StoreOpenError* error) {
  std::unique_ptr<StoreDb> db(new StoreDb(path));
  // Everything that can refuse the file runs before anything is written to it.
  if (!db->connect(error) || !db->checkTable(error) || !db->setUp(error) || !db->prepareAll(error) ||
      !db->load(row, bad, error)) {
    return nullptr;
  }
  sqlite3_busy_timeout(db->db_, 0);
  if (!db->memory_) {
    // A new file's first pages would live only in the log; folded into the file they can't be lost
    // (SQLite drops the log of an empty database file).
    if (db->missingTable_) {
      sqlite3_wal_checkpoint_v2(db->db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    db->syncFolder();
    db->checkpointer_ = std::make_unique<Checkpointer>(path);
    // Our hook replaces SQLite's automatic checkpoint, which would run inside a frame's commit.
    sqlite3_wal_hook(db->db_, &StoreDb::onWalCommit, db.get());
  }
  return db;
}

bool StoreDb::fail(int rc, std::string_view what, StoreOpenError* error) const {
  error->reason = std::string(what) + ": " + describe(rc, db_);
  error->fileAtFault = blamesContent(rc);
  return false;
}

bool StoreDb::refuse(std::string reason, StoreOpenError* error) const {
  error->reason = std::move(reason);
  error->fileAtFault = true;
  return false;
}

// SQLite closes a file that is no database by folding or dropping the -wal beside it, which would
// destroy that log before it can be moved aside; such a file is told by its first bytes.
bool StoreDb::looksLikeDatabase() const {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path_, ec)) return true;      // missing, or left for SQLite to refuse
  if (std::filesystem::file_size(path_, ec) == 0 || ec) return true;  // an empty file is an empty database
  char head[sizeof kMagic] = {};
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  const auto got = ::read(fd, head, sizeof head);
  ::close(fd);
  return got == static_cast<ssize_t>(sizeof head) && std::memcmp(head, kMagic, sizeof head) == 0;
}

bool StoreDb::connect(StoreOpenError* error) {
  if (!memory_ && !looksLikeDatabase()) return refuse("not an SQLite database", error);
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(fileName(path_).c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) return fail(rc, "cannot open", error);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kOpenBusyMs);
  if (sqlite3_db_readonly(db_, "main") == 1) return fail(SQLITE_READONLY, "cannot write", error);
  if (memory_) return true;

  // The first read of the file.
  sqlite3_stmt* raw = nullptr;
  rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &raw, nullptr);
  Stmt check(raw);
  if (rc != SQLITE_OK) return fail(rc, "cannot read", error);
  rc = sqlite3_step(raw);
  if (rc != SQLITE_ROW) return fail(rc, "cannot read", error);
  std::string verdict = columnText(raw, 0);
  if (verdict == "ok") return true;
  // The report is one line: the checker's first finding, flattened and cut short.
  std::replace(verdict.begin(), verdict.end(), '\n', ' ');
  if (verdict.size() > 160) verdict = verdict.substr(0, 160) + "...";
  return refuse("damaged: " + verdict, error);
}

// A table of that name in another shape is refused, since writing into it could destroy whatever
// put it there.
bool StoreDb::checkTable(StoreOpenError* error) {
  Stmt info;
  if (!prepare("SELECT name, pk FROM pragma_table_info('settings')", &info, error)) return false;
  int columns = 0;
  bool shaped = true;
  int rc;
  while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
    const std::string name = columnText(info.get(), 0);
    const bool pk = sqlite3_column_int(info.get(), 1) != 0;
    ++columns;
    shaped = shaped && (name == "key" || name == "kind" || name == "value") && pk == (name == "key");
  }
  if (rc != SQLITE_DONE) return fail(rc, "cannot read the table list", error);
  missingTable_ = columns == 0;
  if (missingTable_ || (shaped && columns == 3)) return true;
  return refuse("its settings table has other columns than (key primary key, kind, value)", error);
}

bool StoreDb::setUp(StoreOpenError* error) {
  if (!memory_) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode = WAL", -1, &raw, nullptr);
    Stmt mode(raw);
    if (rc == SQLITE_OK) rc = sqlite3_step(raw);
    if (rc != SQLITE_ROW) return fail(rc, "cannot switch to WAL mode", error);
    if (columnText(raw, 0) != "wal") {
      error->reason = "cannot switch to WAL mode";
      error->fileAtFault = false;
      return false;
    }
    mode.reset();
    if (!exec("PRAGMA synchronous = NORMAL", error) || !exec(kJournalSizeLimit, error)) return false;
  }
  // The kind's CHECK builds a little lookup table for its IN list on every row written, which makes
  // an upsert four times as slow. Our writes only ever bind one of the three kind names, so this
  // connection skips the check; the table keeps it for every other program that writes to the file.
  if (!exec("PRAGMA ignore_check_constraints = ON", error)) return false;
  return !missingTable_ || exec(kCreateTable, error);
}

bool StoreDb::exec(const char* sql, StoreOpenError* error) {
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  return rc == SQLITE_OK || fail(rc, "cannot set up", error);
}

bool StoreDb::prepare(const char* sql, Stmt* stmt, StoreOpenError* error) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  stmt->reset(raw);
  return rc == SQLITE_OK || fail(rc, "cannot use the settings table", error);
}

bool StoreDb::prepareAll(StoreOpenError* error) {
  return prepare("BEGIN IMMEDIATE", &begin_, error) && prepare("COMMIT", &commit_, error) &&
         prepare("ROLLBACK", &rollback_, error) &&
         prepare(
             "INSERT INTO settings(key, kind, value) VALUES (?1, ?2, ?3) "
             "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
             &upsert_, error) &&
         prepare("UPDATE settings SET kind = 'int', value = ?2 WHERE key = ?1", &update_[0], error) &&
         prepare("UPDATE settings SET kind = 'float', value = ?2 WHERE key = ?1", &update_[1], error) &&
         prepare("UPDATE settings SET kind = 'text', value = ?2 WHERE key = ?1", &update_[2], error) &&
         prepare("DELETE FROM settings WHERE key = ?1", &erase_, error) &&
         prepare("DELETE FROM settings", &clear_, error);
}

bool StoreDb::load(const RowFn& row, const BadRowFn& bad, StoreOpenError* error) {
  Stmt select;
  if (!prepare("SELECT key, kind, value FROM settings", &select, error)) return false;
  int rc;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    if (sqlite3_column_type(select.get(), 0) == SQLITE_NULL) {
      bad("(null)", "row without a key");
      continue;
    }
    std::string key = columnText(select.get(), 0);
    std::string why;
    StoreValue value = readValue(select.get(), columnText(select.get(), 1), &why);
    if (why.empty()) {
      row(std::move(key), std::move(value));
    } else {
      bad(key, why);
    }
  }
  return rc == SQLITE_DONE || fail(rc, "cannot read the settings table", error);
}

// A new file, or its -wal, only survives a power cut once the folder that names it is on disk too.
void StoreDb::syncFolder() const {
  std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

int StoreDb::onWalCommit(void* self, sqlite3*, const char*, int pages) {
  static_cast<StoreDb*>(self)->walPages_ = pages;
  return SQLITE_OK;
}

bool StoreDb::run(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) error_ = describe(rc, db_);
  sqlite3_reset(stmt);
  return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

bool StoreDb::begin() { return run(begin_.get()); }

bool StoreDb::clear() { return run(clear_.get()); }

bool StoreDb::upsert(std::string_view key, const StoreValue& value, bool inFile) {
  if (inFile) {
    sqlite3_stmt* update = update_[value.index()].get();
    bindText(update, 1, key);
    bindValue(update, 2, value);
    if (!run(update)) return false;
    if (sqlite3_changes(db_) != 0) return true;
  }
  sqlite3_stmt* stmt = upsert_.get();
  bindText(stmt, 1, key);
  sqlite3_bind_text(stmt, 2, kindName(value), -1, SQLITE_STATIC);
  bindValue(stmt, 3, value);
  return run(stmt);
}

bool StoreDb::erase(std::string_view key) {
  bindText(erase_.get(), 1, key);
  return run(erase_.get());
}

bool StoreDb::commit() {
  if (!run(commit_.get())) return false;
  if (!checkpointer_) return true;
  if (walPages_ >= kForceCheckpointPages) {
    // Frames came back to back, so the log never stood still long enough for the checkpointer to
    // catch up with it, and only a caught-up log starts over. As the only writer, between two
    // transactions, we can fold all of it; busy means the checkpointer is at it, so next frame.
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  } else if (walPages_ >= kCheckpointPages) {
    checkpointer_->request();
  }
  return true;
}

void StoreDb::rollback() {
  // Some failures (disk full, I/O) have already rolled the transaction back.
  if (!sqlite3_get_autocommit(db_)) run(rollback_.get());
}

bool StoreDb::syncLog() {
  if (memory_) return true;
  const char* wal = sqlite3_filename_wal(sqlite3_db_filename(db_, "main"));
  const int fd = ::open(wal, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;  // no log: everything is in the database file, already synced
    error_ = std::string("cannot open the log: ") + std::strerror(errno);
    return false;
  }
  const bool ok = ::fdatasync(fd) == 0;
  if (!ok) error_ = std::string("cannot sync the log: ") + std::strerror(errno);
  ::close(fd);
  return ok;
}

std::string StoreDb::takeCheckpointError() { return checkpointer_ ? checkpointer_->takeError() : ""; }

}  // namespace sk::platform::internal
