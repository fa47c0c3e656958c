// The settings store's open path on any file content: it opens, or moves the file aside and starts
// afresh, and either way the store then takes a write and reads it back.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/store/store.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path folder = fs::temp_directory_path() / ("skerryrun-fuzz-store-" + std::to_string(getpid()));
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder);
  const std::string path = (folder / "settings.db").string();
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  {
    auto store = sk::platform::Store::open(path, nullptr);
    store->setInt("Money", 42);
    store->commit();
    if (store->getInt("Money", 0) != 42) __builtin_trap();
    (void)store->entries();
  }
  fs::remove_all(folder, ec);
  return 0;
}
