// The settings store's SQLite side: one connection on the main thread that reads the table once and
// writes frames, and a checkpointer thread with a connection of its own, so that copying the
// write-ahead log back into the database (two fsyncs and the copy) never runs inside a frame.
//
// The browser build has no SQLite: it links src/web/store_db_file.cpp instead, the same contract on a
// file in the page's persistent storage, whose checkpointer copies that file to IndexedDB.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/store/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sk::platform::internal {

struct StoreOpenError {
  std::string reason;        // what went wrong, in a few words, e.g. "file is not a database"
  bool fileAtFault = false;  // the file's content is to blame: moving it aside and starting afresh helps
};

class Checkpointer;

// The kind column's text for a value: "int", "float" or "text".
const char* kindName(const StoreValue& value);

class StoreDb {
 public:
  using RowFn = std::function<void(std::string key, StoreValue value)>;
  using BadRowFn = std::function<void(const std::string& key, const std::string& why)>;

  // WAL size in pages (of 4 KiB) after which the checkpointer is woken.
  static constexpr int kCheckpointPages = 1000;
  // WAL size after which the frame's own connection checkpoints: reached only when frames follow
  // each other with no pause (a headless run at full speed), since with any idle time between frames
  // the checkpointer keeps the log near kCheckpointPages.
  static constexpr int kForceCheckpointPages = 4 * kCheckpointPages;

  // Opens or creates the database at `path` (":memory:" for one in memory), checks it, makes the table
  // when it is missing and hands every row to `row`, or to `bad` when the row's value does not fit its
  // kind. nullptr on failure, with `error` filled in.
  static std::unique_ptr<StoreDb> open(const std::string& path, const RowFn& row, const BadRowFn& bad,
                                       StoreOpenError* error);
  ~StoreDb();
  StoreDb(const StoreDb&) = delete;
  StoreDb& operator=(const StoreDb&) = delete;

  bool inMemory() const { return memory_; }

  // One frame: begin(), any clear/upsert/erase, commit(). After a false, call rollback(); error()
  // says what failed.
  bool begin();
  bool clear();
  // `inFile`: the table is known to hold the key (read at open or written since), so a plain update
  // does it, a tenth cheaper than the insert that finds the row taken; should the row be gone after
  // all (deleted by another program), the insert follows.
  bool upsert(std::string_view key, const StoreValue& value, bool inFile);
  bool erase(std::string_view key);
  bool commit();
  void rollback();

  // Makes every committed frame durable: one fdatasync of the write-ahead log.
  bool syncLog();

  const std::string& error() const { return error_; }
  // The first failure of the checkpointer thread, handed out once; empty when there is none.
  std::string takeCheckpointError();

 private:
  struct StmtDeleter {
    void operator()(sqlite3_stmt* stmt) const;
  };
  using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

  explicit StoreDb(std::string path);
  bool looksLikeDatabase() const;
  bool connect(StoreOpenError* error);
  bool checkTable(StoreOpenError* error);
  bool setUp(StoreOpenError* error);
  bool prepareAll(StoreOpenError* error);
  bool load(const RowFn& row, const BadRowFn& bad, StoreOpenError* error);
  bool fail(int rc, std::string_view what, StoreOpenError* error) const;
  bool refuse(std::string reason, StoreOpenError* error) const;
  bool exec(const char* sql, StoreOpenError* error);
  bool prepare(const char* sql, Stmt* stmt, StoreOpenError* error);
  bool run(sqlite3_stmt* stmt);
  void syncFolder() const;
  static int onWalCommit(void* self, sqlite3* db, const char* name, int pages);

  std::string path_;
  bool memory_ = false;
  bool missingTable_ = false;  // the file has no settings table yet: this open makes it
  sqlite3* db_ = nullptr;
  Stmt begin_, commit_, rollback_, upsert_, erase_, clear_;
  Stmt update_[3];  // by the value's kind (its variant index), the kind written in
  int walPages_ = 0;
  std::string error_;
  std::unique_ptr<Checkpointer> checkpointer_;
};

// "<path>.broken-<UTC yyyymmddThhmmss>", with "-2", "-3" … added while that name or its -wal or -shm is
// taken.
std::string brokenName(const std::string& path, std::time_t now);

// Moves a store file that cannot be used aside under brokenName(), with its -wal and -shm files.
// Returns the new name of the main file, or an empty string with `error` set.
std::string moveAside(const std::string& path, std::time_t now, std::string* error);

}  // namespace sk::platform::internal
