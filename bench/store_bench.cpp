// Settings store: the cost of a frame's flush and of a commit on a file in WAL mode.
//
// Machines are noisy, so every scenario also times a baseline in the same run, interleaved with its
// own loop (a baseline call after every so many of the scenario's): plain SQLite doing the same work
// with one prepared statement on a file with the same settings. Frames that write are timed one by
// one, and `x_baseline` is the median frame over the median baseline call (`x_baseline_mean` the
// same for the means, which a rare slow frame, such as one folding the log, moves). Frames without
// writes and reads are too short for a clock read each: their loop is timed whole, and `x_baseline`
// is its mean over the baseline's median. The store writes a key the file already holds with an
// update rather than an upsert, so writing frames are also set against plain updates of the same keys
// (`x_update_baseline`): the store's own cost beside the cheapest plain way.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/store/store.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A folder of the run's own next to the system's temp files (on the disk: fsync costs what it costs).
class BenchDir {
 public:
  BenchDir() {
    std::string pattern = (fs::temp_directory_path() / "store_bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~BenchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string file(const char* name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// Plain SQLite on its own file: the table, WAL, synchronous=NORMAL (or FULL), one upsert statement
// (or, to show what the store gains by knowing which keys the file holds, one update statement).
class RawStore {
 public:
  RawStore(const std::string& path, bool synced) {
    sqlite3_open(path.c_str(), &db_);
    sqlite3_exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, synced ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL", nullptr, nullptr,
                 nullptr);
    // As the store does: the kind's CHECK is kept in the table but not run on these writes.
    sqlite3_exec(db_, "PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr);
    sqlite3_exec(
        db_,
        "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN "
        "('int','float','text')), value)",
        nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db_,
                       "INSERT INTO settings(key, kind, value) VALUES (?1, 'int', ?2) "
                       "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                       -1, &upsert_, nullptr);
    sqlite3_prepare_v2(db_, "UPDATE settings SET kind = 'int', value = ?2 WHERE key = ?1", -1, &update_, nullptr);
    sqlite3_prepare_v2(db_, "SELECT value FROM settings WHERE key = ?1", -1, &select_, nullptr);
  }
  ~RawStore() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(update_);
    sqlite3_finalize(select_);
    sqlite3_close(db_);
  }

  // Updates only find rows that an upsert frame made.
  void frame(const std::vector<std::string>& keys, int value, bool updates = false) {
    sqlite3_stmt* stmt = updates ? update_ : upsert_;
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    for (const std::string& key : keys) {
      sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_int(stmt, 2, value);
      sqlite3_step(stmt);
      sqlite3_reset(stmt);
    }
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  }

  int read(const std::string& key) {
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    const int value = sqlite3_step(select_) == SQLITE_ROW ? sqlite3_column_int(select_, 0) : 0;
    sqlite3_reset(select_);
    return value;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* update_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
};

std::vector<std::string> makeKeys(int count) {
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i) keys.push_back("Coupe " + std::to_string(i) + "(Clone)Video");
  return keys;
}

double medianOf(std::vector<double>& times) {
  if (times.empty()) return 0;
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

double meanOf(const std::vector<double>& times) {
  double total = 0;
  for (const double t : times) total += t;
  return times.empty() ? 0 : total / static_cast<double>(times.size());
}

// Times the whole benchmark loop (a clock read per iteration would cost more than an empty frame), so
// that its mean can be set against the baseline.
class LoopTimer {
 public:
  void start() { start_ = Clock::now(); }
  void stop() {
    last_ = std::chrono::duration<double>(Clock::now() - start_).count();
    total_ += last_;
  }
  double last() const { return last_; }
  void report(benchmark::State& state, double baseline) const {
    const double mean = state.iterations() ? total_ / static_cast<double>(state.iterations()) : 0.0;
    state.counters["baseline_us"] = baseline * 1e6;
    state.counters["x_baseline"] = baseline > 0 ? mean / baseline : 0.0;
  }

 private:
  Clock::time_point start_;
  double last_ = 0;
  double total_ = 0;
};

struct Scenario {
  int writes;   // keys written in the frame
  bool commit;  // end it with commit() instead of flushFrame()
  // Untimed pause after each frame, as a game's frames have; zero runs frames back to back (a
  // headless run at full speed), where the checkpointer thread cannot keep up and frames now and then
  // fold the log themselves.
  std::chrono::microseconds idle{0};
};

// The baseline's calls, one after each `every` of the scenario's, outside the benchmark's timing.
class InterleavedBaseline {
 public:
  InterleavedBaseline(std::int64_t every, std::function<void(int)> work) : every_(every), work_(std::move(work)) {
    work_(-1);  // warm-up
  }
  // After each scenario iteration; true when a baseline call ran (and the loop timer must skip it).
  bool after(benchmark::State& state, LoopTimer& timer) {
    if (++count_ % every_ != 0) return false;
    timer.stop();
    state.PauseTiming();
    const auto start = Clock::now();
    work_(rep_++);
    times_.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    state.ResumeTiming();
    timer.start();
    return true;
  }
  double median() { return medianOf(times_); }
  double mean() const { return meanOf(times_); }

 private:
  std::int64_t every_, count_ = 0;
  std::function<void(int)> work_;
  int rep_ = 0;
  std::vector<double> times_;
};

void runFrames(benchmark::State& state, Scenario scenario, std::int64_t baselineEvery) {
  BenchDir dir;
  const std::vector<std::string> keys = makeKeys(std::max(scenario.writes, 1));
  RawStore raw(dir.file("raw.db"), scenario.commit);
  InterleavedBaseline baseline(baselineEvery, [&](int rep) { raw.frame(keys, rep); });
  // The same frames as plain updates, on a file of their own: informative only (x_update_baseline).
  RawStore rawUpdates(dir.file("raw-updates.db"), scenario.commit);
  rawUpdates.frame(keys, -1);
  InterleavedBaseline updates(baselineEvery, [&](int rep) { rawUpdates.frame(keys, rep, true); });
  auto store = sk::platform::Store::open(dir.file("settings.db"), nullptr);
  for (const std::string& key : keys) store->setInt(key, 0);
  store->commit();

  auto frame = [&, value = 0]() mutable {
    ++value;
    for (int i = 0; i < scenario.writes; ++i) store->setInt(keys[static_cast<std::size_t>(i)], value);
    if (scenario.commit) {
      store->commit();
    } else {
      store->flushFrame();
    }
  };
  if (scenario.writes == 0) {
    LoopTimer timer;
    timer.start();
    for (auto _ : state) {
      frame();
      baseline.after(state, timer);
    }
    timer.stop();
    timer.report(state, baseline.median());
    return;
  }
  std::vector<double> times;
  for (auto _ : state) {
    LoopTimer timer;
    timer.start();
    frame();
    timer.stop();
    state.SetIterationTime(timer.last());
    times.push_back(timer.last());
    if (scenario.idle.count() != 0) std::this_thread::sleep_for(scenario.idle);
    if (baseline.after(state, timer) && scenario.idle.count() != 0) std::this_thread::sleep_for(scenario.idle);
    if (updates.after(state, timer) && scenario.idle.count() != 0) std::this_thread::sleep_for(scenario.idle);
  }
  state.SetItemsProcessed(state.iterations() * scenario.writes);
  const double base = baseline.median();
  state.counters["baseline_us"] = base * 1e6;
  state.counters["x_baseline"] = base > 0 ? medianOf(times) / base : 0.0;
  state.counters["x_baseline_mean"] = baseline.mean() > 0 ? meanOf(times) / baseline.mean() : 0.0;
  state.counters["x_update_baseline"] = updates.median() > 0 ? medianOf(times) / updates.median() : 0.0;
}

// 10,000 upserts in one frame and the flush. Goal: at most 20 ms, at least 500,000 upserts a second.
void BM_StoreFrame10kUpserts(benchmark::State& state) { runFrames(state, {10000, false}, 1); }
BENCHMARK(BM_StoreFrame10kUpserts)->Unit(benchmark::kMillisecond)->UseManualTime();

// A frame that wrote one key. Goal: at most 0.2 ms.
void BM_StoreFrameOneWrite(benchmark::State& state) { runFrames(state, {1, false}, 1); }
BENCHMARK(BM_StoreFrameOneWrite)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The same with a pause of 0.2 ms after each frame, in which the checkpointer catches up.
void BM_StoreFrameOneWriteWithPauses(benchmark::State& state) {
  runFrames(state, {1, false, std::chrono::microseconds(200)}, 1);
}
BENCHMARK(BM_StoreFrameOneWriteWithPauses)->Unit(benchmark::kMicrosecond)->UseManualTime();

// A frame without writes: no SQL at all, nanoseconds. Its baseline is still a one-write transaction,
// what a store that wrote every frame would pay.
void BM_StoreFrameNoWrites(benchmark::State& state) { runFrames(state, {0, false}, 1000); }
BENCHMARK(BM_StoreFrameNoWrites)->Unit(benchmark::kNanosecond)->UseRealTime();

// One write and commit(): the frame's transaction plus one fsync of the log. Baseline: the same
// upsert as one transaction under synchronous=FULL, which also syncs the log once.
void BM_StoreCommit(benchmark::State& state) { runFrames(state, {1, true}, 1); }
BENCHMARK(BM_StoreCommit)->Unit(benchmark::kMillisecond)->UseManualTime();

// A read comes from the cache; baseline: the same read as a prepared SELECT.
void BM_StoreGetInt(benchmark::State& state) {
  BenchDir dir;
  const std::vector<std::string> keys = makeKeys(1000);
  RawStore raw(dir.file("raw.db"), false);
  raw.frame(keys, 7);
  // One baseline call reads every key once.
  InterleavedBaseline baseline(100000, [&](int) {
    for (const std::string& key : keys) benchmark::DoNotOptimize(raw.read(key));
  });
  auto store = sk::platform::Store::open(dir.file("settings.db"), nullptr);
  for (const std::string& key : keys) store->setInt(key, 7);
  store->flushFrame();
  LoopTimer timer;
  std::size_t i = 0;
  timer.start();
  for (auto _ : state) {
    benchmark::DoNotOptimize(store->getInt(keys[i], 0));
    i = (i + 1) % keys.size();
    baseline.after(state, timer);
  }
  timer.stop();
  timer.report(state, baseline.median() / static_cast<double>(keys.size()));
}
BENCHMARK(BM_StoreGetInt)->Unit(benchmark::kNanosecond);

}  // namespace
