// The settings store: the game's persistent state, values by case-sensitive text key. Each value is a
// 32-bit int, a 32-bit float or text.
//
// Reads come from a cache loaded once at open and cost no SQL. A write changes the cache at once, so
// every later read sees it, and is written to the file by flushFrame() at the end of the frame: every
// frame that wrote something (upserts, deletes, a clear) is one transaction, under synchronous=NORMAL
// (no fsync per frame); a frame without writes touches no SQL. commit() and sync() also make the file
// durable with one fsync of the write-ahead log. Checkpoints (folding the log back into the file) run
// on a thread of the store's own, so a frame never waits for one; only when frames follow each other
// with no pause at all (a headless run at full speed) does a frame fold a grown log itself. A crash
// loses at most the frame being written and never corrupts the file.
//
// The file is SQLite in WAL mode, with one table anyone can inspect with the sqlite3 shell:
//   settings(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float','text')), value)
// ints are INTEGER, floats REAL (the float widened; read back as float, NaN is stored as NULL), text is
// TEXT. Rows that do not fit their kind (hand-edited) are reported once at open and left unread.
//
// A file whose content SQLite rejects (not a database, corrupt, a table of another shape) is reported
// in one line, moved aside next to itself as <path>.broken-<UTC yyyymmddThhmmss> together with its -wal
// and -shm files (never deleted), and a fresh store is made at the path. Any other failure to open it
// (a folder at the path, too few file descriptors, a -shm file that cannot be opened) is reported in
// one line and the store keeps its values in memory for this run, leaving the file untouched.
//
// One process at a time owns a store file: open() takes an advisory lock on <path>.lock, and a second
// process that opens the same path is refused (refused() says so; it runs on memory, and the programs
// stop with a clear message), since two writers would overwrite each other's progress.
//
// A Store is used from one thread (the main thread). Destruction syncs and closes the file.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <tsl/robin_map.h>

namespace sk::platform {

namespace internal {
class StoreDb;
}

using StoreValue = std::variant<int, float, std::string>;

// One key as the sim's dump shows it.
struct StoreEntry {
  std::string key;
  std::string kind;  // "int", "float" or "text"
  StoreValue value;
};

// Where the game keeps its store: $SKERRYRUN_STORE when that is set and not empty (":memory:" keeps
// nothing on disk), else $XDG_DATA_HOME/skerryrun/settings.db (when XDG_DATA_HOME is an absolute path),
// else ~/.local/share/skerryrun/settings.db. The folder is created; ":memory:" when there is no home.
std::string defaultStorePath();

class Store {
 public:
  using Report = std::function<void(const std::string&)>;

  // Opens the store at `path` (":memory:" for one that lives in memory only). Never fails: problems
  // with the file are told through `report`, one line each, and the store goes on without them.
  [[nodiscard]] static std::unique_ptr<Store> open(const std::string& path, Report report);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // A missing key, or a key holding another kind, yields `def`.
  [[nodiscard]] int getInt(std::string_view key, int def) const;
  [[nodiscard]] float getFloat(std::string_view key, float def) const;
  [[nodiscard]] std::string getText(std::string_view key, std::string_view def) const;
  [[nodiscard]] bool hasKey(std::string_view key) const;

  // A write replaces the key's value whatever kind it held before.
  void setInt(std::string_view key, int value);
  void setFloat(std::string_view key, float value);
  void setText(std::string_view key, std::string_view value);
  void deleteKey(std::string_view key);
  void deleteAll();

  // End of frame: writes this frame's changes in one transaction. Nothing to write costs no SQL. If
  // the file refuses the writes (locked by another program, disk full) they stay pending, are tried
  // again next frame, and the failure is reported once.
  void flushFrame();
  // The game's "commit the store": flushes and makes everything written so far durable at once.
  void commit();
  // The same as commit(); called when the app is paused or quits.
  void sync();
  // The last sync of a program that is about to exit: empty when the file holds everything written,
  // else one line saying how much progress it lacks and why, for the program to report on standard
  // error and in its exit status.
  [[nodiscard]] std::string syncForExit();

  // Every key, sorted by key.
  [[nodiscard]] std::vector<StoreEntry> entries() const;

  // The path given to open(); ":memory:" when the store fell back to memory.
  const std::string& path() const { return path_; }
  bool inMemory() const;
  // Another process owns the file at the path given to open(); this store runs on memory.
  bool refused() const { return refused_; }
  // Keys written (or deleted) that the file does not hold yet: after a sync(), what a failing disk
  // kept out of it.
  std::size_t unsaved() const { return dirty_.size() + (cleared_ ? 1 : 0); }
  // Why the last write failed; empty while writes succeed.
  const std::string& saveError() const { return saveError_; }

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
  };
  // A key's value, or a deleted key that is still to be deleted from the file (live == false).
  struct Slot {
    StoreValue value;
    bool live = true;
    bool dirty = false;  // listed in dirty_
    bool inFile = false;  // the file holds a row of this key (read at open, or written since)
  };
  // A key and its slot, made once per key: its address stays put while the cache grows.
  struct Entry {
    std::string key;  // never changed: the cache's bucket views it
    Slot slot;
  };
  // Open addressing, each bucket with its hash beside it: a lookup reads a bucket, the key's text and
  // the entry, where a chained map reads a bucket, two list nodes and the text (on a frame's
  // thousands of writes, after SQLite has pushed them out of the processor's cache, that counts).
  // The bucket's key views the entry's own text.
  using Cache = tsl::robin_map<std::string_view, std::unique_ptr<Entry>, KeyHash, std::equal_to<>,
                               std::allocator<std::pair<std::string_view, std::unique_ptr<Entry>>>,
                               /*StoreHash=*/true>;

  explicit Store(Report report);
  const StoreValue* find(std::string_view key) const;
  Entry& entry(std::string_view key);
  Slot& slot(std::string_view key);
  bool writePending();
  void settle();
  void tell(const std::string& line) const;

  Report report_;
  std::string path_;
  std::unique_ptr<internal::StoreDb> db_;  // null only if not even an in-memory database could be made
  Cache cache_;
  // Entries written this frame. Reads and writes of a known key cost one hash.
  std::vector<Entry*> dirty_;
  bool cleared_ = false;   // deleteAll() this frame: the table is emptied before the dirty keys are written
  bool unsynced_ = false;  // frames were written since the last fsync
  bool failing_ = false;   // the last write failed and was reported; quiet until one succeeds
  bool refused_ = false;
  std::string saveError_;
  int lockFd_ = -1;  // holds the advisory lock on <path>.lock for the store's life
};

}  // namespace sk::platform
