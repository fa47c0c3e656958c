// skerryrun-store-check: the browser store's file back end run under node, on Emscripten's in-memory
// file system, against the desktop store's contract: values and kinds survive a reopen, one commit a
// frame, a clear, rows that do not fit their kind are reported and skipped, a file that is no
// settings file is moved aside and replaced, a folder in the way leaves the store in memory. Prints
// one line a case and "N passed, N failed"; exit status 1 on any failure.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/store/store.h"

using sk::platform::Store;

namespace {

// An open store together with the lines it reported, so a case can check both the values and the
// messages.
struct Opened {
  std::unique_ptr<Store> store;
  std::vector<std::string> lines;
};

Opened open(const std::string& path) {
  Opened o;
  o.store = Store::open(path, [&o](const std::string& line) { o.lines.push_back(line); });
  return o;
}

// Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
// statement, so the file is complete before a store opens it.
void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Looks for a part of a line, so a case does not depend on the full wording of a message.
bool mentions(const Opened& o, const std::string& part) {
  for (const std::string& l : o.lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

struct Case {
  const char* name;
  std::function<bool(const std::string& path)> run;
};

const Case kCases[] = {
    {"values and kinds survive a reopen",
     [](const std::string& path) {
       {
         // The inner scope destroys this store before the next open, so the values checked below
         // come from the file and not from memory.
         Opened o = open(path);
         o.store->setInt("Money", 12);
         o.store->setFloat("Volume", 0.25f);
         // JSON has no number for NaN, so this value needs its own way through the file; the check
         // uses isnan because NaN never equals itself.
         o.store->setFloat("Odd", std::nanf(""));
         o.store->setText("Name", "\xc3\xa9t\xc3\xa9 \"quoted\"\n");
         o.store->flushFrame();
       }
       Opened o = open(path);
       // Empty lines mean the reopen had nothing to report. Volume was stored as a float, so
       // reading it as an int must give the fallback, -1.
       return o.lines.empty() && !o.store->inMemory() && o.store->getInt("Money", 0) == 12 &&
              o.store->getFloat("Volume", 0) == 0.25f && std::isnan(o.store->getFloat("Odd", 0)) &&
              o.store->getText("Name", "") == "\xc3\xa9t\xc3\xa9 \"quoted\"\n" && o.store->getInt("Volume", -1) == -1;
     }},
    {"a frame's writes, a delete and a clear reach the file",
     [](const std::string& path) {
       {
         Opened o = open(path);
         o.store->setInt("A", 1);
         o.store->setInt("B", 2);
         o.store->flushFrame();
         // A is already in the file after the first flush, so this delete has to remove a written
         // row, not just a pending one.
         o.store->deleteKey("A");
         o.store->flushFrame();
       }
       bool ok = false;
       {
         Opened o = open(path);
         ok = !o.store->hasKey("A") && o.store->getInt("B", 0) == 2;
         o.store->deleteAll();
         // Set after the clear but in the same commit: C must survive while B goes, which leaves
         // exactly one entry.
         o.store->setInt("C", 3);
         o.store->commit();
       }
       Opened o = open(path);
       return ok && !o.store->hasKey("B") && o.store->getInt("C", 0) == 3 && o.store->entries().size() == 1;
     }},
    {"rows that do not fit their kind are reported and skipped",
     [](const std::string& path) {
       // 4294967296 is 2 to the power 32, one past the largest unsigned 32-bit value; cut to 32
       // bits it would become 0, so the row must be refused, not narrowed.
       write(path, R"({"settings": [{"key": "Good", "kind": "int", "value": 5},
                                    {"key": "Big", "kind": "int", "value": 4294967296},
                                    {"key": "Word", "kind": "int", "value": "five"},
                                    {"key": "Odd", "kind": "blob", "value": 1}]})");
       Opened o = open(path);
       return o.store->getInt("Good", 0) == 5 && !o.store->hasKey("Big") && !o.store->hasKey("Word") &&
              !o.store->hasKey("Odd") && mentions(o, "\"Big\" left unread") && mentions(o, "\"Word\" left unread") &&
              mentions(o, "\"Odd\" left unread");
     }},
    {"a file that is no settings file is moved aside and replaced",
     [](const std::string& path) {
       write(path, "SQLite format 3\0 garbage");
       Opened o = open(path);
       o.store->setInt("Fresh", 1);
       o.store->flushFrame();
       bool aside = false;
       // The test knows only a part of the new name, so it searches the folder; each case has its
       // own folder, so a match cannot come from another case.
       for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
         aside = aside || e.path().filename().string().find(".broken-") != std::string::npos;
       // The second store opens while the first still lives, so Fresh is found only if flushFrame
       // has already written the replacement file.
       return aside && mentions(o, "moved it to") && !o.store->inMemory() && open(path).store->getInt("Fresh", 0) == 1;
     }},
    {"a folder in the way keeps the store in memory",
     [](const std::string& path) {
       // Makes a folder at the very path the store wants for its file.
       std::filesystem::create_directories(path);
       Opened o = open(path);
       o.store->setInt("K", 1);
       o.store->flushFrame();
       return o.store->inMemory() && o.store->getInt("K", 0) == 1 && mentions(o, "kept in memory");
     }},
};

}  // namespace

int main() {
  int passed = 0, failed = 0, n = 0;
  for (const Case& c : kCases) {
    // Numbered folders, /check/0, /check/1 and so on, keep the files of one case out of the next;
    // settings.db itself is not created, so a case starts without a file unless it writes one.
    const std::string folder = "/check/" + std::to_string(n++);
    std::filesystem::create_directories(folder);
    const bool ok = c.run(folder + "/settings.db");
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", c.name);
    (ok ? passed : failed)++;
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
