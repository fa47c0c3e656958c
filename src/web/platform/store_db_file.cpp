// The settings store's browser side, in place of SQLite (which has no browser build among the
// system's packages): the table lives in one JSON file on the page's persistent file system (IDBFS,
// mounted by the page before the app starts), rewritten whole by every frame that changes something —
// a handful of keys, so a rewrite costs less than SQLite's journal would. The file is written next to
// itself and renamed over the old one, so a tab closed mid-write keeps the previous frame. After each
// write, and on sync(), the file system is copied to IndexedDB in the background (FS.syncfs); one copy
// runs at a time and a request during it runs once more after it. A failed copy is reported once, as
// the desktop's checkpointer reports its failures.
//
// The file: {"settings": [{"key": "Money", "kind": "int", "value": 12}, ...]}; floats are numbers
// (NaN as null, as SQLite stores it), text is a string.
#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "platform/store/store_db.h"

using Json = nlohmann::json;

// The copy to IndexedDB, kept in JavaScript since it finishes after the frame that asked for it.
EM_JS(void, sk_store_persist, (), {
  var s = Module.skStoreSync || (Module.skStoreSync = {running : false, again : false, error : ""});
  if (s.running) {
    s.again = true;
    return;
  }
  s.running = true;
  FS.syncfs(false, function(err) {
    s.running = false;
    if (err && !s.error) s.error = "cannot copy the store to the browser's storage: " + (err.message || err);
    if (s.again) {
      s.again = false;
      _sk_store_persist_again();
    }
  });
});

// The first failed copy, handed out once.
EM_JS(char*, sk_store_take_error, (), {
  var s = Module.skStoreSync;
  if (!s || !s.error) return 0;
  var text = s.error;
  s.error = "";
  return stringToNewUTF8(text);
});

extern "C" EMSCRIPTEN_KEEPALIVE void sk_store_persist_again() { sk_store_persist(); }

namespace sk::platform::internal {

namespace {

constexpr const char* kMemory = ":memory:";

using Table = std::map<std::string, StoreValue, std::less<>>;

Json valueJson(const StoreValue& value) {
  if (const int* i = std::get_if<int>(&value)) return *i;
  if (const float* f = std::get_if<float>(&value)) return std::isnan(*f) ? Json(nullptr) : Json(static_cast<double>(*f));
  return std::get<std::string>(value);
}

// A row's value if it fits its kind; otherwise `why` says what is wrong.
bool readRow(const Json& row, std::string* key, StoreValue* value, std::string* why) {
  if (!row.is_object() || !row.contains("key") || !row["key"].is_string()) {
    *why = "a row without a key";
    return false;
  }
  *key = row["key"].get<std::string>();
  const Json* kind = row.contains("kind") ? &row["kind"] : nullptr;
  const Json* v = row.contains("value") ? &row["value"] : nullptr;
  const std::string k = kind && kind->is_string() ? kind->get<std::string>() : "";
  if (k == "int" && v && v->is_number_integer()) {
    const auto n = v->get<std::int64_t>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
      *why = "int out of range";
      return false;
    }
    *value = static_cast<int>(n);
  } else if (k == "float" && v && (v->is_number() || v->is_null())) {
    *value = v->is_null() ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(v->get<double>());
  } else if (k == "text" && v && v->is_string()) {
    *value = v->get<std::string>();
  } else {
    *why = k.empty() ? "unknown kind" : "value does not fit kind " + k;
    return false;
  }
  return true;
}

}  // namespace

// In this back end: the committed table, the frame being written, and the copy to IndexedDB.
class Checkpointer {
 public:
  Table table;
  Table frame;
};

// SQLite statements do not exist here; the members stay empty.
void StoreDb::StmtDeleter::operator()(sqlite3_stmt*) const {}

StoreDb::StoreDb(std::string path) : path_(std::move(path)), memory_(path_ == kMemory) {}

StoreDb::~StoreDb() = default;

std::unique_ptr<StoreDb> StoreDb::open(const std::string& path, const RowFn& row, const BadRowFn& bad,
                                       StoreOpenError* error) {
  std::unique_ptr<StoreDb> db(new StoreDb(path));
  db->checkpointer_ = std::make_unique<Checkpointer>();
  if (db->memory_) return db;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error->reason = "a folder is in the way";
    return nullptr;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return db;  // no file yet: the first frame that writes makes it
  std::stringstream text;
  text << in.rdbuf();
  if (text.str().empty()) return db;
  const Json doc = Json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("settings") || !doc["settings"].is_array()) {
    error->reason = "file is not a settings file";
    error->fileAtFault = true;
    return nullptr;
  }
  Table& table = db->checkpointer_->table;
  for (const Json& r : doc["settings"]) {
    std::string key, why;
    StoreValue value;
    if (readRow(r, &key, &value, &why)) {
      table.insert_or_assign(key, value);
      row(key, std::move(value));
    } else {
      bad(key, why);
    }
  }
  return db;
}

bool StoreDb::begin() {
  checkpointer_->frame = checkpointer_->table;
  return true;
}

bool StoreDb::clear() {
  checkpointer_->frame.clear();
  return true;
}

bool StoreDb::upsert(std::string_view key, const StoreValue& value, bool /*inFile*/) {
  checkpointer_->frame.insert_or_assign(std::string(key), value);
  return true;
}

bool StoreDb::erase(std::string_view key) {
  if (const auto it = checkpointer_->frame.find(key); it != checkpointer_->frame.end()) checkpointer_->frame.erase(it);
  return true;
}

bool StoreDb::commit() {
  Checkpointer& c = *checkpointer_;
  if (!memory_) {
    Json rows = Json::array();
    for (const auto& [key, value] : c.frame) rows.push_back({{"key", key}, {"kind", kindName(value)}, {"value", valueJson(value)}});
    const std::string text = Json{{"settings", std::move(rows)}}.dump();
    const std::string next = path_ + ".next";
    {
      std::ofstream out(next, std::ios::binary | std::ios::trunc);
      out << text;
      out.flush();
      if (!out) {
        error_ = "cannot write " + next;
        return false;
      }
    }
    if (std::rename(next.c_str(), path_.c_str()) != 0) {
      error_ = "cannot replace " + path_;
      return false;
    }
    sk_store_persist();
  }
  c.table = std::move(c.frame);
  c.frame.clear();
  error_.clear();
  return true;
}

void StoreDb::rollback() {
  checkpointer_->frame.clear();
}

bool StoreDb::syncLog() {
  if (!memory_) sk_store_persist();
  return true;
}

std::string StoreDb::takeCheckpointError() {
  char* text = sk_store_take_error();
  if (!text) return "";
  std::string out(text);
  std::free(text);
  return out;
}

}  // namespace sk::platform::internal
