/*
 * Checks a key-value store of ints, floats and texts that lives in an SQLite file or in memory.
 * Reads see a write at once, while the file gets a frame's writes together when flushFrame,
 * commit, sync or the destructor runs. The tests then look at the file through a second SQLite
 * connection or reopen the store, which needs reset() first because an open store refuses a second
 * one on the same file. Later groups damage files, block opening or saving, and kill a writing
 * process, to see which data stays. Problems arrive as report lines, and the tests count these as
 * well as read them.
 */
#include "platform/store/store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "common/fixtures.h"
#include "platform/store/store_db.h"

namespace sk::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using sk::test::TempDir;

struct Reports {
  std::vector<std::string> lines;
  // The callback keeps a pointer to this object, so a Reports must stay in place and outlive the
  // store that reports to it; the tests declare it before the store.
  Store::Report fn() {
    return [this](const std::string& line) { lines.push_back(line); };
  }
};

// The file as another program (the sqlite3 shell) sees it.
class RawDb {
 public:
  // sqlite3_open creates a database where there is none, which makeWrongShape relies on.
  explicit RawDb(const std::string& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK); }
  // SQLite refuses to close a connection with open statements; column() finalizes its own, so none
  // is left here.
  ~RawDb() { sqlite3_close(db_); }
  // The first column of every row, as text ("(null)" for NULL).
  std::vector<std::string> column(const std::string& sql) const {
    std::vector<std::string> out;
    sqlite3_stmt* stmt = nullptr;
    // The expectation does not stop the function. After a bad statement stmt is null, the first
    // step returns an error, and the result is an empty list.
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      // The text belongs to SQLite and is valid only until the next step or finalize, so it is
      // copied straight into out. A null pointer stands for SQL NULL.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      out.push_back(text ? text : "(null)");
    }
    sqlite3_finalize(stmt);
    return out;
  }
  std::string one(const std::string& sql) const {
    const auto rows = column(sql);
    // "(none)" means that no row matched, as distinct from "(null)" for a row whose value is NULL.
    return rows.empty() ? "(none)" : rows.front();
  }
  // Hands the result code back without checking it, so a test that depends on the statement has to
  // compare it with SQLITE_OK.
  int exec(const std::string& sql) const { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

 private:
  sqlite3* db_ = nullptr;
};

// Opens and closes a connection on each call, so it sees what is committed at that moment and
// leaves no lock behind for the store to run into.
std::vector<std::string> keysInFile(const std::string& path) {
  return RawDb(path).column("SELECT key FROM settings ORDER BY key");
}

// Reads byte for byte, so a database file can be compared with an earlier copy. A missing file
// reads as an empty string.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes) {
  // Replaces any existing content. The temporary stream closes at the end of the statement, so the
  // bytes are in the file when the function returns.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Compares bits because == takes -0.0f for 0.0f and finds NaN unequal to itself. Any two NaNs
// match: the file holds a NaN as NULL, so its exact bits are not kept.
bool sameFloat(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) ||
         (std::isnan(a) && std::isnan(b));
}

// Applies a line of writes: "i:key=5" (int), "f:key=2.5" (float), "t:key=text" (text, may be empty),
// "-key" (delete), "*" (delete all); separated by spaces.
void apply(Store& store, std::string_view script) {
  while (!script.empty()) {
    // Without a further space find returns npos, which min turns into the length, so the last
    // write needs no special case.
    const std::size_t end = std::min(script.find(' '), script.size());
    const std::string_view op = script.substr(0, end);
    // Drops the write and the space after it; the second min keeps this from running past the end
    // after the last write.
    script.remove_prefix(std::min(end + 1, script.size()));
    if (op == "*") {
      store.deleteAll();
    } else if (op[0] == '-') {
      store.deleteKey(op.substr(1));
    } else {
      // For "i:k=42" eq is 3, so the key is the one character at index 2 and the value is "42".
      // The first '=' ends the key, so keys cannot contain one but texts can, and "t:k=" gives an
      // empty text.
      const std::size_t eq = op.find('=');
      const std::string_view key = op.substr(2, eq - 2);
      const std::string value(op.substr(eq + 1));
      if (op[0] == 'i') store.setInt(key, std::stoi(value));
      if (op[0] == 'f') store.setFloat(key, std::stof(value));
      if (op[0] == 't') store.setText(key, value);
    }
  }
}

// ---- Reads and writes, on both backings -------------------------------------------------------------

constexpr int kIntDef = -7;
// No row of the table writes any of the three defaults, so a read that falls back cannot be
// mistaken for a stored value.
constexpr float kFloatDef = -7.5f;
const char* const kTextDef = "dflt";

// One row: the writes go to an empty store, then the key is read as all three kinds. A key has one
// kind at a time, so at most one answer is set, and three empty ones mean that the key is absent.
struct KindCase {
  const char* name;
  const char* writes;
  const char* readKey;
  std::optional<int> asInt;  // nullopt: the read yields its default
  std::optional<float> asFloat;
  std::optional<std::string> asText;
};

const KindCase kKindCases[] = {
    {"int", "i:k=42", "k", 42, {}, {}},
    {"float", "f:k=0.25", "k", {}, 0.25f, {}},
    {"text", "t:k=42", "k", {}, {}, "42"},
    {"empty text is text", "t:k=", "k", {}, {}, ""},
    {"zero int is an int", "i:k=0", "k", 0, {}, {}},
    {"last kind wins", "i:k=1 f:k=2.5", "k", {}, 2.5f, {}},
    {"int over text", "t:k=a i:k=9", "k", 9, {}, {}},
    {"missing key", "", "k", {}, {}, {}},
    {"keys are case sensitive", "i:Money=5", "money", {}, {}, {}},
    {"deleted key", "i:k=3 -k", "k", {}, {}, {}},
    {"cleared store", "i:k=3 *", "k", {}, {}, {}},
    {"written after a clear", "* t:k=x", "k", {}, {}, "x"},
    {"deleted and written again", "i:k=3 -k f:k=1", "k", {}, 1.0f, {}},
};

// Reads the key as each kind with that kind's default. It is called before and after the flush and
// after reopening, so the same answers must come from the cache and from the file.
void expectReads(const Store& store, const KindCase& c, const char* when) {
  SCOPED_TRACE(std::string(c.name) + ", " + when);
  EXPECT_EQ(store.getInt(c.readKey, kIntDef), c.asInt.value_or(kIntDef));
  EXPECT_EQ(store.getFloat(c.readKey, kFloatDef), c.asFloat.value_or(kFloatDef));
  EXPECT_EQ(store.getText(c.readKey, kTextDef), c.asText.value_or(kTextDef));
  // Tests whether an answer is set, not its value, so the int 0 and the empty text still count as
  // present.
  EXPECT_EQ(store.hasKey(c.readKey), c.asInt || c.asFloat || c.asText);
}

// Each test of this class runs twice: the parameter true means a file, false means memory.
class StoreBacking : public ::testing::TestWithParam<bool> {
 protected:
  std::string path() const { return GetParam() ? dir_.file("settings.db") : ":memory:"; }
  TempDir dir_;
};

TEST_P(StoreBacking, ReadsSeeWritesAtOnceAndOtherKindsYieldTheDefault) {
  for (const KindCase& c : kKindCases) {
    // The rows share one folder, so the file of the row before has to go. Its store was destroyed
    // at the end of that pass and no longer holds it.
    fs::remove(dir_.file("settings.db"));
    Reports reports;
    auto store = Store::open(path(), reports.fn());
    apply(*store, c.writes);
    expectReads(*store, c, "before the flush");
    store->flushFrame();
    expectReads(*store, c, "after the flush");
    if (GetParam()) {
      // Needed before the next line: a plain assignment would open the new store while the old one
      // still owns the file, and the new one would be refused.
      store.reset();
      store = Store::open(path(), reports.fn());
      expectReads(*store, c, "after reopening");
    }
    // front() is evaluated only when the expectation fails, which means that there is a line to
    // show.
    EXPECT_TRUE(reports.lines.empty()) << reports.lines.front();
    EXPECT_EQ(store->inMemory(), !GetParam());
  }
}

TEST_P(StoreBacking, EntriesAreSortedWithTheirKinds) {
  auto store = Store::open(path(), nullptr);
  store->setText("b", "two");
  store->setFloat("a", 1.5f);
  store->setInt("c", 3);
  store->setInt("B", 0);
  store->setInt("gone", 1);
  // Written and deleted without a flush in between, so the key must leave no entry at all.
  store->deleteKey("gone");
  const std::vector<StoreEntry> entries = store->entries();
  ASSERT_EQ(entries.size(), 4u);
  // Keys sort by byte value, which puts the capital B before the small a.
  EXPECT_EQ(entries[0].key, "B");
  EXPECT_EQ(entries[0].kind, "int");
  EXPECT_EQ(entries[1].key, "a");
  EXPECT_EQ(entries[1].kind, "float");
  EXPECT_EQ(std::get<float>(entries[1].value), 1.5f);
  EXPECT_EQ(entries[2].key, "b");
  EXPECT_EQ(entries[2].kind, "text");
  EXPECT_EQ(std::get<std::string>(entries[2].value), "two");
  EXPECT_EQ(entries[3].key, "c");
  EXPECT_EQ(std::get<int>(entries[3].value), 3);
}

// Names the two runs File and Memory in the test output, in place of the index numbers.
INSTANTIATE_TEST_SUITE_P(MemoryAndFile, StoreBacking, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

// ---- The file ---------------------------------------------------------------------------------------

TEST(StoreFile, ExactValuesAndAwkwardKeysSurviveReopening) {
  TempDir dir;
  const std::string path = dir.file("settings.db");
  // Longer than SQLite's largest page of 65536 bytes, so the value has to be spread over several
  // pages.
  const std::string longText(100000, 'z');
  // The values sit at the edges of their types, with both infinities, NaN and negative zero. The
  // keys include an empty one, one with a nul byte, two that differ only in case, and one whose
  // quote would end the SQL string if keys were pasted into statements.
  const std::vector<std::pair<std::string, StoreValue>> values = {
      {"min", std::numeric_limits<int>::min()},
      {"max", std::numeric_limits<int>::max()},
      {"tenth", 0.1f},
      {"negzero", -0.0f},
      {"fmax", FLT_MAX},
      {"denormal", FLT_TRUE_MIN},
      {"inf", std::numeric_limits<float>::infinity()},
      {"-inf", -std::numeric_limits<float>::infinity()},
      {"nan", std::numeric_limits<float>::quiet_NaN()},
      {"empty", ""s},
      {"unicode", "Wörter ✓ 車"s},
      {"nul", "a\0b"s},
      {"quote", "'); DROP TABLE settings; --"s},
      {"long", longText},
      {"", 11},
      {"Key", 1},
      {"key", 2},
      {"k\0ey"s, 3},
      {"x'); DELETE FROM settings; --", 4},
  };
  {
    auto store = Store::open(path, nullptr);
    for (const auto& [key, value] : values) {
      // Picks the setter from the type that the value holds. The key is captured under its own
      // name because not every compiler lets a lambda capture a structured binding directly.
      std::visit(
          [&, &key = key](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>) store->setInt(key, v);
            if constexpr (std::is_same_v<T, float>) store->setFloat(key, v);
            if constexpr (std::is_same_v<T, std::string>) store->setText(key, v);
          },
          value);
    }
    store->flushFrame();
  }
  Reports reports;
  auto store = Store::open(path, reports.fn());
  EXPECT_TRUE(reports.lines.empty());
  // Comes before the single reads: fewer entries would mean that two keys, such as "Key" and
  // "key", had been merged.
  ASSERT_EQ(store->entries().size(), values.size());
  for (const auto& [key, value] : values) {
    SCOPED_TRACE(key);
    if (const int* i = std::get_if<int>(&value)) {
      EXPECT_EQ(store->getInt(key, 0), *i);
    } else if (const float* f = std::get_if<float>(&value)) {
      EXPECT_TRUE(sameFloat(store->getFloat(key, 0), *f)) << store->getFloat(key, 0);
    } else {
      // Compared inside EXPECT_TRUE, so a failure does not print the text of 100000 characters.
      EXPECT_TRUE(store->getText(key, "?") == std::get<std::string>(value));
    }
  }
  store.reset();
  // Closing folded the log into the database file.
  EXPECT_FALSE(fs::exists(path + "-wal"));

  // What another program sees.
  RawDb raw(path);
  // WAL mode is recorded in the database file itself, so a new connection reports it too.
  EXPECT_EQ(raw.one("PRAGMA journal_mode"), "wal");
  // SQLite keeps the text of the statement as written, so a change to the table definition shows
  // up here, even one in spacing.
  EXPECT_EQ(raw.one("SELECT sql FROM sqlite_master WHERE name = 'settings'"),
            "CREATE TABLE settings(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN "
            "('int','float','text')), value)");
  EXPECT_EQ(raw.one("SELECT kind || ':' || typeof(value) FROM settings WHERE key = 'max'"), "int:integer");
  EXPECT_EQ(raw.one("SELECT kind || ':' || typeof(value) FROM settings WHERE key = 'tenth'"), "float:real");
  EXPECT_EQ(raw.one("SELECT kind || ':' || typeof(value) FROM settings WHERE key = 'quote'"), "text:text");
  // SQLite turns a NaN into NULL when it is bound. The kind column still says float, which tells
  // this row apart from other empty values and lets it be read back as NaN.
  EXPECT_EQ(raw.one("SELECT kind || ':' || typeof(value) FROM settings WHERE key = 'nan'"), "float:null");
  // The float 0.1 widened to a double, printed by SQLite with 15 significant digits.
  EXPECT_EQ(raw.one("SELECT value FROM settings WHERE key = 'tenth'"), "0.100000001490116");
}

// Frames back to back (a headless run at full speed) never leave the checkpointer thread the pause it
// needs to catch up with the log, and only a caught-up log starts over; the frame then folds the log
// itself. Unchecked, the log only grows (by about 7 kB a frame here). How soon it starts over depends
// on how long the thread's own checkpoint takes, so the test waits for it, up to a limit in frames.
TEST(StoreFile, TheLogStartsOverWhenFramesFollowWithoutPause) {
  TempDir dir;
  const std::string path = dir.file("settings.db");
  auto store = Store::open(path, nullptr);
  std::uintmax_t last = 0;
  int frame = 0;
  bool restarted = false;
  for (; frame < 60000 && !restarted; ++frame) {
    // One key changes in each frame and 300 others take turns, so the table stays small and steady
    // growth can only come from the log.
    store->setText("TimedRewardsTime", std::to_string(frame));
    store->setInt("k" + std::to_string(frame % 300), frame);
    store->flushFrame();
    std::error_code ec;
    // With an error code the call does not throw if the log is missing; it returns the largest
    // possible size, which does not count as a smaller log.
    const std::uintmax_t size = fs::file_size(path + "-wal", ec);
    // One reading below the one before is enough, since a log that is only appended to cannot
    // shrink.
    restarted = size < last;
    last = size;
  }
  EXPECT_TRUE(restarted) << "log of " << last << " bytes after " << frame << " frames";
  // The loop still runs ++frame after the pass that ends it, so the last value written is frame -
  // 1.
  EXPECT_EQ(RawDb(path).one("SELECT value FROM settings WHERE key = 'TimedRewardsTime'"),
            std::to_string(frame - 1));
}

// One row: before is flushed, frame is applied to that state, and keysAfter lists in sorted order
// what the file must then hold.
struct FrameCase {
  const char* name;
  const char* before;  // written and flushed first
  const char* frame;   // the frame under test
  std::vector<std::string> keysAfter;
};

const FrameCase kFrameCases[] = {
    {"delete one key", "i:a=1 i:b=2", "-a", {"b"}},
    {"clear, then write", "i:a=1 i:b=2", "* i:c=3", {"c"}},
    {"write, then clear", "i:a=1", "i:d=4 *", {}},
    {"delete, then write again", "i:a=1", "-a t:a=back", {"a"}},
    {"delete a missing key", "i:a=1", "-nothing", {"a"}},
    {"overwrite in one frame", "", "i:a=1 i:a=2 t:a=3", {"a"}},
};

TEST(StoreFile, FrameWritesReachTheFileTogetherAtTheFlush) {
  for (const FrameCase& c : kFrameCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("settings.db");
    auto store = Store::open(path, nullptr);
    apply(*store, c.before);
    store->flushFrame();
    // Read from the file and not worked out from the row, so the next check compares two readings
    // made the same way.
    const std::vector<std::string> keysBefore = keysInFile(path);
    apply(*store, c.frame);
    // WAL mode lets this second connection read while the store has the file open.
    EXPECT_EQ(keysInFile(path), keysBefore) << "written before the flush";
    store->flushFrame();
    EXPECT_EQ(keysInFile(path), c.keysAfter);
    store.reset();
    store = Store::open(path, nullptr);
    std::vector<std::string> keys;
    // entries() and keysInFile are both sorted by bytes, so the lists can be compared directly.
    for (const StoreEntry& e : store->entries()) keys.push_back(e.key);
    EXPECT_EQ(keys, c.keysAfter) << "after reopening";
  }
}

// A key the file holds already (read at open, or written earlier in the run) is rewritten in place,
// whatever kind it changes to; if another program removed its row meanwhile, it is written all the same.
struct RewriteCase {
  const char* name;
  const char* first;  // written and flushed first
  bool reopen;        // the key is then read at open rather than known from the write
  bool rowRemoved;    // another program deletes the row before the frame
  const char* frame;
  const char* row;    // kind:quote(value) in the file after the frame
};

const RewriteCase kRewriteCases[] = {
    {"int to float, read at open", "i:k=1", true, false, "f:k=2.5", "float:2.5"},
    {"float to text, written this run", "f:k=2.5", false, false, "t:k=word", "text:'word'"},
    {"text to int, read at open", "t:k=x", true, false, "i:k=-3", "int:-3"},
    {"NaN over an int", "i:k=1", false, false, "f:k=nan", "float:NULL"},
    {"deleted and written again in one frame", "i:k=1", false, false, "-k i:k=2", "int:2"},
    {"row removed elsewhere, written this run", "i:k=1", false, true, "i:k=2", "int:2"},
    {"row removed elsewhere, read at open", "i:k=1", true, true, "t:k=back", "text:'back'"},
};

TEST(StoreFile, KeysTheFileHoldsAreRewrittenWhateverHappenedToTheirRow) {
  for (const RewriteCase& c : kRewriteCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("settings.db");
    auto store = Store::open(path, nullptr);
    apply(*store, c.first);
    // The frame under test does not touch this key; the last check shows that rewriting k left it
    // as it was.
    store->setInt("other", 7);
    store->flushFrame();
    if (c.reopen) {
      store.reset();
      store = Store::open(path, nullptr);
    }
    if (c.rowRemoved) {
      // The store does not learn of this and still takes the row to be there. An update alone
      // would then change nothing, so the write has to put the row back.
      ASSERT_EQ(RawDb(path).exec("DELETE FROM settings WHERE key = 'k'"), SQLITE_OK);
    }
    apply(*store, c.frame);
    store->flushFrame();
    // A failed save would be kept for a retry and not thrown, so the error text is checked before
    // the rows.
    EXPECT_EQ(store->saveError(), "");
    const RawDb raw(path);
    // quote() turns NULL into the word NULL; without it the whole joined text would be NULL.
    // Comparing the full column also catches a second row for the same key.
    EXPECT_EQ(raw.column("SELECT kind || ':' || quote(value) FROM settings WHERE key = 'k'"),
              std::vector<std::string>{c.row});
    EXPECT_EQ(raw.one("SELECT kind || ':' || value FROM settings WHERE key = 'other'"), "int:7");
  }
}

// The cache grows many times within one frame while the frame's written keys wait for the flush,
// and deleted keys leave it while others are still being settled: every key is written once, with its
// last value.
TEST(StoreFile, AFrameThatGrowsTheCacheWritesEveryKeyWithItsLastValue) {
  TempDir dir;
  const std::string path = dir.file("settings.db");
  auto store = Store::open(path, nullptr);
  constexpr int kKeys = 3000;
  for (int i = 0; i < kKeys; ++i) {
    const std::string key = "Coupe " + std::to_string(i) + "(Clone)Video";
    // The kind follows i % 3: 2997 is a text, 2998 a float and 2999 an int, as the checks at the
    // end expect.
    if (i % 3 == 0) store->setText(key, "t" + std::to_string(i));
    if (i % 3 == 1) store->setFloat(key, static_cast<float>(i));
    if (i % 3 == 2) store->setInt(key, i);
  }
  // Deletes the 600 multiples of 5, then the next loop writes the 300 multiples of 10 again as
  // negative ints, all before the first flush.
  for (int i = 0; i < kKeys; i += 5) store->deleteKey("Coupe " + std::to_string(i) + "(Clone)Video");
  for (int i = 0; i < kKeys; i += 10) store->setInt("Coupe " + std::to_string(i) + "(Clone)Video", -i);
  store->flushFrame();
  EXPECT_EQ(store->unsaved(), 0u);
  const RawDb raw(path);
  // Left: all but the multiples of 5 that are not multiples of 10.
  EXPECT_EQ(raw.one("SELECT count(*) FROM settings"), std::to_string(kKeys - kKeys / 10));
  // Key 20 was an int, was deleted and came back as -20 within the frame; key 25 is a multiple of
  // 5 but not of 10, so it stays deleted.
  EXPECT_EQ(raw.one("SELECT kind || ':' || value FROM settings WHERE key = 'Coupe 20(Clone)Video'"), "int:-20");
  EXPECT_EQ(raw.one("SELECT count(*) FROM settings WHERE key = 'Coupe 25(Clone)Video'"), "0");
  EXPECT_EQ(raw.one("SELECT kind || ':' || value FROM settings WHERE key = 'Coupe 2999(Clone)Video'"), "int:2999");
  EXPECT_EQ(raw.one("SELECT kind || ':' || value FROM settings WHERE key = 'Coupe 2997(Clone)Video'"), "text:t2997");
  EXPECT_EQ(store->entries().size(), static_cast<std::size_t>(kKeys - kKeys / 10));
  EXPECT_EQ(store->getInt("Coupe 20(Clone)Video", 0), -20);
  EXPECT_FALSE(store->hasKey("Coupe 25(Clone)Video"));
  EXPECT_EQ(store->getFloat("Coupe 2998(Clone)Video", 0), 2998.0f);
}

TEST(StoreFile, CommitAndSyncWriteAtOnce) {
  TempDir dir;
  const std::string path = dir.file("settings.db");
  auto store = Store::open(path, nullptr);
  store->setInt("Money", 20);
  // No flushFrame is called in this test, so the value can have reached the file only through
  // commit here and through sync below.
  store->commit();
  EXPECT_EQ(RawDb(path).one("SELECT value FROM settings WHERE key = 'Money'"), "20");
  store->setInt("Money", 21);
  store->sync();
  EXPECT_EQ(RawDb(path).one("SELECT value FROM settings WHERE key = 'Money'"), "21");
}

TEST(StoreFile, ALockedFileKeepsTheFrameAndRetriesIt) {
  TempDir dir;
  const std::string path = dir.file("settings.db");
  Reports reports;
  auto store = Store::open(path, reports.fn());
  store->setInt("a", 1);
  store->flushFrame();

  RawDb other(path);
  // Takes the write lock at once without changing anything, so the store's flush cannot write
  // while reading stays possible.
  ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
  store->setInt("a", 2);
  store->setInt("b", 3);
  store->flushFrame();
  store->flushFrame();
  // Two flushes fail but only the first is reported; otherwise a lasting lock would add a line in
  // each frame.
  ASSERT_EQ(reports.lines.size(), 1u);
  EXPECT_NE(reports.lines[0].find(path), std::string::npos) << reports.lines[0];
  // Reads keep giving the new value although the file still has the old one.
  EXPECT_EQ(store->getInt("a", 0), 2);
  ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);
  EXPECT_EQ(keysInFile(path), std::vector<std::string>{"a"});  // nothing of the failed frame

  // No new write is needed: the kept frame goes through once the lock is gone, with a and b
  // together.
  store->flushFrame();
  EXPECT_EQ(reports.lines.size(), 2u);  // "works again"
  EXPECT_EQ(keysInFile(path), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(RawDb(path).one("SELECT value FROM settings WHERE key = 'a'"), "2");
}

TEST(StoreFile, RowsThatDoNotFitTheirKindAreReportedAndLeftAlone) {
  TempDir dir;
  const std::string path = dir.file("settings.db");
  // The temporary store is destroyed at the end of the statement, which also closes the file
  // before the raw connection changes it.
  Store::open(path, nullptr)->setInt("good", 1);  // flushed by the destructor
  {
    RawDb raw(path);
    // Four rows cannot be read as their kind: 10000000000 exceeds a 32-bit int, 'abc' is no
    // number, 1e300 is beyond the largest float of about 3.4e38, and x'00ff' is a blob. The fifth,
    // a float of 3, is valid.
    ASSERT_EQ(raw.exec("INSERT INTO settings VALUES ('big', 'int', 10000000000), ('word', 'int', 'abc'), "
                       "('huge', 'float', 1e300), ('bytes', 'text', x'00ff'), ('whole', 'float', 3)"),
              SQLITE_OK);
  }
  Reports reports;
  auto store = Store::open(path, reports.fn());
  ASSERT_EQ(reports.lines.size(), 4u);
  for (const char* key : {"big", "word", "huge", "bytes"}) {
    const bool named = std::any_of(reports.lines.begin(), reports.lines.end(), [&](const std::string& line) {
      // Looks for the key with its quotes, so that a word in the rest of the message cannot match
      // by chance.
      return line.find("\""s + key + "\"") != std::string::npos;
    });
    EXPECT_TRUE(named) << key;
    EXPECT_FALSE(store->hasKey(key)) << key;
  }
  EXPECT_EQ(store->getInt("good", 0), 1);
  EXPECT_EQ(store->getFloat("whole", 0), 3.0f);  // an integral REAL is still a number
  // hasKey says no for this key, yet a delete still reaches its row: "big" is gone from the list
  // below, while the three other unreadable rows stay.
  store->deleteKey("big");
  store->flushFrame();
  EXPECT_EQ(keysInFile(path), (std::vector<std::string>{"bytes", "good", "huge", "whole", "word"}));
}

// ---- Files that cannot be used ----------------------------------------------------------------------

struct BadFileCase {
  const char* name;
  // Gets a path at which nothing exists yet and leaves something there that the store cannot use.
  std::function<void(const std::string& path)> make;
};

// A sound SQLite database whose settings table has no key or kind column, so the store must notice
// the table and not the file format.
void makeWrongShape(const std::string& path) {
  RawDb(path).exec("CREATE TABLE settings(name TEXT, value INTEGER)");
}

void makeDamaged(const std::string& path) {
  {
    // The block closes the store before the damage is done. This folds the log into the file, so
    // no log is left from which the pages could be restored.
    auto store = Store::open(path, nullptr);
    // The values alone take 150000 bytes, far more than the 36864 up to which the file is
    // overwritten below, so the damage falls inside the file.
    for (int i = 0; i < 3000; ++i) store->setText("key" + std::to_string(i), std::string(50, 'v'));
  }
  // Scribble over the pages after the first: the header still reads, the tree does not.
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  // Opening for both reading and writing keeps the content, so only bytes 4096 to 36863 change.
  f.seekp(4096);
  f << std::string(4096 * 8, '\xA5');
}

const BadFileCase kBadFiles[] = {
    {"garbage",
     [](const std::string& p) { writeFile(p, "this is not a database at all\n"s + std::string(5000, '#')); }},
    {"garbage with a log",
     [](const std::string& p) {
       writeFile(p, std::string(8192, '\x07'));
       // The two side files must move along with the main one, or they would lie beside the fresh
       // database under the names that SQLite uses for its own log.
       writeFile(p + "-wal", "stale log");
       writeFile(p + "-shm", "stale shm");
     }},
    {"table of another shape", makeWrongShape},
    {"damaged pages", makeDamaged},
};

TEST(StoreBadFile, IsMovedAsideReportedOnceAndReplacedByAFreshStore) {
  for (const BadFileCase& c : kBadFiles) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("settings.db");
    c.make(path);
    // Taken before the open, to show later that the moved file has the same bytes.
    const std::string before = readFile(path);
    const bool hadLog = fs::exists(path + "-wal");

    Reports reports;
    auto store = Store::open(path, reports.fn());
    ASSERT_EQ(reports.lines.size(), 1u);
    const std::string& line = reports.lines[0];
    // A report must fit on one line, whatever text SQLite gives for the error.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const auto at = line.find(path + ".broken-");
    ASSERT_NE(at, std::string::npos) << line;
    // Cuts the new name out of the message, from the path up to the next space. This holds as long
    // as the temporary folder has no space in its name.
    const std::string aside = line.substr(at, line.find(' ', at) - at);
    // The space matters: the bare path would also be found inside the ".broken-" name.
    EXPECT_NE(line.find(path + " "), std::string::npos) << line;
    ASSERT_TRUE(fs::exists(aside)) << aside;
    EXPECT_TRUE(readFile(aside) == before) << "the moved file was changed";
    EXPECT_EQ(fs::exists(aside + "-wal"), hadLog);
    if (hadLog) {
      EXPECT_EQ(readFile(aside + "-wal"), "stale log");
    }

    // The replacement is a real file and not a fallback to memory, which is why the value written
    // next survives reopening.
    EXPECT_FALSE(store->inMemory());
    EXPECT_TRUE(store->entries().empty());
    store->setInt("fresh", 1);
    store.reset();
    // Drops the report of the first open, so that the check below covers the second open alone.
    reports.lines.clear();
    store = Store::open(path, reports.fn());
    EXPECT_TRUE(reports.lines.empty());
    EXPECT_EQ(store->getInt("fresh", 0), 1);
  }
}

TEST(StoreBadFile, BrokenNamesAreTimestampedAndNeverReused) {
  TempDir dir;
  const std::string path = dir.file("settings.db");
  const std::time_t when = 1798003020;  // 2026-12-23 05:17:00 UTC
  EXPECT_EQ(internal::brokenName(path, when), path + ".broken-20261223T051700");
  writeFile(path + ".broken-20261223T051700", "x");
  EXPECT_EQ(internal::brokenName(path, when), path + ".broken-20261223T051700-2");
  // Only a log with the number 2 exists, and that is enough to pass over the name. A database
  // moved there would otherwise end up beside a log that is not its own.
  writeFile(path + ".broken-20261223T051700-2-wal", "x");
  EXPECT_EQ(internal::brokenName(path, when), path + ".broken-20261223T051700-3");
}

TEST(StoreBadFile, AnUnusablePlaceFallsBackToMemory) {
  TempDir dir;
  // None of the parent folders exists, and the last check makes sure that the store does not
  // create them.
  const std::string path = dir.file("no/such/folder/settings.db");
  Reports reports;
  auto store = Store::open(path, reports.fn());
  ASSERT_EQ(reports.lines.size(), 1u);
  EXPECT_NE(reports.lines[0].find(path), std::string::npos) << reports.lines[0];
  EXPECT_NE(reports.lines[0].find("memory"), std::string::npos) << reports.lines[0];
  EXPECT_TRUE(store->inMemory());
  store->setInt("a", 5);
  // In memory there is no file to save to, so commit must neither lose the value nor add a second
  // report.
  store->commit();
  EXPECT_EQ(store->getInt("a", 0), 5);
  EXPECT_EQ(reports.lines.size(), 1u);
  EXPECT_FALSE(fs::exists(dir.file("no")));
}

// A good file that this machine cannot open right now stays where it is: moving it aside would make
// the player's progress vanish from the game. The run goes on in memory and says so once.
struct LocalFailureCase {
  const char* name;
  std::function<void(const std::string& path)> make;
};

// Returning destroys the store, which flushes it and folds the log away. That leaves no file under
// the -wal name, so the case below can create a folder there.
void makeGoodStore(const std::string& path) {
  auto store = Store::open(path, nullptr);
  store->setInt("Money", 1234);
}

const LocalFailureCase kLocalFailures[] = {
    {"a folder at the path", [](const std::string& p) { fs::create_directory(p); }},
    {"a file SQLite cannot open (a folder in its -wal's place)",
     [](const std::string& p) {
       makeGoodStore(p);
       // SQLite finds a folder where it needs its log file, so the open fails although the
       // database itself is sound.
       fs::create_directory(p + "-wal");
     }},
};

// Lists the files that were moved aside. The order is whatever the folder gives, which is enough
// for callers that only ask whether there are any.
std::vector<std::string> brokenFiles(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".broken-") != std::string::npos) out.push_back(name);
  }
  return out;
}

TEST(StoreLocalFailure, IsReportedOnceAndLeavesTheFileWhereItIs) {
  for (const LocalFailureCase& c : kLocalFailures) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("settings.db");
    c.make(path);
    const bool folder = fs::is_directory(path);
    // A folder has no bytes to compare, so that case skips the content checks further down.
    const std::string before = folder ? "" : readFile(path);

    Reports reports;
    auto store = Store::open(path, reports.fn());
    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_NE(reports.lines[0].find(path + " cannot be opened"), std::string::npos) << reports.lines[0];
    EXPECT_NE(reports.lines[0].find("memory"), std::string::npos) << reports.lines[0];
    EXPECT_TRUE(store->inMemory());
    // Goes to memory only; the value read at the end must still be 1234 and not 1.
    store->setInt("Money", 1);
    store->commit();
    store.reset();

    EXPECT_TRUE(brokenFiles(fs::path(path).parent_path()).empty());
    EXPECT_EQ(fs::is_directory(path), folder);
    if (!folder) {
      EXPECT_TRUE(readFile(path) == before) << "the file was changed";
      // Removes the folder that blocked the open, after which the same file opens again with its
      // old value.
      fs::remove(path + "-wal");
      EXPECT_EQ(Store::open(path, nullptr)->getInt("Money", 0), 1234);
    }
  }
}

// Run in a child process: it lowers its own limit of open files.
TEST(StoreLocalFailure, TooFewFileDescriptorsLeaveTheFileWhereItIs) {
  TempDir dir;
  const std::string path = dir.file("settings.db");
  makeGoodStore(path);
  const std::string before = readFile(path);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // dup returns the lowest free number, say 5, and close frees it again. A limit of 6 then
    // allows numbers up to 5, so just one more file can be open at a time, too few for the store.
    const int lowest = dup(0);  // the next descriptor to be handed out
    close(lowest);
    const rlimit few{static_cast<rlim_t>(lowest + 1), static_cast<rlim_t>(lowest + 1)};
    // _exit ends the child without running the destructors and exit handlers it copied from the
    // test process.
    if (setrlimit(RLIMIT_NOFILE, &few) != 0) _exit(3);
    int lines = 0;
    // The child cannot pass a failed expectation on to the parent, so it counts the reports and
    // answers through its exit code.
    auto store = Store::open(path, [&lines](const std::string&) { ++lines; });
    _exit(store->inMemory() && lines == 1 ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: no limit; 4: the store did not fall back to memory with one line";
  EXPECT_TRUE(brokenFiles(dir.file("")).empty());
  EXPECT_TRUE(readFile(path) == before);
  EXPECT_EQ(Store::open(path, nullptr)->getInt("Money", 0), 1234);
}

TEST(StoreOwner, ASecondOpenOfTheSameFileIsRefusedUntilTheFirstCloses) {
  TempDir dir;
  const std::string path = dir.file("settings.db");
  auto first = Store::open(path, nullptr);
  first->setInt("BestScore", 1000199);
  first->flushFrame();

  Reports reports;
  // Both stores live in one process, so a lock that belongs to the process and not to the open
  // file would not be enough to refuse this one.
  auto second = Store::open(path, reports.fn());
  EXPECT_TRUE(second->refused());
  EXPECT_TRUE(second->inMemory());
  ASSERT_EQ(reports.lines.size(), 1u);
  EXPECT_NE(reports.lines[0].find(path + " is in use by another Skerryrun"), std::string::npos)
      << reports.lines[0];
  EXPECT_FALSE(second->hasKey("BestScore"));  // not even read: the other process owns it
  // The refused store still takes writes, but only in memory; they end with it and the first
  // store's value stays.
  second->setInt("BestScore", 1999);
  second.reset();
  EXPECT_EQ(first->getInt("BestScore", 0), 1000199);
  // Closing the first store gives up the file, so the third open is accepted and finds the flushed
  // value.
  first.reset();

  auto third = Store::open(path, nullptr);
  EXPECT_FALSE(third->refused());
  EXPECT_EQ(third->getInt("BestScore", 0), 1000199);
}

// A disk that fills up: the frame's writes stay pending and are retried; the failure is told once and
// the store can say what the file lacks, so the program can report it at exit.
TEST(StoreFile, AFullDiskKeepsTheWritesPendingUntilThereIsRoom) {
  TempDir dir;
  const std::string path = dir.file("settings.db");
  Reports reports;
  auto store = Store::open(path, reports.fn());
  store->setInt("Money", 5);
  store->commit();

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
  rlimit small = saved;
  // Caps files at 64 kB to act as a full disk. The limit holds for the whole process, so it is
  // lifted again before the results are checked.
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // 256 kB cannot fit under the limit. Money is small but shares the frame, and a frame is saved
  // as a whole or not at all.
  store->setText("pad", std::string(256 * 1024, 'x'));
  store->setInt("Money", 6);
  store->flushFrame();
  store->flushFrame();
  // The third attempt to save under the limit; all three together may give only one report.
  store->sync();
  // Copied while the limit is still on, because the expectations come after it has been lifted and
  // a failing one may have to write output.
  const std::size_t unsaved = store->unsaved();
  const std::string error = store->saveError();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  signal(SIGXFSZ, oldHandler);

  // The two keys still waiting are pad and Money.
  EXPECT_EQ(unsaved, 2u);
  EXPECT_FALSE(error.empty());
  ASSERT_EQ(reports.lines.size(), 1u);
  EXPECT_NE(reports.lines[0].find("cannot save"), std::string::npos) << reports.lines[0];
  EXPECT_EQ(store->getInt("Money", 0), 6);

  // Writes nothing new: the pending values alone must reach the file, and the report that saving
  // works again follows.
  store->flushFrame();
  EXPECT_EQ(store->unsaved(), 0u);
  EXPECT_TRUE(store->saveError().empty());
  ASSERT_EQ(reports.lines.size(), 2u);
  EXPECT_NE(reports.lines[1].find("works again"), std::string::npos) << reports.lines[1];
  store.reset();
  EXPECT_EQ(Store::open(path, nullptr)->getInt("Money", 0), 6);
}

// Where NDEBUG is defined, this macro only runs the statement and expects no death, so the message
// is checked in debug builds alone.
TEST(StoreDeathTest, AnEmptyPathIsAMistake) { EXPECT_DEBUG_DEATH((void)Store::open("", nullptr), "needs a path"); }

// ---- Crashes ----------------------------------------------------------------------------------------

// The child writes frame n ("frame" = n, "k<n>" = n and a padding text that makes the log grow, so
// that checkpoints run too) and reports n on the pipe once the frame is flushed. It is killed with
// SIGKILL at some point of its loop; what it acknowledged must be there, and the file must be sound.
[[noreturn]] void writeFramesForever(const std::string& path, int ackFd) {
  alarm(60);  // never outlives a stuck parent
  auto store = Store::open(path, nullptr);
  for (int n = 1;; ++n) {
    store->setInt("frame", n);
    store->setInt("k" + std::to_string(n), n);
    // The length follows from n alone, from 0 to 3999 and round again, so the parent can work out
    // what to expect from the frame number.
    store->setText("pad", std::string(static_cast<std::size_t>(n % 4000), 'p'));
    // Every 50th frame goes through commit, so the kill can hit either way of saving.
    if (n % 50 == 0) {
      store->commit();
    } else {
      store->flushFrame();
    }
    // Sent only after the flush has returned, so a number on the pipe is a promise about the file.
    // An int is far below PIPE_BUF, so it is never written in part.
    if (write(ackFd, &n, sizeof n) != sizeof n) _exit(1);
  }
}

TEST(StoreCrash, KillNineWhileWritingFramesKeepsEveryFlushedFrame) {
  // The points range from a file that has hardly been started to one with some 80 commits behind
  // it (4000 / 50), where the padding has also begun again at length 0.
  for (int killAfter : {1, 120, 1500, 4000}) {
    SCOPED_TRACE("killed after frame " + std::to_string(killAfter));
    TempDir dir;
    const std::string path = dir.file("settings.db");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      writeFramesForever(path, fds[1]);
    }
    // While the parent held a copy of this end, read would not report the end of the pipe, and a
    // child that died early would leave the loop below waiting.
    close(fds[1]);
    int acked = 0;
    int n = 0;
    while (acked < killAfter && read(fds[0], &n, sizeof n) == sizeof n) acked = n;
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone: only then has it let go of the file, which the store
    // opened below must own.
    waitpid(child, &status, 0);
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended on its own";
    ASSERT_GE(acked, killAfter);

    // Runs before the store opens the file, as the store would move a damaged one aside and put a
    // fresh one in its place.
    EXPECT_EQ(RawDb(path).one("PRAGMA integrity_check"), "ok");
    Reports reports;
    auto store = Store::open(path, reports.fn());
    EXPECT_TRUE(reports.lines.empty()) << reports.lines.front();
    const int frame = store->getInt("frame", 0);
    // The child keeps writing until the signal arrives, so the file may be ahead of the last
    // number read, but never behind it.
    EXPECT_GE(frame, acked);
    int missing = 0;
    // The frame number is saved together with its own k<n>, so a number in the file means that no
    // earlier key may be missing.
    for (int i = 1; i <= frame; ++i) missing += store->hasKey("k" + std::to_string(i)) ? 0 : 1;
    EXPECT_EQ(missing, 0);
    // Text and number must come from the same frame: frame 4010, for example, needs a padding of
    // 10 characters.
    EXPECT_EQ(store->getText("pad", "?").size(), static_cast<std::size_t>(frame % 4000));
  }
}

// ---- Where the store lives --------------------------------------------------------------------------

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string, since the pointer from getenv may no longer be valid once the variable
    // is changed.
    if (const char* old = std::getenv(name)) old_ = old;
    // Null removes the variable, while an empty string sets it to empty; the path test needs both.
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // A variable that did not exist before is removed again and not left behind as an empty one.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the callers pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(StorePath, FollowsTheOverrideThenXdgThenHome) {
  TempDir dir;
  const std::string home = dir.file("home");
  const std::string xdg = dir.file("xdg");
  const std::string override = dir.file("elsewhere/my.db");
  struct Case {
    const char* name;
    // For this field and the next, null means that the variable is not set at all.
    const char* store;
    const char* xdgData;
    std::string expected;
  };
  const Case cases[] = {
      {"override", override.c_str(), xdg.c_str(), override},
      {"memory override", ":memory:", xdg.c_str(), ":memory:"},
      {"xdg", nullptr, xdg.c_str(), xdg + "/skerryrun/settings.db"},
      {"empty override, empty xdg", "", "", home + "/.local/share/skerryrun/settings.db"},
      {"relative xdg is ignored", nullptr, "relative/data", home + "/.local/share/skerryrun/settings.db"},
  };
  // Set once for all rows, because the last three fall back to it. The other two variables are set
  // per row and restored at the end of each pass.
  ScopedEnv homeEnv("HOME", home.c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv storeEnv("SKERRYRUN_STORE", c.store);
    ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdgData);
    EXPECT_EQ(defaultStorePath(), c.expected);
    if (c.expected != ":memory:") {
      // Asking for the path also creates the folder that will hold the file. This matters because
      // the store does not make missing folders and would fall back to memory.
      EXPECT_TRUE(fs::is_directory(fs::path(c.expected).parent_path()));
    }
  }
}

}  // namespace
}  // namespace sk::platform
